// The web page in headless Chromium, served by Python's http.server:
// the start screen (gentle mode by choice or by the visitor's wish for
// reduced motion; on a touch screen), playing after a key, Escape, captureRaw against the
// native capture tool, a soundtrack that is missing or undecodable, the
// streamed soundtrack against the whole one, catching up after a stall, and
// a second visit without a network, and playing together: beside a native
// together player, from a start time, or with a start time that is none.
//
//   node page_test.js SITE_DIR NATIVE_CAPTURE_TOOL NATIVE_PLAYER
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const [siteDir, captureTool, nativePlayer] = process.argv.slice(2).map((arg) => path.resolve(arg));
if (!siteDir || !captureTool || !nativePlayer) {
  console.error('usage: node page_test.js SITE_DIR NATIVE_CAPTURE_TOOL NATIVE_PLAYER');
  process.exit(2);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'glowtessera-web-'));
let server;
let baseUrl;
let browser;

// Serves four copies of the page: as built, without a soundtrack, with a
// soundtrack whose pieces are not audio, and one to build anew.
function layOutSites() {
  fs.symlinkSync(siteDir, path.join(work, 'site'));
  fs.symlinkSync(path.join(__dirname, '..', '..', 'assets', 'soundtrack.mp3'), path.join(work, 'whole.mp3'));
  for (const variant of ['missing', 'broken']) {
    const dir = path.join(work, variant);
    fs.mkdirSync(dir);
    for (const file of fs.readdirSync(siteDir).filter((name) => name !== 'soundtrack'))
      fs.symlinkSync(path.join(siteDir, file), path.join(dir, file));
  }
  const next = path.join(work, 'next');  // a copy whose service worker changes as with a new build
  fs.mkdirSync(next);
  for (const file of fs.readdirSync(siteDir))
    if (file === 'service_worker.js') fs.copyFileSync(path.join(siteDir, file), path.join(next, file));
    else fs.symlinkSync(path.join(siteDir, file), path.join(next, file));
  const broken = path.join(work, 'broken', 'soundtrack');
  fs.mkdirSync(broken);
  fs.copyFileSync(path.join(siteDir, 'soundtrack', 'pieces.json'), path.join(broken, 'pieces.json'));
  for (const file of fs.readdirSync(path.join(siteDir, 'soundtrack')).filter((name) => name.endsWith('.mp3')))
    fs.writeFileSync(path.join(broken, file), Buffer.alloc(4096, 0x5a));
}

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', work, '0'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    server.on('error', reject);
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve(`http://127.0.0.1:${port[1]}`);
    });
    setTimeout(() => reject(new Error('http.server did not start')), 10000);
  });
}

before(async () => {
  layOutSites();
  baseUrl = await startServer();
  browser = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 640, height: 480 },
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// A new page, loaded; a visitor whose system asks for reduced motion, or on
// a touch screen, when asked (`cdp` then sends its touches).
async function openPage(site, query = '', { reducedMotion = false, touch = false } = {}) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  if (reducedMotion) await page.emulateMedia({ reducedMotion: 'reduce' });
  const cdp = touch ? await browser.newCDPSession(page) : null;
  if (touch) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.goto(`${baseUrl}/${site}/${query}`);
  await page.waitForFunction(() => (window.glowtessera?.state ?? 'loading') !== 'loading', null, { timeout: 60000 });
  return { page, consoleLines, cdp };
}

// A finger's tap in the middle of an element, as a touch screen sends it.
async function tap(page, cdp, selector) {
  const box = await page.locator(selector).boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const pageState = (page) =>
  page.evaluate(() => ({ state: window.glowtessera.state, audio: window.glowtessera.audioContext?.state ?? 'none' }));

// A screenshot read back through the browser's own PNG decoder: the colour
// of each of the 16 x 16 cells of the largest square of whole-pixel cells
// centred in the viewport, or null when any cell is not one uniform colour.
async function gridOnScreen(page) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const surface = document.createElement('canvas');
    surface.width = image.width;
    surface.height = image.height;
    const context = surface.getContext('2d');
    context.drawImage(image, 0, 0);
    const cell = Math.floor(Math.min(image.width, image.height) / 16);
    const left = (image.width - 16 * cell) >> 1;
    const top = (image.height - 16 * cell) >> 1;
    const pixels = context.getImageData(left, top, cell * 16, cell * 16).data;
    const colourAt = (x, y) => {
      const i = 4 * (y * cell * 16 + x);
      return (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    };
    const colours = [];
    for (let cy = 0; cy < 16; ++cy)
      for (let cx = 0; cx < 16; ++cx) {
        const colour = colourAt(cx * cell, cy * cell);
        for (let y = cy * cell; y < (cy + 1) * cell; ++y)
          for (let x = cx * cell; x < (cx + 1) * cell; ++x) if (colourAt(x, y) !== colour) return null;
        colours.push(colour);
      }
    return colours;
  }, png);
}

