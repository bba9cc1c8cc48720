// The game in a real browser: Debian's chromium, headless, as a phone (390x844 CSS pixels, device
// pixel ratio 3, touch), driven by puppeteer-core, the page served on loopback.
//   node tests/web/browser-test.js SITE_DIR [--figures OUT_DIR]
// Run it through `scripts/web test`, which builds the site and installs puppeteer-core.
// Without the browser's autoplay exemption: sound must be unlocked by the first touch.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '../..');
const site = path.resolve(process.argv[2] || path.join(repo, 'build/web/site'));
const figuresAt = process.argv.indexOf('--figures');
const figuresDir = figuresAt > 0 ? path.resolve(process.argv[figuresAt + 1]) : null;
const chromium = process.env.QUILLMERE_CHROMIUM || '/usr/bin/chromium';
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// The recorded play of the first level: a loss, the retry, the win and the way on to level 2, on
// seed 5 in a 390x844 window, the phone's shape (the layout follows the shape, so a 540x960
// recording would steer elsewhere); its native test checks the file is what the game plays.
const levelInput = path.join(repo, 'assets/input/level-road-phone.txt');
const recordedWindow = { width: 390, height: 844 };

function readInput(file) {
  const events = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach(function (line, i) {
    if (line.startsWith('#') || line.trim() === '') return;
    const [time, verb, x, y] = line.trim().split(/\s+/);
    if (!['press', 'move', 'release'].includes(verb)) throw new Error(`${file}:${i + 1}: unknown verb '${verb}'`);
    events.push({ time: Number(time), verb: verb, x: Number(x), y: Number(y) });
  });
  return events;
}

function freePort() {
  return new Promise(function (resolve, reject) {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', function () {
      const port = server.address().port;
      server.close(function () { resolve(port); });
    });
    server.on('error', reject);
  });
}

// python3's server sends .wasm as application/wasm, which streaming compilation wants.
async function startServer(port) {
  const server = childProcess.spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site, String(port)],
                                    { stdio: ['ignore', 'ignore', 'pipe'] });
  for (let i = 0; i < 100; i++) {
    const up = await new Promise(function (resolve) {
      const socket = net.connect(port, '127.0.0.1', function () { socket.end(); resolve(true); });
      socket.on('error', function () { resolve(false); });
    });
    if (up) return server;
    await sleep(50);
  }
  server.kill();
  throw new Error('the loopback server did not start on port ' + port);
}

// Page code runs through the DevTools protocol without a user gesture: puppeteer's own evaluate
// counts as one, which would unlock sound before any touch.
async function js(page, fn, ...args) {
  if (!page.cdp) page.cdp = await page.createCDPSession();
  const reply = await page.cdp.send('Runtime.evaluate', {
    expression: `(${fn})(...${JSON.stringify(args)})`, awaitPromise: true, returnByValue: true, userGesture: false });
  if (reply.exceptionDetails) throw new Error('in the page: ' + (reply.exceptionDetails.exception && reply.exceptionDetails.exception.description || reply.exceptionDetails.text));
  return reply.result.value;
}

async function waitFor(page, fn, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      if (await js(page, fn)) return;
    } catch (error) {
      if (Date.now() > end) throw error;
    }
    if (Date.now() > end) throw new Error('timed out waiting for ' + (what || String(fn)));
    await sleep(50);
  }
}

function sleep(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }

async function launch(profile, extraArgs) {
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=document-user-activation-required', '--user-data-dir=' + profile]
    .concat(extraArgs || []);
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, args: args });
}

// A page with the phone's screen, its console kept for the checks.
async function openPage(browser, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || phone);
  page.log = [];
  // The phone's motor, recorded: every navigator.vibrate call the page makes.
  await page.evaluateOnNewDocument(function () {
    window.quillmerePulses = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true, value: function (pattern) { window.quillmerePulses.push(pattern); return true; } });
  });
  page.on('console', function (m) { page.log.push(m.text()); });
  page.on('pageerror', function (e) { page.log.push('pageerror: ' + e.message); });
  return page;
}

async function load(page, url) {
  page.log.length = 0;
  await page.goto(url, { waitUntil: 'load' });
  await waitFor(page, function () { return window.quillmere && window.quillmere.ready(); }, 60000, 'the first frame');
}

