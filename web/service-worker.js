// The offline copy. Each build stamps its name, its version (the page asks for name?v=version) and
// its files' SHA-256 on the line below (scripts/web-parts/site.py), so a new build is a new worker:
// it fetches the whole set past the HTTP cache, checks every file against the stamp, and only then
// takes over and drops the old set. The cache thus always holds one build whole. Requests go to the
// network first, revalidated (a host's or the browser's HTTP cache never hands back an old build
// while the network is there), and to the cache when the network is gone.
'use strict';
const build = { "name": "unstamped", "version": "", "files": {} };
const cachePrefix = 'quillmere-';
const cacheName = cachePrefix + build.name;
// What the page asks for as name?v=version (web/index.html, web/page.js).
const versioned = ['page.js', 'quillmere.js', 'quillmere.wasm', 'quillmere.data'];

async function hex(buffer) {
  const digest = await crypto.subtle.digest('SHA-256', buffer);
  return Array.from(new Uint8Array(digest), function (b) { return b.toString(16).padStart(2, '0'); }).join('');
}

// Every file fetched (revalidated: what the page just downloaded costs a 304) and checked before any
// is stored: a set from a server caught mid-update fails the install, and the worker in place keeps
// its own set until the next try.
async function cacheBuild() {
  const names = Object.keys(build.files);
  const responses = await Promise.all(names.map(async function (name) {
    // under the address the page used, so the browser's cache has it from the page's own download
    const address = versioned.includes(name) && build.version ? name + '?v=' + build.version : name;
    const response = await fetch(address, { cache: 'no-cache' });
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    const body = await response.clone().arrayBuffer();
    if (await hex(body) !== build.files[name]) throw new Error(name + ' is not of build ' + build.name);
    return response;
  }));
  const cache = await caches.open(cacheName);
  await Promise.all(names.map(function (name, i) { return cache.put(name, responses[i]); }));
  await cache.put('./', await cache.match('index.html').then(function (r) { return r.clone(); }));
}

self.addEventListener('install', function (event) {
  event.waitUntil(cacheBuild().then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) { return key.startsWith(cachePrefix) && key !== cacheName; })
      .map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request, { cache: 'no-cache' }).catch(function () {
    // A file of another build than the one cached is not here: a page never gets a mix.
    const version = new URL(request.url).searchParams.get('v');
    if (version !== null && version !== build.version) return Response.error();
    // The page's own address may carry a query (?seed=5): the cached page serves it.
    return caches.open(cacheName).then(function (cache) {
      return cache.match(request, { ignoreSearch: true });
    }).then(function (cached) { return cached || Response.error(); });
  }));
});