test('start screen, a key starts the sound and a changing 16 x 16 grid, F toggles full screen, Escape ends it', async () => {
  const { page, consoleLines } = await openPage('site');
  assert.deepStrictEqual(await pageState(page), { state: 'ready', audio: 'none' });
  assert.match(await page.locator('#screen').innerText(), /Click or press a key to start/);
  assert.ok(await page.locator('#screen').isVisible());

  await page.keyboard.press('Space');
  await page.waitForTimeout(2500);
  assert.deepStrictEqual(await pageState(page), { state: 'playing', audio: 'running' });
  assert.ok(!(await page.locator('#screen').isVisible()));
  const early = await gridOnScreen(page);
  await page.waitForTimeout(1500);
  const later = await gridOnScreen(page);
  assert.ok(early && later, 'the canvas shows 16 x 16 uniform cells');
  assert.notDeepStrictEqual(early, later, 'the grid changes over time');
  const playing = consoleLines.indexOf('Playing demo...');
  assert.ok(playing > 0 && /^Refresh rate is \d+Hz$/.test(consoleLines[playing - 1]), consoleLines.join('\n'));

  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.ok(await gridOnScreen(page), 'the grid fits the full screen');
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.dblclick('#grid');  // a double click toggles it too
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.dblclick('#grid');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepStrictEqual(await pageState(page), { state: 'playing', audio: 'running' });

  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press('Escape');
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await pageState(page), { state: 'ended', audio: 'suspended' });
  assert.ok(await page.evaluate(() => document.fullscreenElement === null), 'the end leaves full screen');
  assert.ok(consoleLines.includes('Exiting..'));
  const atEnd = await gridOnScreen(page);
  await page.waitForTimeout(500);
  assert.deepStrictEqual(await gridOnScreen(page), atEnd, 'the last frame stays');
  assert.ok(atEnd.some((colour) => colour !== 0), 'and it is not a black screen');
  await page.close();
});

test('the start screen warns of flashing and offers gentle mode, ticked by ?gentle or a wish for reduced motion', async () => {
  // ticked: the box as the page opens; clicked: the visitor clicks it once
  // before starting, so gentle mode plays when ticked !== clicked.
  const cases = [
    { query: '', ticked: false, clicked: true },
    { query: '?gentle', ticked: true, clicked: false },
    { query: '?gentle=true', ticked: true, clicked: true },
    { query: '?loop&gentle', ticked: true, clicked: false },
    { query: '?gentle=false', ticked: false, clicked: false },
    { query: '', reducedMotion: true, ticked: true, clicked: false },
    { query: '', reducedMotion: true, ticked: true, clicked: true },
    { query: '?gentle=false', reducedMotion: true, ticked: false, clicked: false },
  ];
  for (const { query, reducedMotion = false, ticked, clicked } of cases) {
    const what = `${query || 'no query'}${reducedMotion ? ', reduced motion' : ''}${clicked ? ', box clicked' : ''}`;
    const { page } = await openPage('site', query, { reducedMotion });
    assert.match(await page.locator('#warning').innerText(), /flashes.*seizures/s, what);
    assert.strictEqual(await page.locator('#gentle').isChecked(), ticked, what);
    if (clicked) {
      await page.locator('#gentle').click();  // changes the choice, does not start
      assert.strictEqual(await page.locator('#gentle').isChecked(), !ticked, what);
      assert.deepStrictEqual(await pageState(page), { state: 'ready', audio: 'none' }, what);
    }
    await page.locator('#title').click();
    await page.waitForFunction(() => window.glowtessera.state === 'playing');
    assert.strictEqual(await page.evaluate(() => window.glowtessera.gentle), ticked !== clicked, what);
    await page.close();
  }
});

test('on a touch screen the start screen says to tap, and a tap starts', async () => {
  const { page, cdp } = await openPage('site', '', { touch: true });
  assert.strictEqual(await page.locator('#message').innerText(), 'Tap to start');
  assert.deepStrictEqual(await pageState(page), { state: 'ready', audio: 'none' });
  await tap(page, cdp, '#choice');  // the gentle box takes a tap, which does not start
  assert.ok(await page.locator('#gentle').isChecked());
  assert.deepStrictEqual(await pageState(page), { state: 'ready', audio: 'none' });
  await tap(page, cdp, '#title');
  await page.waitForFunction(() => window.glowtessera.state === 'playing');
  await page.waitForTimeout(1000);
  assert.deepStrictEqual(await pageState(page), { state: 'playing', audio: 'running' });
  assert.ok(await page.evaluate(() => window.glowtessera.gentle), 'the tapped box is what plays');
  await page.close();
});

