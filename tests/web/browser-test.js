// The game in a real browser: Debian's chromium, headless, as a phone (390x844 CSS pixels, device
// pixel ratio 3, touch), driven by puppeteer-core, the page served on loopback.
//   node tests/web/browser-test.js SITE_DIR [--figures OUT_DIR]
//   node tests/web/browser-test.js SITE_DIR --download-figures DOC
// Run it through `scripts/web test`, which builds the site and installs puppeteer-core. The site is
// served from a copy (the update check rebuilds that copy) by scripts/web-parts/serve.py, as
// scripts/web serves it. Without the browser's autoplay exemption: sound must be unlocked by the
// first touch. --download-figures measures a first load over a throttled network instead of testing
// and writes the figures into DOC (docs/web.md); QUILLMERE_DEBUG=1 prints each load's files too.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '../..');
const site = path.resolve(process.argv[2] || path.join(repo, 'build/web/site'));
const figuresAt = process.argv.indexOf('--figures');
const figuresDir = figuresAt > 0 ? path.resolve(process.argv[figuresAt + 1]) : null;
const downloadAt = process.argv.indexOf('--download-figures');
const downloadDoc = downloadAt > 0 ? path.resolve(process.argv[downloadAt + 1]) : null;
const serveScript = path.join(repo, 'scripts/web-parts/serve.py');
const siteScript = path.join(repo, 'scripts/web-parts/site.py');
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

