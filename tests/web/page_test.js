// The web page in headless Chromium, served by Python's http.server:
// the start screen, playing after a key, Escape, captureRaw against the
// native capture tool, and a soundtrack that is missing or undecodable.
//
//   node page_test.js SITE_DIR NATIVE_CAPTURE_TOOL
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const [siteDir, captureTool] = process.argv.slice(2).map((arg) => path.resolve(arg));
if (!siteDir || !captureTool) {
  console.error('usage: node page_test.js SITE_DIR NATIVE_CAPTURE_TOOL');
  process.exit(2);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'glowtessera-web-'));
let server;
let baseUrl;
let browser;

// Serves three copies of the page: as built, without a soundtrack, and with
// a soundtrack whose pieces are not audio.
function layOutSites() {
  fs.symlinkSync(siteDir, path.join(work, 'site'));
  for (const variant of ['missing', 'broken']) {
    const dir = path.join(work, variant);
    fs.mkdirSync(dir);
    for (const file of fs.readdirSync(siteDir).filter((name) => name !== 'soundtrack'))
      fs.symlinkSync(path.join(siteDir, file), path.join(dir, file));
  }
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

async function openPage(site) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  await page.goto(`${baseUrl}/${site}/`);
  await page.waitForFunction(() => window.glowtessera.state !== 'loading', null, { timeout: 60000 });
  return { page, consoleLines };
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

  await page.keyboard.press('Escape');
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await pageState(page), { state: 'ended', audio: 'suspended' });
  assert.ok(consoleLines.includes('Exiting..'));
  const atEnd = await gridOnScreen(page);
  await page.waitForTimeout(500);
  assert.deepStrictEqual(await gridOnScreen(page), atEnd, 'the last frame stays');
  assert.ok(atEnd.some((colour) => colour !== 0), 'and it is not a black screen');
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
  ];
  for (const { fps, bars = [], args } of cases) {
    const inBrowser = await page.evaluate(async ([rate, range]) => {
      const bytes = await window.glowtessera.captureRaw(rate, ...range);
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return { size: bytes.length, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
    }, [fps, bars]);
    assert.deepStrictEqual(inBrowser, nativeCaptureHash(args), `fps ${fps}, bars ${bars.join(':') || 'all'}`);
  }
  await assert.rejects(page.evaluate(() => window.glowtessera.captureRaw(0)), /fps/);
  await assert.rejects(page.evaluate(() => window.glowtessera.captureRaw(60, 5, 4)), /bars/);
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