function nativeCaptureHash(args) {
  const run = spawnSync(captureTool, ['--raw', '-', ...args], { maxBuffer: 1 << 26 });
  assert.strictEqual(run.status, 0, String(run.stderr));
  return { size: run.stdout.length, sha256: crypto.createHash('sha256').update(run.stdout).digest('hex') };
}

test('captureRaw gives the bytes of the native capture', async () => {
  const { page } = await openPage('site');
  const cases = [
    { fps: 60, args: [] },  // the whole run
    { fps: 144, bars: [40, 47], args: ['--fps', '144', '--bars', '40:47'] },
    { fps: 7, bars: [129, 129], args: ['--fps', '7', '--bars', '129:129'] },
    { fps: 60, gentle: true, args: ['--gentle'] },  // the whole gentle run
    { fps: 24, bars: [84, 99], gentle: true, args: ['--fps', '24', '--bars', '84:99', '--gentle'] },
  ];
  for (const { fps, bars = [], gentle = false, args } of cases) {
    const inBrowser = await page.evaluate(async ([rate, range, tamed]) => {
      const bytes = await window.glowtessera.captureRaw(rate, range[0], range[1], { gentle: tamed });
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return { size: bytes.length, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
    }, [fps, bars, gentle]);
    assert.deepStrictEqual(inBrowser, nativeCaptureHash(args), `fps ${fps}, bars ${bars.join(':') || 'all'}, gentle ${gentle}`);
  }
  await assert.rejects(page.evaluate(() => window.glowtessera.captureRaw(0)), /fps/);
  await assert.rejects(page.evaluate(() => window.glowtessera.captureRaw(60, 5, 4)), /bars/);
  await assert.rejects(page.evaluate(() => window.glowtessera.captureRaw(60, 130, 140)), /after the demo's last bar, 129/);
  await page.close();
});

test('a soundtrack that is missing or undecodable shows a message', async () => {
  const cases = [
    { site: 'missing', message: /could not be loaded.*HTTP 404/ },
    { site: 'broken', message: /could not be decoded/ },
  ];
  for (const { site, message } of cases) {
    const { page } = await openPage(site);
    assert.strictEqual((await pageState(page)).state, 'error', site);
    assert.ok(await page.locator('#message').isVisible(), site);
    assert.match(await page.locator('#message').innerText(), message);
    await page.keyboard.press('Space');  // nothing to start
    assert.deepStrictEqual(await pageState(page), { state: 'error', audio: 'none' }, site);
    await page.close();
  }
});

// Before the page's scripts: everything that reaches the audio destination
// also goes through a recorder (`window.recorded`: context frame and left
// channel of each render quantum), every core frame the page runs is logged
// with the last quantum recorded by then (`window.framesSeen`), and the
// pieces of soundtrack handed to the player are counted (`window.piecesSent`).
function instrumentPage() {
  window.recorded = [];
  window.framesSeen = [];
  window.piecesSent = 0;
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (message, ...rest) {
    if (message && message.piece) ++window.piecesSent;
    return post.call(this, message, ...rest);
  };
  const recorderSource = `registerProcessor('recorder', class extends AudioWorkletProcessor {
    process(inputs, outputs) {
      const input = inputs[0];
      for (let c = 0; c < input.length; ++c) outputs[0][c].set(input[c]);
      if (input.length) this.port.postMessage({ frame: currentFrame, left: input[0].slice() });
      return true;
    }
  });`;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (!(target instanceof AudioDestinationNode)) return connect.call(this, target, ...rest);
    const context = target.context;
    if (!context.recorderTap) {
      context.recorderTap = new GainNode(context);
      window.recordedContext = context;
      const url = URL.createObjectURL(new Blob([recorderSource], { type: 'text/javascript' }));
      context.audioWorklet.addModule(url).then(() => {
        const recorder = new AudioWorkletNode(context, 'recorder', { outputChannelCount: [2] });
        recorder.port.onmessage = (event) => window.recorded.push(event.data);
        connect.call(context.recorderTap, recorder);
        connect.call(recorder, target);
      });
    }
    return connect.call(this, context.recorderTap, ...rest);
  };
  // The page's one onFrame: a test that logs frames of its own sets
  // window.alsoOnFrame, since a second watcher racing this one for onFrame
  // could be overwritten by it.
  const watch = () => {
    if (!window.glowtessera) return setTimeout(watch, 1);
    window.glowtessera.onFrame = (frame) => {
      window.framesSeen.push({ ...frame, heard: window.recorded.at(-1) });
      window.alsoOnFrame?.(frame);
    };
  };
  document.addEventListener('DOMContentLoaded', watch);
}

// A new page, instrumented, playing from a key as soon as it takes one.
async function playInstrumented() {
  const page = await browser.newPage();
  await page.addInitScript(instrumentPage);
  await page.goto(`${baseUrl}/site/`);
  await page.waitForFunction(() => window.glowtessera?.state === 'ready', null, { timeout: 60000 });
  await page.keyboard.press('Space');
  return page;
}

test('the music plays the soundtrack sample for sample across its pieces, and the frames follow it', async () => {
  const page = await playInstrumented();
  await page.waitForTimeout(12000);  // past the joins at the 2nd and 10th second
  const result = await page.evaluate(async () => {
    const rate = 44100;
    const response = await fetch('/whole.mp3');
    const whole = (await new OfflineAudioContext(2, 1, rate).decodeAudioData(await response.arrayBuffer())).getChannelData(0);
    const pieces = (await (await fetch('soundtrack/pieces.json')).json()).pieces;
    // Some browsers decode a piece a least step away from the whole file.
    const close = (value, at) => Math.abs(value - whole[at]) < 1e-4;
    // The music opens in near silence, where a quantum fits many places within
    // a least step: the recording is lined up on the first loud one.
    const blocks = window.recorded.slice(window.recorded.findIndex(({ left }) => left.some((value) => Math.abs(value) > 0.01)));
    const fits = (left, at) => left.every((value, i) => close(value, at + i));
    let firstAt = 0;
    while (firstAt < 10 * rate && !fits(blocks[0].left, firstAt)) ++firstAt;
    // From there on, what was heard is the soundtrack sample after sample. The
    // player waits for a piece that has not arrived only by ending a quantum
    // at the piece's start, so such a quantum is silence from there.
    let at = firstAt;
    let worst = 0;
    for (const block of blocks) {
      const waitedFor = pieces.find(({ start }) => start >= at && start < at + block.left.length &&
        block.left.subarray(start - at).every((value) => value === 0));
      const heard = waitedFor ? waitedFor.start - at : block.left.length;
      for (let i = 0; i < heard; ++i) worst = Math.max(worst, Math.abs(block.left[i] - whole[at + i]));
      at += heard;
      block.reached = at;
    }
    // Each frame against the last sound the page had heard of by then.
    const drift = window.framesSeen
      .filter(({ heard }) => heard && heard.reached)
      .map(({ samples, heard }) => Math.abs(samples - heard.reached));
    return {
      firstAt,
      joinsHeard: at > pieces[2].start + rate,
      worst,
      drift: drift.sort((a, b) => a - b)[drift.length >> 1],
      frames: drift.length,
    };
  });
  await page.close();
  assert.ok(result.firstAt < 10 * 44100, 'the music is the soundtrack');
  assert.ok(result.joinsHeard, 'the recording goes past the joins of the first pieces');
  assert.ok(result.worst < 1e-4, `largest difference from the whole soundtrack: ${result.worst}`);
  assert.ok(result.frames > 100, `${result.frames} frames`);
  // A loaded machine may deliver the recorder's news of a quantum late now
  // and then; the frames as a whole stay within one animation frame.
  assert.ok(result.drift <= 44100 / 60, `frames are typically ${result.drift} samples from the sound`);
});

test('after a stall the picture runs at once every key that passed while the music went on; a second visit plays offline', async () => {
  const page = await playInstrumented();
  // The first 18 s of music with the player, the worm's keys every half beat.
  await page.waitForFunction(() => window.piecesSent >= 3 && window.framesSeen.length > 0, null, { timeout: 60000 });
  // The main thread held for three seconds: no animation frames, as in a
  // hidden tab; the music plays on in its worklet.
  const stalledFrom = await page.evaluate(() => {
    const from = window.framesSeen.length;
    const end = performance.now() + 3000;
    while (performance.now() < end);
    return from;
  });
  await page.waitForTimeout(500);
  const frames = await page.evaluate(() => window.framesSeen.map(({ samples, key }) => ({ samples, key })));
  await page.evaluate(() => navigator.serviceWorker.ready);  // every piece is in
  await page.close();
  // The first frame that sees the position the music reached meanwhile.
  const after = frames.findIndex(({ samples }, i) => i >= stalledFrom && samples - frames[i - 1].samples > 2.5 * 44100);
  assert.ok(after > 0, 'the music went on');
  const keys = frames.map(({ key }) => key);
  assert.ok(keys.every((key, i) => i === 0 || key === keys[i - 1] || key === keys[i - 1] + 1), 'no key skipped');
  const stepped = frames.slice(after).filter(({ samples }) => samples === frames[after].samples).map(({ key }) => key);
  assert.ok(stepped.at(-1) - keys[after - 1] >= 2, `keys ${keys[after - 1]} to ${stepped.at(-1)} at once`);
  const next = frames.find(({ samples }, i) => i > after && samples !== frames[after].samples);
  assert.ok(next.key - stepped.at(-1) <= 1, 'caught up to the key that is due');

  const manifest = await (await fetch(`${baseUrl}/site/manifest.webmanifest`)).json();
  assert.strictEqual(manifest.theme_color, '#000000');
  await browser.setOffline(true);
  try {
    const { page: offline } = await openPage('site', '?loop');
    assert.deepStrictEqual(await pageState(offline), { state: 'ready', audio: 'none' });
    await offline.keyboard.press('Space');
    await offline.waitForTimeout(1500);
    assert.deepStrictEqual(await pageState(offline), { state: 'playing', audio: 'running' });
    // The app's icons, as an installed app would show them.
    const icons = await offline.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      return Promise.all(manifest.icons.map(async ({ src }) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        return [src, image.naturalWidth >= 128];
      }));
    });
    assert.deepStrictEqual(icons, [['icon.png', true], ['icon.svg', true]]);
    await offline.close();
  } finally {
    await browser.setOffline(false);
  }
});