function logHas(page, text) { return page.log.some(function (line) { return line.includes(text); }); }

// Distinct colours in a small copy of the canvas, taken in the same task as the frame drawn into it.
async function coloursDrawn(page) {
  return js(page, function () {
    quillmere.runFrames(1);
    const source = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = 39; copy.height = 84;
    const context = copy.getContext('2d');
    context.drawImage(source, 0, 0, copy.width, copy.height);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return seen.size;
  });
}

// Plays recorded window events by touch: frames run at the game's fixed step up to the one an event
// lands on, the touches go in through the browser's touch events, then that frame runs.
async function playByTouch(page, events, afterEvent) {
  const rect = await js(page, function () {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const at = function (e) {
    return { x: rect.left + (e.x / recordedWindow.width) * rect.width, y: rect.top + (e.y / recordedWindow.height) * rect.height };
  };
  let i = 0;
  while (i < events.length) {
    const next = await js(page, function (time) {
      quillmere.runFramesBefore(time, 1000000);
      return quillmere.nextFrameTime();
    }, events[i].time);
    // every event the coming frame reaches, in order, as the game binary hands them over
    for (; i < events.length && events[i].time <= next + 1e-5; i++) {
      const e = events[i];
      const p = at(e);
      if (e.verb === 'press') await page.touchscreen.touchStart(p.x, p.y);
      else if (e.verb === 'move') await page.touchscreen.touchMove(p.x, p.y);
      else await page.touchscreen.touchEnd();
      if (afterEvent) await afterEvent(e);
    }
    await js(page, function () { quillmere.runFrames(1); });
  }
}

async function savesSettled(page) {
  await waitFor(page, function () { return !quillmere.syncing(); }, 10000, 'the saves to reach IndexedDB');
  return JSON.parse(await js(page, function () { return quillmere.readSaves(); }) || '{}');
}

// Replaces the saved file, in the page's folder and in IndexedDB, as if a past run had left it.
async function writeSaves(page, text) {
  await js(page, function (contents) {
    Module.FS.writeFile('/saves/prefs.json', contents);
    Module.syncSaves();
  }, text);
  await waitFor(page, function () { return !quillmere.syncing(); }, 10000, 'the saves to reach IndexedDB');
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push({ name: name, ok: true, seconds: (Date.now() - started) / 1000 });
    console.log(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push({ name: name, ok: false });
    console.log(`FAIL  ${name}\n      ${String(error && error.stack || error).split('\n').join('\n      ')}`);
    throw error;
  }
}

async function main() {
  for (const file of ['index.html', 'quillmere.js', 'quillmere.wasm', 'quillmere.data']) {
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${path.join(site, file)} is missing: build with scripts/web build`);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-browser-'));
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}/`;
  let server = await startServer(port);
  const browser = await launch(profile);
  try {
    const page = await openPage(browser);
    const events = readInput(levelInput);

    await check('the page loads and draws, filling the phone at its pixel ratio', async function () {
      await load(page, origin + '?seed=5&manual');
      const size = await js(page, function () {
        const c = document.getElementById('canvas');
        const viewport = document.querySelector('meta[name=viewport]').content;
        return { width: c.width, height: c.height, scrollable: document.scrollingElement.scrollHeight > innerHeight,
                 touchAction: getComputedStyle(c).touchAction, zoomable: !/user-scalable=no/.test(viewport) };
      });
      // no scrolling, and neither pinch nor double tap zooms
      assert.deepEqual(size, { width: 390 * 3, height: 844 * 3, scrollable: false, touchAction: 'none', zoomable: false });
      const colours = await coloursDrawn(page);
      assert.ok(colours > 40, `only ${colours} colours on the canvas`);
      assert.ok(logHas(page, '[Publisher] Game started, level 1'), page.log.join('\n'));
      // the loading bar followed the download to its end and made way for the game
      assert.deepEqual(await js(page, function () {
        return { bar: document.getElementById('bar').style.width, hidden: document.getElementById('loading').hidden };
      }), { bar: '100%', hidden: true });
    });

    await check('sound waits for the first touch, and starts with it', async function () {
      assert.equal(await js(page, function () { return quillmere.audioState(); }), 'suspended');
      // the press and release of the start button; resuming takes the audio thread a moment
      await playByTouch(page, events.slice(0, 2));
      await waitFor(page, function () { return quillmere.audioState() === 'running'; }, 3000, 'the sound to start');
    });

    await check('a recorded level is played by touch to the win and the next level', async function () {
      await playByTouch(page, events.slice(2));
      await js(page, function () { quillmere.runFrames(360); });
      assert.ok(logHas(page, '[Rule:Borders] Player stepped on border. Game end detected'), 'the recorded loss');
      assert.ok(logHas(page, '[Goal:Hairs] Hairs list are empty, win detected'), page.log.slice(-30).join('\n'));
      assert.ok(logHas(page, '[Publisher] Game started, level 2'), 'the next level was loaded:\n' + page.log.slice(-25).join('\n'));
      const saves = await savesSettled(page);
      assert.equal(saves.Level, 2);
      assert.equal(saves.Money, 180);
      // the vibration switch starts on: each turn of the barbers pulses the phone
      const pulses = await js(page, function () { return window.quillmerePulses; });
      assert.ok(pulses.length > 0 && pulses.every(function (p) { return p === 40; }), JSON.stringify(pulses));
    });

    await check('a reload finds the coins and the level in IndexedDB', async function () {
      await load(page, origin + '?seed=5');
      assert.ok(logHas(page, '[Publisher] Game started, level 2'), page.log.join('\n'));
      const saves = await savesSettled(page);
      assert.equal(saves.Level, 2);
      assert.equal(saves.Money, 180);
    });

    await check('the page can be added to a home screen', async function () {
      if (!page.cdp) page.cdp = await page.createCDPSession();
      const manifest = await page.cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const data = JSON.parse(manifest.data);
      assert.equal(data.orientation, 'portrait');
      assert.deepEqual((await page.cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    });

    await check('hiding the page holds the game clock', async function () {
      const gameTime = function () { return js(page, function () { return quillmere.gameTime(); }); };
      const visible0 = await gameTime();
      await sleep(1500);
      const visible1 = await gameTime();
      assert.ok(visible1 - visible0 > 0.5, `the clock ran ${visible1 - visible0} s in 1.5 s in view`);
      // another tab in front hides this one, as switching apps or locking the phone does
      const other = await browser.newPage();
      await other.bringToFront();
      await waitFor(page, function () { return document.hidden; }, 5000, 'the page to be hidden');
      const hiddenAt = Date.now();
      const hidden0 = await gameTime();
      await sleep(1500);
      const hidden1 = await gameTime();
      await page.bringToFront();
      await waitFor(page, function () { return !document.hidden; }, 5000, 'the page to be shown');
      await other.close();
      await sleep(300);
      const resumed = await gameTime();
      const wall = (Date.now() - hiddenAt) / 1000;
      assert.ok(hidden1 - hidden0 < 0.05, `the clock ran ${hidden1 - hidden0} s while hidden`);
      // in view again it runs, but the 1.5 s hidden never reach it (a frame's worth of slack)
      assert.ok(resumed > hidden1, 'the clock runs again');
      assert.ok(resumed - hidden0 < wall - 1.5 + 0.1,
                `the clock ran ${resumed - hidden0} s over ${wall} s of which 1.5 s hidden`);
      assert.ok(logHas(page, '[Runner] Paused (hidden)') && logHas(page, '[Runner] Resumed'), page.log.slice(-10).join('\n'));
    });

    await check('with the server gone, a reload plays from the offline copy', async function () {
      await waitFor(page, async function () {
        const registration = await navigator.serviceWorker.ready;
        const cache = await caches.open('quillmere');
        const keys = await cache.keys();
        return Boolean(registration.active && navigator.serviceWorker.controller && keys.length >= 8);
      }, 30000, 'the offline copy');
      server.kill();
      await new Promise(function (resolve) { server.on('exit', resolve); });
      server = null;
      await load(page, origin + '?seed=5');
      assert.ok(logHas(page, '[Publisher] Game started, level 2'), page.log.join('\n'));
      assert.ok((await coloursDrawn(page)) > 40);
    });

    await check('an unreadable prefs.json is kept aside, reported, and play starts fresh', async function () {
      await writeSaves(page, '{"Level": 2, "Money": ');
      await load(page, origin + '?seed=5');
      assert.ok(logHas(page, '[Publisher] Game started, level 1'), page.log.join('\n'));
      assert.ok(page.log.some(function (line) { return /\[Prefs\].*\/saves\/prefs\.json\.bad-1/.test(line); }), page.log.join('\n'));
      // the kept file reaches IndexedDB too: another reload still has it
      await savesSettled(page);
      await load(page, origin + '?seed=5');
      const kept = await js(page, function () { return Module.FS.readdir('/saves'); });
      assert.ok(kept.includes('prefs.json.bad-1'), JSON.stringify(kept));
    });

    await check('with the vibration switch off, the same level gives no pulse', async function () {
      await writeSaves(page, JSON.stringify({ Level: 1, Vibrations: 0 }));
      await load(page, origin + '?seed=5&manual');
      await playByTouch(page, events);
      await js(page, function () { quillmere.runFrames(360); });
      assert.ok(logHas(page, '[Goal:Hairs] Hairs list are empty, win detected'), 'the level was played');
      assert.deepEqual(await js(page, function () { return window.quillmerePulses; }), []);
    });

    if (figuresDir) await figures(browser, page, origin, port);
  } finally {
    await browser.close();
    if (server) server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const failed = results.filter(function (r) { return !r.ok; }).length;
  console.log(`${results.length - failed} of ${results.length} browser checks passed`);
  return failed === 0;
}

// Download sizes, first frame and frame work at each pixel ratio; a screenshot at the phone's size.
async function figures(browser, firstPage, origin, port) {
  const server = await startServer(port);
  try {
    fs.mkdirSync(figuresDir, { recursive: true });
    const sizes = {};
    for (const file of ['quillmere.wasm', 'quillmere.js', 'quillmere.data', 'index.html', 'page.js', 'service-worker.js']) {
      const bytes = fs.readFileSync(path.join(site, file));
      sizes[file] = { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
    }
    const work = {};
    for (const dpr of [1, 2, 3]) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-figures-'));
      const b = await launch(profile);
      try {
        const page = await openPage(b, Object.assign({}, phone, { deviceScaleFactor: dpr }));
        await load(page, origin + '?seed=5');
        const started = await js(page, function () {
          return { ready: window.quillmereCodeAndDataReady, firstFrame: window.quillmereFirstFrame };
        });
        // into the level: the start button, then the monster's entrance and the play
        const rect = await js(page, function () {
          const r = document.getElementById('canvas').getBoundingClientRect();
          return { left: r.left, top: r.top, width: r.width, height: r.height };
        });
        await page.touchscreen.tap(rect.left + rect.width * 0.5, rect.top + rect.height * 0.776);
        await sleep(1000);
        await js(page, function () { quillmere.resetFrameWork(); });
        const frames = await js(page, function () {
          return new Promise(function (resolve) {
            let n = 0;
            const start = performance.now();
            function tick() {
              n++;
              if (performance.now() - start < 4000) requestAnimationFrame(tick);
              else resolve({ frames: n, seconds: (performance.now() - start) / 1000 });
            }
            requestAnimationFrame(tick);
          });
        });
        const measured = await js(page, function () {
          return { median: quillmere.frameWork(0.5), p90: quillmere.frameWork(0.9), engine: quillmere.engineWork(0.5) };
        });
        measured.softwareDraw = await js(page, function () { return quillmere.offscreenDrawWork(20); });
        work[dpr] = { codeAndDataReadyMs: Math.round(started.ready), firstFrameMs: Math.round(started.firstFrame),
                      medianMs: measured.median, p90Ms: measured.p90, engineMedianMs: measured.engine,
                      softwareDrawMs: measured.softwareDraw,
                      fps: Math.round(frames.frames / frames.seconds * 10) / 10 };
        if (dpr === 3) {
          await sleep(1500);
          await page.screenshot({ path: path.join(figuresDir, 'browser-phone.png') });
        }
      } finally {
        await b.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
    const report = { chromium: await browser.version(), sizes: sizes, frameWork: work };
    fs.writeFileSync(path.join(figuresDir, 'browser-figures.json'), JSON.stringify(report, null, 2) + '\n');
    console.log(JSON.stringify(report, null, 2));
  } finally {
    server.kill();
  }
}

main().then(function (ok) { process.exit(ok ? 0 : 1); }, function (error) {
  if (!results.some(function (r) { return !r.ok; })) console.error(error);
  process.exit(1);
});
