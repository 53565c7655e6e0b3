// How fast the web page greets and starts, in headless Chromium with the
// browser cache off, over an emulated link and unthrottled. Each load is a
// fresh browser context (no service worker, no cache); a key is pressed as
// soon as the page accepts one. Prints the medians and the goals.
//
//   node web_bench.js SITE_DIR [RUNS]
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));

const siteDir = path.resolve(process.argv[2] || '');
const runs = Number(process.argv[3] || 5);

const links = [
  { name: '10 Mbit/s, 40 ms', conditions: { latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 } },
  { name: 'unthrottled', conditions: { latency: 0, downloadThroughput: -1, uploadThroughput: -1 } },
];

function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    server.on('error', reject);
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
  });
}

// In the page before its own scripts: the time the start screen is first
// painted visible, and the first animation frame after the key at which the
// demo plays with its audio context running.
function watchPage() {
  window.benchTimes = {};
  const seen = () => {
    const screen = document.getElementById('screen');
    const times = window.benchTimes;
    const now = performance.now();
    if (!times.screen && screen && !screen.hidden && screen.textContent.trim()) times.screen = now;
    const demo = window.glowtessera;
    if (!times.ready && demo && demo.state === 'ready') times.ready = now;
    if (times.key && !times.playing && demo && demo.state === 'playing' &&
        demo.audioContext && demo.audioContext.state === 'running' && demo.audioContext.currentTime > 0)
      times.playing = now;
    if (!times.playing) requestAnimationFrame(seen);
  };
  requestAnimationFrame(seen);
  document.addEventListener('keydown', () => { window.benchTimes.key ??= performance.now(); }, true);
}

async function loadOnce(browser, url, link) {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, ...link.conditions });
  let bytes = 0;
  cdp.on('Network.dataReceived', (event) => { bytes += event.encodedDataLength; });
  cdp.on('Network.responseReceived', (event) => { bytes += event.response.encodedDataLength || 0; });
  await page.addInitScript(watchPage);
  await page.goto(url, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.benchTimes.ready, null, { timeout: 120000, polling: 'raf' });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.benchTimes.playing, null, { timeout: 120000, polling: 'raf' });
  const bytesAtFirstFrame = bytes;
  const times = await page.evaluate(() => window.benchTimes);
  await context.close();
  return {
    screen: times.screen,
    ready: times.ready,
    keyToPlay: times.playing - times.key,
    megabytes: bytesAtFirstFrame / 1e6,
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

(async () => {
  const { server, url } = await serve(siteDir);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    for (const link of links) {
      const loads = [];
      for (let i = 0; i < runs; ++i) loads.push(await loadOnce(browser, url, link));
      const column = (key) => median(loads.map((load) => load[key]));
      console.log(`${link.name}, median of ${runs} loads:`);
      console.log(`  start screen shown      ${column('screen').toFixed(0)} ms after navigation`);
      console.log(`  key accepted            ${column('ready').toFixed(0)} ms after navigation`);
      console.log(`  key to music + picture  ${column('keyToPlay').toFixed(0)} ms`);
      console.log(`  transferred by then     ${column('megabytes').toFixed(2)} MB`);
    }
    console.log('goals: start screen 1000 ms on the link, 500 ms unthrottled; key to music and picture 1000 ms; 1.5 MB');
  } finally {
    await browser.close();
    server.kill();
  }
})();