test('a new build replaces the cache of the one before, and only that', async () => {
  const page = await browser.newPage();
  await page.goto(`${baseUrl}/next/`);
  await page.waitForFunction(() => window.glowtessera?.state === 'ready', null, { timeout: 60000 });
  await page.keyboard.press('Space');
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cachesOf = (scope) => page.evaluate(async (prefix) => (await caches.keys()).filter((name) => name.startsWith(prefix)),
    `glowtessera ${baseUrl}/${scope}/ `);
  const worker = path.join(work, 'next', 'service_worker.js');
  const version = /const version = '(\w+)'/.exec(fs.readFileSync(worker, 'utf8'))[1];
  await page.waitForFunction(async (name) => (await caches.keys()).includes(name), `glowtessera ${baseUrl}/next/ ${version}`);
  const otherCopy = await cachesOf('site');

  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(version, 'rebuilt'));
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(async (prefix) => {
    const names = (await caches.keys()).filter((name) => name.startsWith(prefix));
    return names.length === 1 && names[0].endsWith(' rebuilt');
  }, `glowtessera ${baseUrl}/next/ `, { timeout: 60000 });
  assert.deepStrictEqual(await cachesOf('site'), otherCopy, 'the other copy keeps its cache');
  await page.close();
});

// ----- playing together -----

