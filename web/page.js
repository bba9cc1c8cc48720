// The page around the game: the downloads and their loading bar, the saves on IndexedDB, pausing
// when hidden, the sound, portrait, and the offline cache. The game's code is quillmere.js
// (web/main_web.cpp).
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  const notice = document.getElementById('notice');
  // The folder the game keeps prefs.json in (web/main_web.cpp), mirrored to IndexedDB.
  const savesFolder = '/saves';
  // The build's version and the raw sizes of the downloads, stamped into the page by the build
  // (scripts/web-parts/site.py). The version goes on every address the page loads, so it gets files
  // of its own build only, whatever a cache on the way still holds.
  const build = (function () {
    try { return JSON.parse(document.getElementById('quillmere-build').textContent); } catch (e) { return {}; }
  })();
  const sizes = build.sizes || {};
  const ofThisBuild = build.version ? '?v=' + build.version : '';

  // ?seed=N fixes the game's random numbers. ?manual runs frames only when asked (quillmere.runFrames),
  // each one fixed step of the game's target frame rate long: quillmere.frameStep() seconds (1/120 s
  // once the game has set its rate, 1/60 before).
  const params = new URLSearchParams(location.search);
  const args = [];
  if (params.has('seed')) args.push('--seed', params.get('seed'));
  if (params.has('manual')) args.push('--manual-frames');

  let failed = false;
  function showProgress(fraction, text) {
    if (failed) return;
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) status.textContent = text;
  }
  // The reason stays: nothing said later (emscripten's "Starting…") covers it.
  function fail(why) {
    showProgress(0, 'The game could not start: ' + why);
    failed = true;
    loading.hidden = false;
  }

  let noticeTimer = 0;
  function showNotice(text, seconds) {
    notice.textContent = text;
    notice.hidden = false;
    notice.classList.remove('faded');
    clearTimeout(noticeTimer);
    if (seconds) noticeTimer = setTimeout(function () { notice.classList.add('faded'); }, seconds * 1000);
  }

  // The downloads, counted as they arrive. A file's share of the bar is its decoded bytes over its
  // raw size; the text gives what crosses the network: the compressed size where the server
  // compressed it (Content-Encoding with a Content-Length), the raw size otherwise.
  const downloads = {};
  function megabytes(bytes) { return (bytes / 1e6).toFixed(1); }
  function tellDownloads() {
    let fraction = 0, sent = 0, total = 0, known = true;
    const names = Object.keys(downloads);
    for (const name of names) {
      const d = downloads[name];
      const f = d.done ? 1 : d.raw > 0 ? Math.min(1, d.received / d.raw) : 0;
      fraction += f / names.length;
      if (d.wire === undefined) known = false;
      else { sent += f * d.wire; total += d.wire; }
    }
    showProgress(fraction, known && total > 0 ? 'Loading… ' + megabytes(sent) + ' of ' + megabytes(total) + ' MB' : 'Loading…');
  }
  // A response whose body counts into downloads[name] as it is read.
  function download(name) {
    downloads[name] = { received: 0, raw: sizes[name] || 0, wire: undefined };
    return fetch(name + ofThisBuild).then(function (response) {
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      const d = downloads[name];
      const length = Number(response.headers.get('Content-Length')) || 0;
      const encoded = Boolean(response.headers.get('Content-Encoding'));
      if (!d.raw && !encoded) d.raw = length;
      d.wire = encoded && length ? length : d.raw;
      tellDownloads();
      const reader = response.body.getReader();
      const counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (chunk) {
            if (chunk.done) { d.done = true; tellDownloads(); controller.close(); return; }
            d.received += chunk.value.byteLength;
            tellDownloads();
            controller.enqueue(chunk.value);
          });
        },
        cancel: function (why) { return reader.cancel(why); },
      });
      return new Response(counted, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
    });
  }

  // The wasm compiles while it downloads; the data is read whole before the game's code runs, which
  // takes it from getPreloadedPackage instead of fetching it again.
  const wasm = download('quillmere.wasm').then(function (response) {
    const typed = new Response(response.body, { headers: { 'Content-Type': 'application/wasm' } });
    return WebAssembly.compileStreaming(typed);
  });
  const data = download('quillmere.data').then(function (response) { return response.arrayBuffer(); });
  let dataBuffer = null;
  data.then(function (buffer) {
    dataBuffer = buffer;
    const script = document.createElement('script');
    script.src = 'quillmere.js' + ofThisBuild;
    script.onerror = function () { fail('quillmere.js did not load'); };
    document.body.appendChild(script);
  }, function (error) { fail(String(error.message || error)); });
  wasm.catch(function (error) { fail(String(error.message || error)); });

  // Saves: IndexedDB where there is one; otherwise they live in memory for this visit, and the page
  // says so (private modes and locked-down webviews have none, or refuse to open it).
  let savesKept = Boolean(window.indexedDB);
  function savesWillBeLost() {
    savesKept = false;
    showNotice("Progress won't be saved in this browser.", 8);
  }

  // One sync at a time; a save during one gets another right after it, so the last save always
  // reaches IndexedDB.
  let syncing = false;
  let syncAgain = false;
  let syncsDone = 0;
  function syncSaves() {
    if (!savesKept) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error('quillmere: the saves did not reach IndexedDB: ' + error);
      else syncsDone++;
      if (syncAgain) {
        syncAgain = false;
        syncSaves();
      }
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    instantiateWasm: function (imports, receiveInstance) {
      wasm.then(function (module) { return WebAssembly.instantiate(module, imports).then(function (instance) {
        receiveInstance(instance, module);
      }); }).catch(function (error) { fail(String(error.message || error)); });
      return {};
    },
    getPreloadedPackage: function () { const buffer = dataBuffer; dataBuffer = null; return buffer; },
    // Before main: the saves are read back from IndexedDB, so the game starts on them.
    preRun: [function () {
      Module.FS.mkdir(savesFolder);
      if (!savesKept) {
        console.error('quillmere: no IndexedDB in this browser: the saves last as long as the page');
        savesWillBeLost();
        return;
      }
      Module.FS.mount(Module.FS.filesystems.IDBFS, {}, savesFolder);
      Module.addRunDependency('saves');
      Module.FS.syncfs(true, function (error) {
        if (error) {
          console.error('quillmere: the saves could not be read from IndexedDB: ' + error);
          savesWillBeLost();
        }
        Module.removeRunDependency('saves');
      });
    }],
    // emscripten says "" once everything is in and main is about to run.
    setStatus: function (text) {
      if (text === '') showProgress(1, 'Starting…');
    },
    syncSaves: syncSaves,
    onRuntimeInitialized: function () { window.quillmereCodeAndDataReady = performance.now(); },
    onFirstFrame: function () {
      window.quillmereFirstFrame = performance.now();
      loading.hidden = true;
      registerWorker();
    },
    onAbort: function (what) { fail(what); },
  };

  // For the browser test and the figures; harmless to anyone else.
  window.quillmere = {
    ready: function () { return window.quillmereFirstFrame !== undefined; },
    gameTime: function () { return Module._quillmere_game_time(); },
    targetFrameRate: function () { return Module._quillmere_target_frame_rate(); },
    // Seconds of game time one frame of ?manual mode runs.
    frameStep: function () { return Module._quillmere_frame_step(); },
    runFrames: function (n) { return Module._quillmere_run_frames(n); },
    runFramesBefore: function (time, limit) { return Module._quillmere_run_frames_before(time, limit); },
    nextFrameTime: function () { return Module._quillmere_next_frame_time(); },
    frameWork: function (q) { return Module._quillmere_frame_work(q, 0); },
    engineWork: function (q) { return Module._quillmere_frame_work(q, 1); },
    offscreenDrawWork: function (n) { return Module._quillmere_offscreen_draw_work(n); },
    resetFrameWork: function () { Module._quillmere_reset_frame_work(); },
    savesKept: function () { return savesKept; },
    savesSynced: function () { return syncsDone; },
    syncing: function () { return syncing || syncAgain; },
    readSaves: function () {
      try { return new TextDecoder().decode(Module.FS.readFile(savesFolder + '/prefs.json')); } catch (e) { return null; }
    },
    audioState: function () { return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'; },
  };

  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }

  // A hidden page (another tab, the phone locked) holds the game clock and stops the sound's
  // context, which would otherwise keep the audio hardware awake; showing the page again resumes it
  // if the hiding stopped it (one never unlocked waits for its touch).
  let audioHeldByHiding = false;
  function tellVisibility() {
    if (Module._quillmere_set_hidden) Module._quillmere_set_hidden(document.hidden ? 1 : 0);
    const context = audioContext();
    if (!context) return;
    if (document.hidden && context.state === 'running') {
      audioHeldByHiding = true;
      context.suspend();
    } else if (!document.hidden && audioHeldByHiding) {
      audioHeldByHiding = false;
      context.resume();
    }
  }
  document.addEventListener('visibilitychange', tellVisibility);

  // Browsers start sound only from a user's gesture, and a touch counts when it ends (touchstart,
  // which emscripten listens to, does not). Every end of a touch tries until the sound runs.
  function unlockSound() {
    const context = audioContext();
    if (context && context.state === 'suspended' && !document.hidden) context.resume();
  }
  for (const event of ['touchend', 'pointerup', 'keydown', 'click']) {
    document.addEventListener(event, unlockSound, { capture: true, passive: true });
  }

  // A portrait game: the manifest asks for portrait when installed; where the page runs installed or
  // full screen, the Screen Orientation API is asked too (browsers refuse it elsewhere; a refusal
  // changes nothing).
  function askPortrait() {
    const installed = window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (!(installed || document.fullscreenElement) || !screen.orientation || !screen.orientation.lock) return;
    try {
      screen.orientation.lock('portrait').catch(function () {});
    } catch (e) { /* not allowed here */ }
  }
  askPortrait();
  document.addEventListener('fullscreenchange', askPortrait);

  // Offline play once loaded; a page opened from a file has no service worker. Registered after the
  // first frame, so its copy of the files never competes with the page's own download. The worker's
  // script is always checked past the HTTP cache: a new build is a new worker.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(function (error) {
      console.error('quillmere: no offline copy: ' + error);
    });
  }
})();
