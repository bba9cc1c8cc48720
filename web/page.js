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

  // The page speaks the game's language: ?lang=CODE, else the browser's first that the game ships
  // (the game reads the same list through SDL), else English. Its texts are its own table below, so
  // they show before any download; the game's are in its catalogues.
  // Texts of the page by language: written by scripts/languages build from po/.
  const pageTexts = {
   "ar": {
    "Loading…": "جارٍ التحميل…",
    "Loading… {0} of {1} MB": "جارٍ التحميل… {0} من {1} ميغابايت",
    "Progress won't be saved in this browser.": "لن يُحفظ التقدم في هذا المتصفح.",
    "Starting…": "جارٍ البدء…",
    "The game could not start: {0}": "تعذّر تشغيل اللعبة: {0}"
   },
   "de": {
    "Loading…": "Lädt…",
    "Loading… {0} of {1} MB": "Lädt… {0} von {1} MB",
    "Progress won't be saved in this browser.": "Der Fortschritt wird in diesem Browser nicht gespeichert.",
    "Starting…": "Startet…",
    "The game could not start: {0}": "Das Spiel konnte nicht starten: {0}"
   },
   "es": {
    "Loading…": "Cargando…",
    "Loading… {0} of {1} MB": "Cargando… {0} de {1} MB",
    "Progress won't be saved in this browser.": "El progreso no se guardará en este navegador.",
    "Starting…": "Iniciando…",
    "The game could not start: {0}": "No se pudo iniciar el juego: {0}"
   },
   "fr": {
    "Loading…": "Chargement…",
    "Loading… {0} of {1} MB": "Chargement… {0} sur {1} Mo",
    "Progress won't be saved in this browser.": "La progression ne sera pas enregistrée dans ce navigateur.",
    "Starting…": "Démarrage…",
    "The game could not start: {0}": "Le jeu n'a pas pu démarrer : {0}"
   },
   "hi": {
    "Loading…": "लोड हो रहा है…",
    "Loading… {0} of {1} MB": "लोड हो रहा है… {1} में से {0} MB",
    "Progress won't be saved in this browser.": "इस ब्राउज़र में प्रगति सहेजी नहीं जाएगी।",
    "Starting…": "शुरू हो रहा है…",
    "The game could not start: {0}": "गेम शुरू नहीं हो सका: {0}"
   },
   "id": {
    "Loading…": "Memuat…",
    "Loading… {0} of {1} MB": "Memuat… {0} dari {1} MB",
    "Progress won't be saved in this browser.": "Progres tidak akan disimpan di browser ini.",
    "Starting…": "Memulai…",
    "The game could not start: {0}": "Game tidak bisa dimulai: {0}"
   },
   "it": {
    "Loading…": "Caricamento…",
    "Loading… {0} of {1} MB": "Caricamento… {0} di {1} MB",
    "Progress won't be saved in this browser.": "I progressi non verranno salvati in questo browser.",
    "Starting…": "Avvio…",
    "The game could not start: {0}": "Impossibile avviare il gioco: {0}"
   },
   "ja": {
    "Loading…": "読み込み中…",
    "Loading… {0} of {1} MB": "読み込み中… {0} / {1} MB",
    "Progress won't be saved in this browser.": "このブラウザでは進行状況が保存されません。",
    "Starting…": "起動中…",
    "The game could not start: {0}": "ゲームを開始できませんでした：{0}"
   },
   "ko": {
    "Loading…": "불러오는 중…",
    "Loading… {0} of {1} MB": "불러오는 중… {0}/{1} MB",
    "Progress won't be saved in this browser.": "이 브라우저에서는 진행 상황이 저장되지 않아요.",
    "Starting…": "시작하는 중…",
    "The game could not start: {0}": "게임을 시작할 수 없어요: {0}"
   },
   "pt_BR": {
    "Loading…": "Carregando…",
    "Loading… {0} of {1} MB": "Carregando… {0} de {1} MB",
    "Progress won't be saved in this browser.": "O progresso não será salvo neste navegador.",
    "Starting…": "Iniciando…",
    "The game could not start: {0}": "Não foi possível iniciar o jogo: {0}"
   },
   "ru": {
    "Loading…": "Загрузка…",
    "Loading… {0} of {1} MB": "Загрузка… {0} из {1} МБ",
    "Progress won't be saved in this browser.": "Прогресс не будет сохранён в этом браузере.",
    "Starting…": "Запуск…",
    "The game could not start: {0}": "Не удалось запустить игру: {0}"
   },
   "tr": {
    "Loading…": "Yükleniyor…",
    "Loading… {0} of {1} MB": "Yükleniyor… {0} / {1} MB",
    "Progress won't be saved in this browser.": "İlerleme bu tarayıcıda kaydedilmeyecek.",
    "Starting…": "Başlatılıyor…",
    "The game could not start: {0}": "Oyun başlatılamadı: {0}"
   },
   "zh_CN": {
    "Loading…": "加载中…",
    "Loading… {0} of {1} MB": "加载中… {0} / {1} MB",
    "Progress won't be saved in this browser.": "此浏览器不会保存进度。",
    "Starting…": "正在启动…",
    "The game could not start: {0}": "游戏无法启动：{0}"
   }
  };
  // End of the texts.
  const shipped = ['en', 'es', 'pt_BR', 'fr', 'de', 'it', 'ru', 'tr', 'ja', 'ko', 'zh_CN', 'id', 'ar', 'hi'];
  function shippedLanguage(code) {
    const wanted = String(code || '').replace(/-/g, '_').toLowerCase();
    const exact = shipped.find(function (c) { return c.toLowerCase() === wanted; });
    if (exact) return exact;
    const base = wanted.split('_')[0];
    if (base === 'zh' && /hant|_tw|_hk|_mo/.test(wanted)) return null;
    return shipped.find(function (c) { return c.split('_')[0].toLowerCase() === base; }) || null;
  }
  const language = shippedLanguage(params.get('lang')) ||
    (navigator.languages || [navigator.language]).map(shippedLanguage).find(Boolean) || 'en';
  args.push('--lang', language);
  document.documentElement.lang = language.replace('_', '-');
  if (language === 'ar') document.documentElement.dir = 'rtl';
  // `text` in the page's language, "{0}", "{1}" filled with `values`.
  function T(text, values) {
    const own = (pageTexts[language] || {})[text] || text;
    return own.replace(/\{(\d)\}/g, function (_, k) { return String((values || [])[k]); });
  }
  status.textContent = T('Loading…');

  let failed = false;
  function showProgress(fraction, text) {
    if (failed) return;
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) status.textContent = text;
  }
  // The reason stays: nothing said later (emscripten's "Starting…") covers it.
  function fail(why) {
    showProgress(0, T('The game could not start: {0}', [why]));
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
    showProgress(fraction, known && total > 0 ? T('Loading… {0} of {1} MB', [megabytes(sent), megabytes(total)]) : T('Loading…'));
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
    showNotice(T("Progress won't be saved in this browser."), 8);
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
      if (text === '') showProgress(1, T('Starting…'));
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