const showEpochMs = Date.UTC(2026, 0, 1);  // the fixed epoch, 2026-01-01T00:00:00Z
const passSamples = 10584576;
const samplesPerFrame = 735;  // at 60 fps
const framesPerPass = Math.ceil(passSamples / samplesPerFrame);

// Before the page's scripts: Date.now() runs `rate` times as fast as the
// system's clock and steps by `step` ms `stepAfter` ms in;
// `window.testWallAt(performanceTime)` says what it reads at a moment.
// It is a function of performance.now(), so that the test knows it to the
// microsecond.
function skewWallClock({ rate, stepAfter, step }) {
  let lead = -Infinity;  // the system's clock less performance.now(), the largest of many readings
  for (const end = performance.now() + 20; performance.now() < end;) lead = Math.max(lead, Date.now() - performance.now());
  const from = lead + performance.now();
  window.testStepAt = from + stepAfter * rate + step;
  window.testWallAt = (performanceTime) => {
    const system = lead + performanceTime;
    return from + (system - from) * rate + (system - from > stepAfter ? step : 0);
  };
  Date.now = () => Math.floor(window.testWallAt(performance.now()));
}

// A page with the address's query, instrumented (its music recorded), its
// every together frame logged with the Date.now() of the moment it ran
// (`window.togetherFrames`) and the audio context's output timestamp then
// (`window.outputStamps`), started; its wall clock skewed when asked.
async function playTogether(query, skew) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  if (skew) await page.addInitScript(skewWallClock, skew);
  await page.addInitScript(instrumentPage);
  await page.addInitScript(() => {
    window.togetherFrames = [];
    window.outputStamps = [];
    window.alsoOnFrame = ({ position }) => {
      window.togetherFrames.push({ position, at: Date.now() });
      const { contextTime, performanceTime } = window.glowtessera.audioContext.getOutputTimestamp();
      if (performanceTime) window.outputStamps.push({ contextTime, performanceTime });
    };
  });
  await page.goto(`${baseUrl}/site/${query}`);
  await page.waitForFunction(() => window.glowtessera?.state !== undefined && window.glowtessera.state !== 'loading', null,
    { timeout: 60000 });
  if (await page.evaluate(() => window.glowtessera.state) === 'ready') await page.keyboard.press('Space');
  return { page, consoleLines };
}

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

