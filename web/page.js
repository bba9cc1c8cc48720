// The page around the game: the loading bar, the saves on IndexedDB, pausing when hidden, the sound
// unlock and the offline cache. The game's code is quillmere.js (web/main_web.cpp).
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  // The folder the game keeps prefs.json in (web/main_web.cpp), mirrored to IndexedDB.
  const savesFolder = '/saves';

  // ?seed=N fixes the game's random numbers; ?manual runs frames only when a test asks.
  const params = new URLSearchParams(location.search);
  const args = [];
  if (params.has('seed')) args.push('--seed', params.get('seed'));
  if (params.has('manual')) args.push('--manual-frames');

  // One sync at a time; a save during one gets another right after it, so the last save always
  // reaches IndexedDB.
  let syncing = false;
  let syncAgain = false;
  let syncsDone = 0;
  function syncSaves() {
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

  function showProgress(fraction, text) {
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) status.textContent = text;
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    // Before main: the saves are read back from IndexedDB, so the game starts on them.
    preRun: [function () {
      Module.FS.mkdir(savesFolder);
      Module.FS.mount(Module.FS.filesystems.IDBFS, {}, savesFolder);
      Module.addRunDependency('saves');
      Module.FS.syncfs(true, function (error) {
        if (error) console.error('quillmere: the saves could not be read from IndexedDB: ' + error);
        Module.removeRunDependency('saves');
      });
    }],
    // emscripten reports the data download as "Downloading data... (loaded/total)".
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) showProgress(Number(m[1]) / Number(m[2]), 'Loading…');
      else if (text === '') showProgress(1, 'Starting…');
    },
    syncSaves: syncSaves,
    onRuntimeInitialized: function () { window.quillmereCodeAndDataReady = performance.now(); },
    onFirstFrame: function () {
      window.quillmereFirstFrame = performance.now();
      loading.hidden = true;
    },
    onAbort: function (what) { showProgress(0, 'The game could not start: ' + what); },
  };

  // For the browser test and the figures; harmless to anyone else.
  window.quillmere = {
    ready: function () { return window.quillmereFirstFrame !== undefined; },
    gameTime: function () { return Module._quillmere_game_time(); },
    targetFrameRate: function () { return Module._quillmere_target_frame_rate(); },
    runFrames: function (n) { return Module._quillmere_run_frames(n); },
    runFramesBefore: function (time, limit) { return Module._quillmere_run_frames_before(time, limit); },
    nextFrameTime: function () { return Module._quillmere_next_frame_time(); },
    frameWork: function (q) { return Module._quillmere_frame_work(q, 0); },
    engineWork: function (q) { return Module._quillmere_frame_work(q, 1); },
    offscreenDrawWork: function (n) { return Module._quillmere_offscreen_draw_work(n); },
    resetFrameWork: function () { Module._quillmere_reset_frame_work(); },
    savesSynced: function () { return syncsDone; },
    syncing: function () { return syncing || syncAgain; },
    readSaves: function () {
      try { return new TextDecoder().decode(Module.FS.readFile(savesFolder + '/prefs.json')); } catch (e) { return null; }
    },
    audioState: function () { return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'; },
  };

  // A hidden page (another tab, the phone locked) holds the game clock and the sound.
  function tellVisibility() {
    if (Module._quillmere_set_hidden) Module._quillmere_set_hidden(document.hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', tellVisibility);

  // Browsers start sound only from a user's gesture, and a touch counts when it ends (touchstart,
  // which emscripten listens to, does not). Every end of a touch tries until the sound runs.
  function unlockSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  for (const event of ['touchend', 'pointerup', 'keydown', 'click']) {
    document.addEventListener(event, unlockSound, { capture: true, passive: true });
  }

  // Offline play once loaded; a page opened from a file has no service worker.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.error('quillmere: no offline copy: ' + error);
    });
  }
})();