// The site's server (scripts/web-parts/serve.py): it prints its address once it listens, and a
// request sent right then must be answered, never refused.
async function startServer(dir, port, options) {
  const args = [serveScript, dir, String(port)].concat(options && options.flags || []);
  const server = childProcess.spawn('python3', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  server.stderr.on('data', function (d) { errors += d; });
  const address = await new Promise(function (resolve, reject) {
    let out = '';
    const timer = setTimeout(function () { reject(new Error('the server printed no address in 10 s: ' + errors)); }, 10000);
    server.stdout.on('data', function (d) {
      out += d;
      const m = /Open (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    server.on('exit', function (code) { clearTimeout(timer); reject(new Error('the server ended (' + code + '): ' + errors)); });
  });
  server.address = address;
  return server;
}

function stopServer(server) {
  return new Promise(function (resolve) {
    if (server.exitCode !== null) return resolve();
    server.on('exit', resolve);
    server.kill();
  });
}

// One request straight to the server: status, headers and the body as sent.
function request(url, headers) {
  return new Promise(function (resolve, reject) {
    http.get(url, { headers: headers || {} }, function (response) {
      const chunks = [];
      response.on('data', function (c) { chunks.push(c); });
      response.on('end', function () { resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }); });
    }).on('error', reject);
  });
}

// A new build of the served copy: page.js and the game's code each set `mark`, then the build's own
// step stamps and compresses the folder as scripts/web does, as release `release` when given.
function rebuildCopy(dir, mark, release) {
  for (const [file, line] of [['page.js', `window.quillmerePageMark = ${JSON.stringify(mark)};`],
                              ['quillmere.js', `Module.quillmereCodeMark = ${JSON.stringify(mark)};`]]) {
    const text = fs.readFileSync(path.join(dir, file), 'utf8').replace(/\n\/\/ mark\n.*\n$/, '\n');
    fs.writeFileSync(path.join(dir, file), text + '\n// mark\n' + line + '\n');
  }
  childProcess.execFileSync('python3', [siteScript, dir].concat(release ? [release] : []),
                            { stdio: ['ignore', 'ignore', 'inherit'] });
  return buildName(dir);
}

function buildName(dir) {
  const worker = fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8');
  return JSON.parse(/^const build = (.*);$/m.exec(worker)[1]).name;
}

// Resolves once the worker controls the page and its cache holds the whole of `build`, alone.
async function offlineCopyIs(page, build) {
  await waitFor(page, async function (name) {
    const registration = await navigator.serviceWorker.ready;
    const keys = await caches.keys();
    if (!registration.active || !navigator.serviceWorker.controller) return false;
    if (keys.length !== 1 || keys[0] !== 'quillmere-' + name) return false;
    const cached = await (await caches.open(keys[0])).keys();
    return cached.length >= 8;
  }, 30000, 'the offline copy of build ' + build, build);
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

async function waitFor(page, fn, timeoutMs, what, ...args) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      if (await js(page, fn, ...args)) return;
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
async function openPage(browser, viewport, beforeLoad) {
  const page = await browser.newPage();
  await page.setViewport(viewport || phone);
  page.log = [];
  // The phone's motor, recorded: every navigator.vibrate call the page makes.
  await page.evaluateOnNewDocument(function () {
    window.quillmerePulses = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true, value: function (pattern) { window.quillmerePulses.push(pattern); return true; } });
    // every text the loading line shows, and every orientation the page asks for
    window.quillmereStatusTexts = [];
    window.quillmereLocks = [];
    if (screen.orientation) {
      screen.orientation.lock = function (o) { window.quillmereLocks.push(o); return Promise.resolve(); };
    }
    document.addEventListener('DOMContentLoaded', function () {
      const line = document.getElementById('status');
      new MutationObserver(function () { window.quillmereStatusTexts.push(line.textContent); })
        .observe(line, { childList: true, characterData: true, subtree: true });
    });
  });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  page.on('console', function (m) { page.log.push(m.text()); });
  page.on('pageerror', function (e) { page.log.push('pageerror: ' + e.message); });
  return page;
}

async function load(page, url) {
  page.log.length = 0;
  await page.goto(url, { waitUntil: 'load' });
  try {
    await waitFor(page, function () { return window.quillmere && window.quillmere.ready(); }, 60000, 'the first frame');
  } catch (error) {
    error.message += '\n' + page.log.slice(-20).join('\n');
    throw error;
  }
}

// Runs `seconds` of game time in ?manual mode, one fixed step (quillmere.frameStep()) a frame.
async function runGameSeconds(page, seconds) {
  return js(page, function (s) { return quillmere.runFrames(Math.round(s / quillmere.frameStep())); }, seconds);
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
  if (downloadDoc) return downloadFigures();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-browser-'));
  // the served copy, which the update check rebuilds
  const served = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-site-'));
  fs.cpSync(site, served, { recursive: true, preserveTimestamps: true });
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}/`;
  let server = null;
  const browser = await launch(profile);
  try {
    const page = await openPage(browser);
    const events = readInput(levelInput);

    await check('the server answers as soon as it prints its address, compressed where asked', async function () {
      server = await startServer(served, port);
      assert.equal(server.address, origin);
      const first = await request(origin + 'index.html');
      assert.equal(first.status, 200);
      const wasm = fs.readFileSync(path.join(served, 'quillmere.wasm'));
      // what the request accepts, what comes back; the body decodes to the file every time
      const cases = [
        { accept: 'gzip, deflate, br', coding: 'br' },
        { accept: 'gzip, deflate', coding: 'gzip' },
        { accept: 'br;q=0, gzip;q=0.5', coding: 'gzip' },
        { accept: 'gzip;q=0', coding: undefined },
        { accept: undefined, coding: undefined },
      ];
      for (const c of cases) {
        const reply = await request(origin + 'quillmere.wasm', c.accept ? { 'Accept-Encoding': c.accept } : {});
        const label = `Accept-Encoding: ${c.accept}`;
        assert.equal(reply.status, 200, label);
        assert.equal(reply.headers['content-encoding'], c.coding, label);
        assert.equal(reply.headers['vary'], 'Accept-Encoding', label);
        assert.equal(reply.headers['content-type'], 'application/wasm', label);
        assert.equal(Number(reply.headers['content-length']), reply.body.length, label);
        const decoded = c.coding === 'br' ? zlib.brotliDecompressSync(reply.body)
          : c.coding === 'gzip' ? zlib.gunzipSync(reply.body) : reply.body;
        assert.ok(decoded.equals(wasm), label + ': the body is not the file');
        if (c.coding) assert.ok(reply.body.length < wasm.length * 0.4, `${label}: ${reply.body.length} B sent`);
      }
      // every file of the site, the folder's own address too, comes compressed
      for (const file of ['', 'index.html', 'page.js', 'quillmere.js', 'quillmere.data', 'service-worker.js', 'manifest.webmanifest', 'icon.svg']) {
        const reply = await request(origin + file + (file === '' ? '?seed=5' : ''), { 'Accept-Encoding': 'gzip, deflate, br' });
        assert.equal(reply.headers['content-encoding'], 'br', `/${file}`);
        assert.ok(zlib.brotliDecompressSync(reply.body).equals(fs.readFileSync(path.join(served, file || 'index.html'))), `/${file}`);
      }
      // a compressed copy older than its file is a leftover, never sent for it
      const icon = path.join(served, 'icon.svg');
      const earlier = new Date(fs.statSync(icon).mtimeMs - 5000);
      fs.utimesSync(icon + '.br', earlier, earlier);
      fs.utimesSync(icon + '.gz', earlier, earlier);
      try {
        const reply = await request(origin + 'icon.svg', { 'Accept-Encoding': 'gzip, br' });
        assert.equal(reply.headers['content-encoding'], undefined);
        assert.ok(reply.body.equals(fs.readFileSync(icon)));
      } finally {
        childProcess.execFileSync('python3', [siteScript, served], { stdio: 'ignore' });
      }
      const fresh = await request(origin + 'icon.svg', { 'Accept-Encoding': 'br' });
      assert.equal(fresh.headers['content-encoding'], 'br', 'the build step freshens the copies');
    });

    await check('the page loads and draws, filling the phone at its pixel ratio', async function () {
      await load(page, origin + '?seed=5&manual');
      const size = await js(page, function () {
        const c = document.getElementById('canvas');
        const viewport = document.querySelector('meta[name=viewport]').content;
        return { width: c.width, height: c.height, scrollable: document.scrollingElement.scrollHeight > innerHeight,
                 touchAction: getComputedStyle(c).touchAction, zoomable: !/user-scalable=no/.test(viewport),
                 askToTurn: getComputedStyle(document.getElementById('turn')).display,
                 notice: document.getElementById('notice').hidden };
      });
      // no scrolling, and neither pinch nor double tap zooms; held upright, nothing asks to turn it
      assert.deepEqual(size, { width: 390 * 3, height: 844 * 3, scrollable: false, touchAction: 'none', zoomable: false,
                               askToTurn: 'none', notice: true });
      const colours = await coloursDrawn(page);
      assert.ok(colours > 40, `only ${colours} colours on the canvas`);
      assert.ok(logHas(page, '[Publisher] Game started, level 1'), page.log.join('\n'));
      // the loading bar followed the download to its end and made way for the game
      assert.deepEqual(await js(page, function () {
        return { bar: document.getElementById('bar').style.width, hidden: document.getElementById('loading').hidden };
      }), { bar: '100%', hidden: true });
      // and said how much of how much: the wasm and the data as the server sent them (brotli or
      // gzip, whichever the browser asks for)
      const texts = await js(page, function () { return window.quillmereStatusTexts; });
      const sized = texts.map(function (t) { return /^Loading… (\d+\.\d) of (\d+\.\d) MB$/.exec(t); }).filter(Boolean);
      const sent = ['.br', '.gz'].map(function (suffix) {
        const bytes = ['quillmere.wasm', 'quillmere.data']
          .reduce(function (sum, f) { return sum + fs.statSync(path.join(served, f + suffix)).size; }, 0);
        return (bytes / 1e6).toFixed(1);
      });
      assert.ok(sized.length >= 2, JSON.stringify(texts));
      assert.ok(sent.includes(sized[0][2]) && sized.every(function (m) { return m[2] === sized[0][2]; }),
                `${JSON.stringify(texts)}, brotli and gzip ${sent.join(' and ')} MB`);
      assert.equal(sized[sized.length - 1][1], sized[sized.length - 1][2], JSON.stringify(texts));
      assert.equal(texts[texts.length - 1], 'Starting…');
    });

    await check('a manual frame is the step quillmere.frameStep() names', async function () {
      // a float in the game: 1/120 to its precision
      const step = await js(page, function () { return quillmere.frameStep(); });
      const rate = await js(page, function () { return quillmere.targetFrameRate(); });
      assert.equal(rate, 120);
      assert.ok(Math.abs(step - 1 / rate) < 1e-6, `a frame of ${step} s where the game runs at ${rate} per second`);
      const before = await js(page, function () { return quillmere.gameTime(); });
      await runGameSeconds(page, 0.5);
      const after = await js(page, function () { return quillmere.gameTime(); });
      assert.ok(Math.abs(after - before - 0.5) < 1e-3, `0.5 s of frames ran ${after - before} s`);
    });

    await check('sound waits for the first touch, and starts with it', async function () {
      assert.equal(await js(page, function () { return quillmere.audioState(); }), 'suspended');
      // the press and release of the start button; resuming takes the audio thread a moment
      await playByTouch(page, events.slice(0, 2));
      await waitFor(page, function () { return quillmere.audioState() === 'running'; }, 3000, 'the sound to start');
    });

    await check('a recorded level is played by touch to the win and the next level', async function () {
      await playByTouch(page, events.slice(2));
      await runGameSeconds(page, 3);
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

    await check('hiding the page holds the game clock and the sound', async function () {
      const gameTime = function () { return js(page, function () { return quillmere.gameTime(); }); };
      const audio = function () { return js(page, function () { return quillmere.audioState(); }); };
      // a touch on the top of the screen, away from the buttons, unlocks the sound of this load
      const rect = await js(page, function () { const r = document.getElementById('canvas').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height * 0.1 }; });
      await page.touchscreen.tap(rect.x, rect.y);
      await waitFor(page, function () { return quillmere.audioState() === 'running'; }, 3000, 'the sound to start');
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
      await waitFor(page, function () { return quillmere.audioState() === 'suspended'; }, 3000, 'the sound to stop while hidden');
      await sleep(1500);
      const hidden1 = await gameTime();
      assert.equal(await audio(), 'suspended');
      await page.bringToFront();
      await waitFor(page, function () { return !document.hidden; }, 5000, 'the page to be shown');
      await other.close();
      // shown again, the sound comes back by itself: no new touch
      await waitFor(page, function () { return quillmere.audioState() === 'running'; }, 3000, 'the sound to resume');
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

    await check('a new build arrives whole on the next load, in the same tab and in a new one', async function () {
      await offlineCopyIs(page, buildName(served));
      // a reload in the same tab
      const second = rebuildCopy(served, 'second build');
      await load(page, origin + '?seed=5');
      assert.deepEqual(await js(page, function () { return [window.quillmerePageMark, Module.quillmereCodeMark]; }),
                       ['second build', 'second build']);
      assert.ok((await coloursDrawn(page)) > 40);
      // the new worker replaces the old copy by the new one, whole
      await offlineCopyIs(page, second);
      const cachedPage = await js(page, async function () {
        return (await (await caches.open((await caches.keys())[0])).match('page.js')).text();
      });
      assert.ok(cachedPage.includes('second build'));
      // a new tab, to a new release made while the old one is open: its cache, named for the
      // release, replaces the old one whole
      const third = rebuildCopy(served, 'third build', '99.0.0');
      assert.ok(third.startsWith('99.0.0-') && !second.startsWith('99.0.0-'), `${second} then ${third}`);
      const tab = await openPage(browser);
      try {
        await load(tab, origin + '?seed=5');
        assert.deepEqual(await js(tab, function () { return [window.quillmerePageMark, Module.quillmereCodeMark]; }),
                         ['third build', 'third build']);
        await offlineCopyIs(tab, third);
      } finally {
        await tab.close();
      }
    });

    await check('with the server gone, a reload plays from the offline copy', async function () {
      await offlineCopyIs(page, buildName(served));
      await stopServer(server);
      server = null;
      await load(page, origin + '?seed=5');
      assert.ok(logHas(page, '[Publisher] Game started, level 2'), page.log.join('\n'));
      assert.deepEqual(await js(page, function () { return [window.quillmerePageMark, Module.quillmereCodeMark]; }),
                       ['third build', 'third build']);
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
      await runGameSeconds(page, 3);
      assert.ok(logHas(page, '[Goal:Hairs] Hairs list are empty, win detected'), 'the level was played');
      assert.deepEqual(await js(page, function () { return window.quillmerePulses; }), []);
    });

    server = await startServer(served, port);

    // Browsers without IndexedDB, or that refuse to open it: play goes on with the saves in memory,
    // and the page says they will not last.
    const noDatabase = [
      { name: 'with no IndexedDB at all', before: function () { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); } },
      { name: 'with IndexedDB refusing to open', before: function () { IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); }; } },
    ];
    for (const c of noDatabase) {
      await check(c.name + ', the game plays and says progress will not be kept', async function () {
        const context = await browser.createBrowserContext();
        try {
          const p = await openPage(context, phone, c.before);
          await load(p, origin + '?seed=5&manual');
          const shown = await js(p, function () {
            const n = document.getElementById('notice');
            const r = n.getBoundingClientRect();
            return { hidden: n.hidden, text: n.textContent, visible: r.width > 0 && r.height > 0 && getComputedStyle(n).opacity === '1',
                     kept: quillmere.savesKept() };
          });
          assert.deepEqual(shown, { hidden: false, text: "Progress won't be saved in this browser.", visible: true, kept: false });
          assert.ok(!logHas(p, 'Aborted'), p.log.join('\n'));
          await playByTouch(p, events);
          await runGameSeconds(p, 3);
          assert.ok(logHas(p, '[Goal:Hairs] Hairs list are empty, win detected'), p.log.slice(-30).join('\n'));
          assert.ok(logHas(p, '[Publisher] Game started, level 2'), p.log.slice(-25).join('\n'));
          // kept in memory for this visit
          assert.equal(JSON.parse(await js(p, function () { return quillmere.readSaves(); })).Level, 2);
        } finally {
          await context.close();
        }
      });
    }

    await check('held sideways, the page asks for portrait', async function () {
      const context = await browser.createBrowserContext();
      try {
        const p = await openPage(context, { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        await load(p, origin + '?seed=5&manual');
        const ask = await js(p, function () {
          const t = document.getElementById('turn');
          const r = t.getBoundingClientRect();
          const c = document.getElementById('canvas').getBoundingClientRect();
          return { display: getComputedStyle(t).display, text: t.textContent, clear: r.right <= c.left + 1 && r.width > 100 };
        });
        assert.deepEqual(ask, { display: 'flex', text: 'Quillmere is played upright: turn your phone.', clear: true });
        // not full screen: no lock asked; full screen (a gesture's request): portrait asked
        assert.deepEqual(await js(p, function () { return window.quillmereLocks; }), []);
        await p.evaluate(function () { return document.documentElement.requestFullscreen(); });
        await waitFor(p, function () { return window.quillmereLocks.length > 0; }, 5000, 'the orientation lock');
        assert.deepEqual(await js(p, function () { return window.quillmereLocks; }), ['portrait']);
      } finally {
        await context.close();
      }
    });

    await check('a start that fails says why, and keeps saying it', async function () {
      const context = await browser.createBrowserContext();
      try {
        const p = await openPage(context);
        await p.setRequestInterception(true);
        p.on('request', function (r) {
          if (r.url().includes('quillmere.data')) r.respond({ status: 404, body: 'gone' });
          else r.continue();
        });
        await p.goto(origin + '?seed=5', { waitUntil: 'load' });
        await waitFor(p, function () { return /could not start/.test(document.getElementById('status').textContent); }, 20000, 'the reason');
        await sleep(1500);
        assert.deepEqual(await js(p, function () {
          return { text: document.getElementById('status').textContent, shown: !document.getElementById('loading').hidden };
        }), { text: 'The game could not start: quillmere.data: HTTP 404', shown: true });
      } finally {
        await context.close();
      }
    });

    if (figuresDir) await figures(browser, page, origin);
  } finally {
    await browser.close();
    if (server) await stopServer(server);
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(served, { recursive: true, force: true });
  }
  const failed = results.filter(function (r) { return !r.ok; }).length;
  console.log(`${results.length - failed} of ${results.length} browser checks passed`);
  return failed === 0;
}

// Download sizes, first frame and frame work at each pixel ratio; a screenshot at the phone's size.
// The site is served by the caller.
async function figures(browser, firstPage, origin) {
  {
    fs.mkdirSync(figuresDir, { recursive: true });
    const sizes = {};
    for (const file of ['quillmere.wasm', 'quillmere.js', 'quillmere.data', 'index.html', 'page.js', 'service-worker.js']) {
      // gzipped: what a browser that takes gzip receives, the build's .gz copy where it wrote one
      const bytes = fs.readFileSync(path.join(site, file));
      const copy = path.join(site, file + '.gz');
      sizes[file] = { raw: bytes.length,
                      gzip: fs.existsSync(copy) ? fs.statSync(copy).size : zlib.gzipSync(bytes, { level: 9 }).length };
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
  }
}

// A first load on a phone's network: the bytes the page receives up to its first frame and when
// that frame comes, with the site served raw and compressed, in a fresh profile each time (nothing
// cached, no service worker yet). The figures go between the markers in downloadDoc.
async function downloadFigures() {
  const network = { offline: false, latency: 20, downloadThroughput: 9e6 / 8, uploadThroughput: 2e6 / 8 };
  const cpuSlowdown = 4;
  const runs = 3;
  const port = await freePort();
  const modes = [{ name: 'raw', flags: ['--raw'] }, { name: 'gzip only', flags: ['--gzip'] }, { name: 'compressed', flags: [] }];
  const measured = {};
  let version = '';
  for (const mode of modes) {
    const server = await startServer(site, port, { flags: mode.flags });
    try {
      measured[mode.name] = [];
      for (let run = 0; run < runs; run++) {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-download-'));
        const browser = await launch(profile);
        try {
          version = await browser.version();
          const bytes = {};
          const encodings = {};
          const urls = {};
          // the page's requests and its service worker's, each on the throttled network
          const watch = async function (session, prefix) {
            session.on('Network.responseReceived', function (e) {
              urls[prefix + e.requestId] = e.response.url;
              encodings[prefix + e.requestId] = e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || 'identity';
            });
            session.on('Network.loadingFinished', function (e) { bytes[prefix + e.requestId] = { bytes: e.encodedDataLength, at: Date.now() }; });
            await session.send('Network.enable');
            await session.send('Network.emulateNetworkConditions', network);
          };
          browser.on('targetcreated', function (target) {
            if (target.type() === 'service_worker') target.createCDPSession().then(function (s) { return watch(s, 'worker '); }).catch(function () {});
          });
          const page = await openPage(browser);
          const cdp = await page.createCDPSession();
          page.cdp = cdp;
          await watch(cdp, 'page ');
          await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
          await page.goto(server.address + '?seed=5', { waitUntil: 'load', timeout: 120000 });
          await waitFor(page, function () { return window.quillmere && window.quillmere.ready(); }, 120000, 'the first frame');
          const firstFrame = await js(page, function () { return window.quillmereFirstFrame; });
          const firstFrameAt = await js(page, function () { return performance.timeOrigin + window.quillmereFirstFrame; });
          const files = {};
          let total = 0;
          for (const id of Object.keys(bytes)) {
            if (bytes[id].at > firstFrameAt) continue; // after the first frame (the worker's copy)
            const name = id.split(' ')[0] + ' ' + (path.basename(new URL(urls[id] || server.address).pathname) || 'index.html');
            files[name] = { bytes: (files[name] ? files[name].bytes : 0) + bytes[id].bytes, encoding: encodings[id] };
            total += bytes[id].bytes;
          }
          // then the worker copies the build for offline play: what that costs on top
          // (a site without the build's stamp has no such copy to wait for)
          if (/^const build = \{"name"/m.test(fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8'))) {
            await offlineCopyIs(page, buildName(site));
          }
          await sleep(500);
          const copy = Object.keys(bytes).filter(function (id) { return bytes[id].at > firstFrameAt; })
            .reduce(function (sum, id) { return sum + bytes[id].bytes; }, 0);
          measured[mode.name].push({ firstFrameMs: Math.round(firstFrame), bytes: total, copyBytes: copy, files: files });
          console.log(`${mode.name} run ${run + 1}: first frame ${Math.round(firstFrame)} ms, ${total} B`);
          if (process.env.QUILLMERE_DEBUG) console.log(JSON.stringify(files));
        } finally {
          await browser.close();
          fs.rmSync(profile, { recursive: true, force: true });
        }
      }
    } finally {
      await stopServer(server);
    }
  }
  const median = function (list) { const s = list.slice().sort(function (a, b) { return a - b; }); return s[Math.floor(s.length / 2)]; };
  const mb = function (b) { return (b / 1e6).toFixed(2) + ' MB'; };
  const sec = function (ms) { return (ms / 1000).toFixed(1) + ' s'; };
  const rows = modes.map(function (mode) {
    const list = measured[mode.name];
    const codings = Array.from(new Set(list.flatMap(function (r) {
      return ['quillmere.wasm', 'quillmere.data', 'quillmere.js'].map(function (f) { return r.files['page ' + f] && r.files['page ' + f].encoding; }).filter(Boolean);
    }))).join(', ');
    return `| ${mode.name} (${codings}) | ${mb(median(list.map(function (r) { return r.bytes; })))} | ` +
      `${(median(list.map(function (r) { return r.copyBytes; })) / 1e3).toFixed(1)} kB | ` +
      `${sec(median(list.map(function (r) { return r.firstFrameMs; })))} (${list.map(function (r) { return sec(r.firstFrameMs); }).join(', ')}) |`;
  });
  const block = [
    '<!-- download figures: written by scripts/web-parts/test.sh --download-figures; do not edit by hand -->',
    `Measured ${new Date().toISOString().slice(0, 10)} with ${version} headless (WebGL on SwiftShader), a fresh profile per load, on a`,
    `${os.cpus().length}-core machine shared with other builds (load average ${os.loadavg()[0].toFixed(0)} at the end; the slowed CPU makes the times follow the load),`,
    `the DevTools protocol throttling the page and its service worker each to ${network.downloadThroughput * 8 / 1e6} Mbit/s down, ${network.uploadThroughput * 8 / 1e6} Mbit/s up, ${network.latency} ms latency`,
    `(\`Network.emulateNetworkConditions\`) and its CPU ${cpuSlowdown}x slower (\`Emulation.setCPUThrottlingRate\`); the site served by`,
    '`scripts/web-parts/serve.py` on loopback: `--raw`, `--gzip` and as it is. Bytes are what the page and its worker received',
    `up to the first frame (bodies and headers, \`encodedDataLength\`), then what the worker's copy of the build for offline play`,
    `added (revalidations of what the page just downloaded); medians of ${runs} loads (each load's first frame in brackets).`,
    '',
    '| served as | bytes up to the first frame | then the offline copy | first frame |',
    '|---|---|---|---|',
  ].concat(rows).concat([
    '<!-- end of download figures -->',
  ]).join('\n');
  const doc = fs.readFileSync(downloadDoc, 'utf8');
  const pattern = /<!-- download figures:[^]*?<!-- end of download figures -->/;
  if (!pattern.test(doc)) throw new Error(`${downloadDoc} has no download figures block to replace`);
  fs.writeFileSync(downloadDoc, doc.replace(pattern, block));
  console.log(block);
  return true;
}

main().then(function (ok) { process.exit(ok ? 0 : 1); }, function (error) {
  if (!results.some(function (r) { return !r.ok; })) console.error(error);
  process.exit(1);
});