// The frames of the capture with these RGB bytes within a few frames of
// `near`: the first and last index (a still picture has several), or
// undefined when none has them.
function captureFramesOf(capture, rgb, near) {
  const count = capture.length / 1024;
  const matches = [];
  for (let n = Math.max(0, near - 3); n <= near + 3; ++n) {
    const at = Math.min(n, count - 1) * 1024;
    let same = true;
    for (let i = 0; i < 256 && same; ++i)
      same = rgb[3 * i] === capture[at + 4 * i + 2] && rgb[3 * i + 1] === capture[at + 4 * i + 1] &&
        rgb[3 * i + 2] === capture[at + 4 * i];
    if (same) matches.push(n);
  }
  return matches.length ? [matches[0], matches.at(-1)] : undefined;
}

// The sample frame of its pass where the show stands at a Date.now() instant.
const showSampleAt = (ms) => Math.floor(((ms - showEpochMs) * 44.1) % passSamples);

const wrappedFrames = (a, b) => ((((a - b) % framesPerPass) + framesPerPass * 1.5) % framesPerPass) - framesPerPass / 2;

test('?together shows the frame a native together player sends at the same moment, within one frame', async () => {
  const receiverLog = path.join(work, 'ddp.log');
  const port = 40000 + (process.pid % 20000);
  const seconds = 9;
  const receiver = spawn('python3', [path.join(__dirname, '..', 'e2e', 'together_receivers.py'), 'listen', String(seconds),
    String(port)], { stdio: ['ignore', fs.openSync(receiverLog, 'w'), 'inherit'] });
  const received = new Promise((resolve) => receiver.on('exit', resolve));
  await new Promise((resolve) => setTimeout(resolve, 300));
  const native = spawn(nativePlayer, ['--together', '--no-window', '--silent', '--fps', '60', '--panel',
    `ddp://127.0.0.1:${port}`], { stdio: 'ignore' });
  const { page } = await playTogether('?together');
  await page.waitForTimeout(6000);
  // The first frame is the one the page joined at: its position is where the
  // clock stood before the replay of the pass up to it.
  const pageFrames = await page.evaluate(() => window.togetherFrames.filter(({ position }) => position >= 0).slice(1));
  const music = await musicAgainstWallClock(page);
  await page.close();
  await received;
  native.kill();
  const capture = spawnSync(captureTool, ['--raw', '-'], { maxBuffer: 1 << 26 }).stdout;

  // The native player's frames, named by their bytes: the capture's frame
  // near the one due when each arrived.
  const nativeFrames = [];
  let unknown = 0;
  for (const line of fs.readFileSync(receiverLog, 'utf8').trim().split('\n')) {
    const [, wallNs, hex] = line.split(' ');
    const at = Number(BigInt(wallNs) / 1000n) / 1000;
    const due = Math.floor(showSampleAt(at) / samplesPerFrame);
    const frames = captureFramesOf(capture, Buffer.from(hex, 'hex'), due);
    if (frames === undefined) ++unknown;
    nativeFrames.push({ at, frames });
  }
  assert.strictEqual(unknown, 0, 'every native frame is one of the capture\'s');
  assert.ok(nativeFrames.length > 300, `${nativeFrames.length} native frames`);

  // Each page frame against the native frame last sent by then (against the
  // nearest of the frames it may be, in a still picture).
  const apart = [];
  let still = 0;
  const late = [];
  let next = 0;
  for (const { position, at } of pageFrames) {
    while (next < nativeFrames.length && nativeFrames[next].at <= at) ++next;
    const shown = nativeFrames[next - 1];
    late.push((((showSampleAt(at) - position) % passSamples + passSamples * 1.5) % passSamples - passSamples / 2) / 44.1);
    if (next === 0 || next === nativeFrames.length) continue;
    const [first, last] = shown.frames;
    const index = Math.floor(position / samplesPerFrame);
    if (first !== last) ++still;
    apart.push(Math.max(0, wrappedFrames(first, index), wrappedFrames(index, last)));
  }
  console.log(`together: ${pageFrames.length} page frames beside ${nativeFrames.length} native frames, ` +
    `${apart.length} compared (${still} against a still picture): frames apart ${apart.filter((d) => d === 0).length} x 0, ${apart.filter((d) => d === 1).length} x 1, ` +
    `largest ${Math.max(...apart)}; the page's position behind Date.now(): median ${percentile(late, 0.5).toFixed(2)} ms, ` +
    `99th percentile ${percentile(late, 0.99).toFixed(2)} ms`);
  assert.ok(apart.length > 200, `${apart.length} frames compared`);
  assert.ok(Math.max(...apart) <= 1, 'the same frame index within one frame');
  console.log(`together: music ahead of the wall clock over ${music.blocks} quanta heard: median ${music.median} ms, ` +
    `95th percentile ${music.p95} ms apart, worst ${music.worst} ms; ${music.unmatched} quanta not the soundtrack within 50 ms ` +
    `of it; the player's seeks ${music.seeks}, its mean error ${music.drift} sample frames`);
  assert.ok(music.blocks > 200, `${music.blocks} quanta of music heard`);
  assert.strictEqual(music.unmatched, 0, 'every quantum heard is the soundtrack near the wall clock\'s position');
  assert.ok(Math.abs(music.median) < 1 && music.p95 < 2, 'the music within 1 ms (median) and 2 ms (95th percentile)');
});

