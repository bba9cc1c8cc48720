// The offline copy: every file the game needs is cached at install. Requests go to the network first,
// so a new build is picked up whole as soon as it is served (the code, the wasm and the data must
// match), and to the cache when the network is gone.
'use strict';
const cacheName = 'quillmere';
const files = ['./', 'index.html', 'page.js', 'quillmere.js', 'quillmere.wasm', 'quillmere.data',
               'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) { return cache.addAll(files); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      const copy = response.clone();
      caches.open(cacheName).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }).catch(function () {
    // The page's own address may carry a query (?seed=5): the cached page serves it.
    return caches.match(request, { ignoreSearch: true }).then(function (cached) {
      return cached || Response.error();
    });
  }));
});