// Where each recorded quantum of music is in the soundtrack, against where
// the wall clock stood as it was heard (the context's output timestamps
// around it, whose median offset takes out their jitter but follows the
// shift of an underrun, and Date.now() read here, apart from the page's own
// reckoning): the music's
// lead in ms, over the quanta heard from the wall-clock instant `since` on
// that are not near silence.
function musicAgainstWallClock(page, since = 0) {
  return page.evaluate(async ({ epoch, samples, since }) => {
    const rate = 44100;
    const whole = (await new OfflineAudioContext(2, 1, rate).decodeAudioData(await (await fetch('/whole.mp3')).arrayBuffer()))
      .getChannelData(0);
    let lead = -Infinity;  // Date.now() - performance.now(), the largest of many readings
    for (const end = performance.now() + 50; performance.now() < end;) lead = Math.max(lead, Date.now() - performance.now());
    const stamps = window.outputStamps;
    const offsets = stamps.map(({ contextTime, performanceTime }) => performanceTime - contextTime * 1000);
    let stamp = 0;
    const wallAt = window.testWallAt ?? ((performanceTime) => lead + performanceTime);
    const close = (value, at) => Math.abs(value - whole[at]) < 1e-4;
    const aheadMs = [];
    let unmatched = 0;
    for (const { frame, left } of window.recorded) {
      while (stamp + 1 < stamps.length && stamps[stamp + 1].contextTime <= frame / rate) ++stamp;
      const around = offsets.slice(Math.max(0, stamp - 15), stamp + 16).sort((a, b) => a - b);
      const wall = wallAt(around[around.length >> 1] + (frame / rate) * 1000);
      if (wall < since || !left.some((value) => Math.abs(value) > 0.01)) continue;
      const due = Math.floor(((wall - epoch) * 44.1) % samples);
      let ahead = null;
      for (let k = 0; k <= rate / 20 && ahead === null; ++k)
        for (const offset of k ? [k, -k] : [0])
          if (close(left[0], due + offset) && left.every((value, i) => close(value, due + offset + i))) {
            ahead = offset;
            break;
          }
      if (ahead === null) ++unmatched;
      else aheadMs.push(ahead / 44.1);
    }
    aheadMs.sort((a, b) => a - b);
    const apartMs = aheadMs.map(Math.abs).sort((a, b) => a - b);
    const round = (ms) => Math.round(ms * 100) / 100;
    const { seeks, drift, nudges } = window.glowtessera.music;
    return {
      blocks: aheadMs.length,
      unmatched,
      median: round(aheadMs[aheadMs.length >> 1]),
      p95: round(apartMs[Math.floor(apartMs.length * 0.95)]),
      worst: round(apartMs.at(-1)),
      seeks,
      nudges,
      drift: round(drift),
    };
  }, { epoch: showEpochMs, samples: passSamples, since });
}

test('?start=TIME: black and one line before it, then the show from its start; a time past joins in progress; a bad one is named', async () => {
  // Far enough ahead that a page slow to load on a busy machine still waits.
  const soon = Date.now() + 5000;
  const soonText = new Date(soon).toISOString().replace(/\.(\d+)Z$/, (_, ms) => (Number(ms) ? `.${ms}Z` : 'Z'));
  const { page: waiting, consoleLines } = await playTogether(`?start=${soonText}`);
  await waiting.waitForTimeout(1500);
  const before = await waiting.evaluate((start) => window.togetherFrames.filter(({ at }) => at < start - 50)
    .map(({ position }) => position), soon);
  assert.ok(before.length > 30 && before.every((position) => position === -1), `no show before the start: ${before}`);
  if (Date.now() < soon - 50) {
    assert.ok((await gridOnScreen(waiting)).every((colour) => colour === 0), 'a black screen before the start');
  }
  await waiting.waitForFunction((at) => Date.now() > at + 1000, soon, { timeout: 15000 });
  const frames = await waiting.evaluate(() => window.togetherFrames.filter(({ position }) => position >= 0));
  await waiting.close();
  // The line gives the fraction without its trailing zeros.
  const line = `Waiting for the show to start at ${soonText.replace(/\.(\d*?)0+Z$/, (_, digits) => (digits ? `.${digits}Z` : 'Z'))}`;
  assert.strictEqual(consoleLines.filter((text) => text.startsWith('Waiting')).join('\n'), line, 'one line while it waits');
  // At the first animation frame past the start: within a few hundredths on a loaded machine.
  assert.ok(consoleLines.some((text) => /^Joined the show at 0:00\.\d\d of its pass$/.test(text)), consoleLines.join('\n'));
  const behind = frames.slice(1).map(({ position, at }) => (at - soon) * 44.1 - position);
  assert.ok(behind.length > 30 && behind.every((samples) => Math.abs(samples) <= samplesPerFrame), 'the show from its start');

  const past = Date.now() - 30250;
  const { page: joining, consoleLines: joinLines } = await playTogether(`?start=${past / 1000}`);
  await joining.waitForTimeout(1500);
  const joined = await joining.evaluate(() => window.togetherFrames.filter(({ position }) => position >= 0));
  await joining.close();
  assert.ok(joinLines.some((text) => /^Joined the show at 0:3\d\.\d\d of its pass$/.test(text)), joinLines.join('\n'));
  const off = joined.slice(1).map(({ position, at }) => (at - past) * 44.1 - position);
  assert.ok(off.length > 30 && off.every((samples) => Math.abs(samples) <= samplesPerFrame), 'joined 30 s in');

  for (const bad of ['2026-13-01T00:00:00Z', 'tomorrow', '2200-01-01T00:00:00Z', '']) {
    const { page } = await openPage('site', `?start=${bad}`);
    assert.strictEqual((await pageState(page)).state, 'error', bad);
    assert.strictEqual(await page.locator('#message').innerText(),
      `The start time "${bad}" in ?start= is not one: expected a time from 1970 to 2199 as 2026-12-24T18:00:00Z ` +
      '(ISO 8601, Z or +hh:mm) or Unix seconds.', bad);
    await page.close();
  }
});

test('a wall clock 500 ppm fast, then stepped by 1.5 s: one seek, the picture and the music follow it', async () => {
  const { page, consoleLines } = await playTogether('?together', { rate: 1.0005, stepAfter: 4000, step: 1500 });
  await page.waitForFunction(() => window.glowtessera.music);
  const joinedAt = await page.evaluate(() => window.glowtessera.audioContext.currentTime);
  await page.waitForFunction(() => Date.now() > window.testStepAt + 6000, null, { timeout: 20000 });
  const played = await page.evaluate((from) => window.glowtessera.audioContext.currentTime - from, joinedAt);
  const stepAt = await page.evaluate(() => window.testStepAt);
  // A second for the page to see the step, on a loaded machine.
  const music = await musicAgainstWallClock(page, stepAt + 1000);
  const frames = await page.evaluate((from) => window.togetherFrames.filter(({ at }) => at > from), stepAt);
  const { state, framesRun } = await page.evaluate(() => ({ state: window.glowtessera.state, framesRun: window.togetherFrames.length }));
  await page.close();
  const steps = consoleLines.filter((text) => text.startsWith('The wall clock stepped'));
  assert.strictEqual(steps.length, 1, consoleLines.join('\n'));
  assert.match(steps[0], /^The wall clock stepped by \+1\.(49\d|50\d) s: the show seeks to where it now stands$/);
  // The first frame after the step is the seek's, where the clock stood
  // before the replay of the pass up to it.
  const behind = frames.slice(1).map(({ position, at }) => showSampleAt(at) - position);
  assert.ok(behind.length > 200 && behind.every((samples) => Math.abs(samples) <= samplesPerFrame),
    `the picture follows (${state}, ${framesRun} frames in all): ${behind.length} frames, sample frames behind ${behind.filter((samples) => Math.abs(samples) > samplesPerFrame)}`);
  console.log(`skewed and stepped: music ahead of the wall clock over ${music.blocks} quanta heard: median ${music.median} ms, ` +
    `95th percentile ${music.p95} ms apart, worst ${music.worst} ms; the player's seeks ${music.seeks}, its mean error ` +
    `${music.drift} sample frames, ${music.nudges} sample frames skipped over ${played.toFixed(2)} s`);
  // The join and the step; one more where the loaded machine lets the audio
  // output underrun by some milliseconds. The slew is taken up sample frame
  // by sample frame: about 500 ppm of what played, give or take the audio
  // output's own drift.
  assert.ok(music.seeks === 2 || music.seeks === 3, `${music.seeks} seeks`);
  assert.ok(music.nudges > 0.5 * 0.0005 * 44100 * played, `${music.nudges} skipped`);
  assert.strictEqual(music.unmatched, 0, 'every quantum heard is the soundtrack near the wall clock\'s position');
  assert.ok(music.blocks > 1000 && Math.abs(music.median) < 1 && music.p95 < 2,
    'the music within 1 ms (median) and 2 ms (95th percentile)');
});
