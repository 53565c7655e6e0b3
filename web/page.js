// glowtessera web: the page around the core. It loads the WebAssembly module
// and the first piece of the soundtrack, waits for a click, a tap or a key (browsers
// allow sound only after one), then runs one core frame per animation frame at
// the position the soundtrack's player reports, as the program does at its
// audio callback's. The rest of the soundtrack streams in while it plays.
// Played together (?together, ?start=TIME), the frames and the music follow
// the wall clock instead.
'use strict';

(() => {
  const sampleRate = 44100;  // the script counts 44100 sample frames per second
  const piecesUrl = 'soundtrack/pieces.json';
  const piecesBeforeStart = 2;  // the first seconds of music, fetched before the key
  const query = new URLSearchParams(location.search);
  const loop = query.has('loop');
  const together = query.has('together') || query.has('start');
  const gentleChoice = document.getElementById('gentle');
  gentleChoice.checked = gentleWanted();
  // A touch screen: its main pointer is a finger, so there is no key to press.
  const touchScreen = matchMedia('(pointer: coarse)').matches;

  const canvas = document.getElementById('grid');
  const screen = document.getElementById('screen');
  const progress = document.getElementById('progress');
  const message = document.getElementById('message');

  let state = 'loading';  // loading, ready, playing, ended or error
  let startWanted = false;
  let audio = null;       // AudioContext, made at the start
  let demo = null;        // the module instance the page shows

  // ----- screen -----

  // Gentle mode to begin with: as ?gentle asks (?gentle=false for none),
  // else when the visitor's system asks for reduced motion.
  function gentleWanted() {
    if (query.has('gentle')) return query.get('gentle') !== 'false';
    return matchMedia('(prefers-reduced-motion: reduce)').matches;
  }

  function showMessage(text) {
    message.textContent = text;
  }

  function fail(text) {
    if (state === 'playing') stop();
    state = 'error';
    progress.hidden = true;
    screen.classList.add('error');
    screen.hidden = false;
    showMessage(text);
    console.error(text);
  }

  // The canvas covers the viewport one canvas pixel per device pixel, and
  // the grid is placed in it as the program places it in its window: the
  // largest square of whole-pixel cells, centred, so no edge is smoothed.
  function fitCanvas(entries) {
    const entry = entries[0];
    const ratio = window.devicePixelRatio || 1;
    const device = entry.devicePixelContentBoxSize?.[0];
    canvas.width = device ? device.inlineSize : Math.round(entry.contentRect.width * ratio);
    canvas.height = device ? device.blockSize : Math.round(entry.contentRect.height * ratio);
    draw();
  }

  const cells = document.createElement('canvas');
  cells.width = cells.height = 16;
  const cellImage = new ImageData(16, 16);

  // Paints the core's last frame: one sharp square per word 0xAARRGGBB.
  function draw() {
    if (!demo) return;
    const words = new Uint32Array(demo.HEAPU8.buffer, demo._gt_pixels(), 256);
    const rgba = cellImage.data;
    for (let i = 0; i < 256; ++i) {
      const word = words[i];
      rgba[4 * i] = (word >>> 16) & 0xff;
      rgba[4 * i + 1] = (word >>> 8) & 0xff;
      rgba[4 * i + 2] = word & 0xff;
      rgba[4 * i + 3] = 0xff;
    }
    cells.getContext('2d').putImageData(cellImage, 0, 0);
    const [left, top, cell] = new Int32Array(demo.HEAPU8.buffer, demo._gt_place_grid(canvas.width, canvas.height), 3);
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(cells, left, top, 16 * cell, 16 * cell);
  }

  // The display's refresh rate, from the last animation frames while the
  // page loads and waits: the median interval, or 0 when there were too few.
  const frameTimes = [];
  function countFrames(time) {
    frameTimes.push(time);
    if (frameTimes.length > 121) frameTimes.shift();
    if (state === 'loading' || state === 'ready') requestAnimationFrame(countFrames);
  }
  requestAnimationFrame(countFrames);

  function refreshRate() {
    const intervals = frameTimes.slice(1).map((time, i) => time - frameTimes[i]).sort((a, b) => a - b);
    if (intervals.length < 10) return 0;
    return Math.round(1000 / intervals[intervals.length >> 1]);
  }

  // ----- loading -----

  // What the start waits for, in bytes, for the progress bar.
  const startBytes = { expected: 0, received: 0 };

  function showProgress() {
    if (startBytes.expected) progress.value = startBytes.received / startBytes.expected;
  }

  // A file's response; its bytes count towards the progress bar while the
  // page is loading. `what` names the file in messages.
  async function fetchFile(url, what = url) {
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      throw new Error(`${what} could not be loaded (${url}: ${error.message}).`);
    }
    if (!response.ok) throw new Error(`${what} could not be loaded (${url}: HTTP ${response.status}).`);
    if (state !== 'loading') return response;
    startBytes.expected += Number(response.headers.get('Content-Length')) || 0;
    const counter = new TransformStream({
      transform(chunk, controller) {
        startBytes.received += chunk.length;
        showProgress();
        controller.enqueue(chunk);
      },
    });
    return new Response(response.body.pipeThrough(counter));
  }

  // A file the build gzipped, inflated here.
  async function fetchGzipped(url) {
    const response = await fetchFile(url);
    return new Response(response.body.pipeThrough(new DecompressionStream('gzip')));
  }

  const compiledModule = fetchGzipped('glowtessera.wasm.gz')
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));

  const moduleScript = fetchGzipped('glowtessera.js.gz')
    .then((response) => response.text())
    .then((source) => new Function(`${source}\nreturn createGlowtessera;`)());

  // A fresh instance of the core: its state starts as in a new process.
  async function newInstance(extra = {}) {
    const [module, createGlowtessera] = await Promise.all([compiledModule, moduleScript]);
    return createGlowtessera({
      ...extra,
      print: (text) => console.log(text),
      printErr: (text) => console.log(text),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
    });
  }

  // ----- the soundtrack, in pieces -----

  // The build cut the soundtrack at MPEG frames into pieces that each begin
  // with a few frames of the one before (`skip` samples, decoded only to
  // prime the decoder); the kept samples of piece i are the soundtrack's
  // samples from `start` on, so the pieces join sample for sample.
  let soundtrack = null;  // { samples, pieces: [{ file, start, samples, skip }] }
  const decoded = [];     // AudioBuffer of each piece's kept samples, until the player has it
  let piecesWanted = piecesBeforeStart;
  let wakeFetcher = null;

  // Decoded apart from the context that plays it, which exists only once
  // the demo starts: nothing can sound before.
  async function decodePiece(piece) {
    const bytes = await (await fetchFile(piece.file, 'The soundtrack')).arrayBuffer();
    let buffer = null;
    try {
      buffer = await new OfflineAudioContext(2, 1, sampleRate).decodeAudioData(bytes);
    } catch (error) {
      // reported below
    }
    if (!buffer || buffer.length < piece.skip + piece.samples)
      throw new Error(`The soundtrack could not be decoded (${piece.file} is not audio this browser can play).`);
    const kept = new AudioBuffer({ length: piece.samples, numberOfChannels: buffer.numberOfChannels, sampleRate });
    for (let channel = 0; channel < buffer.numberOfChannels; ++channel)
      kept.copyToChannel(buffer.getChannelData(channel).subarray(piece.skip, piece.skip + piece.samples), channel);
    return kept;
  }

  // Fetches and decodes the pieces in order: the first few at once, the rest
  // once the demo plays, so the start does not wait for them. Playing
  // together, the piece where the show stands comes next, then those after.
  const fetched = [];
  let streamFrom = 0;

  function nextPiece() {
    const count = soundtrack.pieces.length;
    for (let k = 0; k < count; ++k) if (!fetched[(streamFrom + k) % count]) return (streamFrom + k) % count;
  }

  async function streamSoundtrack() {
    for (let count = 0; count < soundtrack.pieces.length; ++count) {
      while (count >= piecesWanted) await new Promise((resolve) => { wakeFetcher = resolve; });
      const i = nextPiece();
      fetched[i] = true;
      decoded[i] = await decodePiece(soundtrack.pieces[i]);
      if (count === 0) firstPieceDecoded();
      if (player) sendPiece(i);
    }
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('service_worker.js').catch(() => {});
  }

  function wantAllPieces() {
    piecesWanted = Infinity;
    if (wakeFetcher) wakeFetcher();
  }

  let firstPieceDecoded;
  const firstPiece = new Promise((resolve) => { firstPieceDecoded = resolve; });

  async function loadSoundtrack() {
    soundtrack = await (await fetchFile(piecesUrl, 'The soundtrack')).json();
    const streaming = streamSoundtrack();
    streaming.catch((error) => fail(error.message));
    await Promise.race([firstPiece, streaming]);
  }

  async function load() {
    const [instance] = await Promise.all([
      newInstance({ onSeek: playFrom }).catch((error) => {
        throw new Error(`The demo could not start (${error.message}).`);
      }),
      loadSoundtrack(),
    ]);
    demo = instance;
    if (together && !demo.ccall('gt_play_together', 'number', ['string'], [query.get('start')]))
      throw new Error(`The start time "${query.get('start')}" in ?start= is not one: expected a time from 1970 to ` +
        '2199 as 2026-12-24T18:00:00Z (ISO 8601, Z or +hh:mm) or Unix seconds.');
    state = 'ready';
    progress.hidden = true;
    showMessage(touchScreen ? 'Tap to start' : 'Click or press a key to start');
    if (startWanted) start();
  }

  // ----- playing -----

  // The soundtrack plays in an audio worklet (player_worklet.js) that takes
  // the pieces as they are decoded; after every render quantum it reports
  // how far it has played: the position the frames use.
  let player = null;      // AudioWorkletNode
  let seeks = 0;
  let played = [0, 0];    // samplePos and runs past the end, as last reported

  const playerScript = fetchGzipped('player_worklet.js.gz')
    .then((response) => response.text())
    .then((source) => URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));

  function sendPiece(i) {
    const channels = [];
    for (let c = 0; c < decoded[i].numberOfChannels; ++c) channels.push(decoded[i].getChannelData(c).slice());
    player.port.postMessage({ piece: { start: soundtrack.pieces[i].start, channels } }, channels.map((data) => data.buffer));
    decoded[i] = null;  // the worklet keeps it
  }

  async function startPlayer() {
    await audio.audioWorklet.addModule(await playerScript);
    player = new AudioWorkletNode(audio, 'soundtrack-player', {
      numberOfInputs: 0,
      outputChannelCount: [2],
      processorOptions: { samples: soundtrack.samples, together },
    });
    player.port.onmessage = ({ data }) => {
      if (data.seeks === seeks) played = [data.position, data.wraps];
      if (data.asked) asking = false;
      musicReport = data;
    };
    decoded.forEach((piece, i) => piece && sendPiece(i));
    player.connect(audio.destination);
  }

  // Plays the soundtrack from a sample frame on (from the start when that is
  // at or past its end); it repeats at its end as the program's does.
  function playFrom(samples) {
    if (together) {
      musicAnchor = { samples, wall: frameWall };
      streamFrom = soundtrack.pieces.findLastIndex(({ start }) => start <= samples);
      return;
    }
    const at = samples < soundtrack.samples ? samples : 0;
    player.port.postMessage({ seek: at });
    ++seeks;
    played = [at, played[1]];
  }

  function start() {
    if (state !== 'ready') {
      startWanted = state === 'loading';
      return;
    }
    state = 'playing';
    screen.hidden = true;
    audio = new AudioContext({ sampleRate });
    audio.resume();
    demo._gt_start(loop ? 1 : 0, refreshRate(), gentleChoice.checked ? 1 : 0);
    wantAllPieces();
    startPlayer().then(() => {
      if (state === 'playing') requestAnimationFrame(frame);
    }, (error) => fail(`The soundtrack could not play (${error.message}).`));
  }

  // One core frame at the playing position. After a stall (a hidden tab
  // gets no animation frames; a busy page has the worklet's reports queued)
  // the page first asks the worklet where it is, then the core runs frame
  // after frame at that position for as long as each one switches to a
  // further key, as the program's loop steps through the keys after a
  // stall, so the picture is current at once.
  const stallMs = 250;
  let lastFrameTime = 0;
  let asking = false;
  let lastSamples = 0;

  function frame(time) {
    if (state !== 'playing') return;
    requestAnimationFrame(frame);
    if (together) return togetherFrame();
    if (lastFrameTime && time - lastFrameTime > stallMs) {
      asking = true;
      player.port.postMessage({ ask: true });
    }
    lastFrameTime = time;
    if (asking) return;
    const [samples, wraps] = played;
    const catchUp = samples - lastSamples > (stallMs / 1000) * sampleRate;
    lastSamples = samples;
    let running;
    let switched;
    do {
      const key = demo._gt_key();
      running = demo._gt_frame(samples, wraps) !== 0;
      switched = demo._gt_key() !== key;
      watcher.onFrame?.({ samples, wraps, key: demo._gt_key(), contextTime: audio.currentTime });
    } while (catchUp && running && switched);
    draw();
    if (!running) stop();
  }

  // ----- playing together -----

  // Date.now() is the system's wall clock, which NTP keeps in step, but in
  // whole milliseconds; performance.now() is smooth but runs free. The wall
  // clock is performance.now() plus their difference, taken as the largest
  // of the last second's readings (each falls short by the fraction of a
  // millisecond Date.now() drops). A difference that jumps by more than
  // 20 ms is the wall clock being stepped: it is taken at once, and the core
  // seeks.
  const wallStepMs = 20;
  const wallReadings = [];

  function wallAt(now) {
    const reading = Date.now() - now;
    if (wallReadings.length && Math.abs(reading - Math.max(...wallReadings)) > wallStepMs) wallReadings.length = 0;
    wallReadings.push(reading);
    if (wallReadings.length > 60) wallReadings.shift();
    return Math.max(...wallReadings) + now;
  }

  let frameWall = 0;        // the wall clock, in ms, for this animation frame
  let musicAnchor = null;   // the sample frame the core sought at a wall-clock instant
  let musicReport = null;   // the player's last report

  // One core frame where the wall clock stands, and the music told where it
  // should be.
  function togetherFrame() {
    const now = performance.now();
    frameWall = wallAt(now);
    const running = demo._gt_together_frame(frameWall, now) !== 0;
    watcher.onFrame?.({ position: demo._gt_together_position(), key: demo._gt_key(), wall: frameWall });
    draw();
    if (!running) return stop();
    keepMusicOnWallClock(now);
  }

  // Tells the player which sample frame the wall clock wants heard at a
  // context frame: the one heard as the context last said (its output
  // timestamp), at that moment's wall-clock instant.
  function keepMusicOnWallClock(now) {
    const heard = audio.getOutputTimestamp();
    if (!musicAnchor || !heard.performanceTime) return;
    const heardWall = frameWall + (heard.performanceTime - now);
    const position = musicAnchor.samples + Math.round(((heardWall - musicAnchor.wall) * sampleRate) / 1000);
    const samples = soundtrack.samples;
    player.port.postMessage({
      follow: { position: ((position % samples) + samples) % samples, frame: Math.round(heard.contextTime * sampleRate) },
    });
  }

  // The end: the sound stops, the last frame stays, full screen ends.
  function stop() {
    state = 'ended';
    if (player) player.port.postMessage({ stop: true });
    audio.suspend();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  function escape() {
    if (state !== 'playing') return;
    demo._gt_escape();
    stop();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // ----- captureRaw -----

  function wholeNumber(value, low, high) {
    return Number.isInteger(value) && value >= low && value <= high;
  }

  // The bytes of `glowtessera-capture --raw - --fps F --bars A:B [--gentle]`
  // (every bar when A and B are left out), rendered in a fresh instance of the core.
  async function captureRaw(fps = 60, firstBar, lastBar, { gentle = false } = {}) {
    if (!wholeNumber(fps, 1, 1000)) throw new RangeError('captureRaw: fps must be a whole number from 1 to 1000');
    const wholeRun = firstBar === undefined && lastBar === undefined;
    if (!wholeRun && !(wholeNumber(firstBar, 0, 2 ** 31 - 1) && wholeNumber(lastBar, firstBar, 2 ** 31 - 1)))
      throw new RangeError('captureRaw: bars must be whole numbers 0 <= firstBar <= lastBar');
    const instance = await newInstance();
    if (!wholeRun && firstBar > instance._gt_last_bar())
      throw new RangeError(`captureRaw: bars ${firstBar}:${lastBar} start after the demo's last bar, ${instance._gt_last_bar()}`);
    const size = instance._gt_capture_raw(fps, wholeRun ? 1 : 0, wholeRun ? 0 : firstBar, wholeRun ? 0 : lastBar,
      gentle ? 1 : 0);
    const pointer = instance._gt_captured_bytes();
    return instance.HEAPU8.slice(pointer, pointer + size);
  }

  // ----- wiring -----

  // What the page shows; onFrame, when set, sees every core frame run.
  const watcher = {
    captureRaw,
    onFrame: null,
    get state() {
      return state;
    },
    get audioContext() {
      return audio;
    },
    // Playing together, the player's seeks, its mean error (sample frames
    // ahead of the wall clock) and the sample frames it skipped less those
    // it repeated, as it last reported.
    get music() {
      return musicReport && { seeks: musicReport.seeks, drift: musicReport.drift, nudges: musicReport.nudges };
    },
    // Whether the core plays gentle mode; false until it starts.
    get gentle() {
      return demo !== null && demo._gt_gentle() !== 0;
    },
  };
  window.glowtessera = watcher;

  const resizes = new ResizeObserver(fitCanvas);
  try {
    resizes.observe(canvas, { box: 'device-pixel-content-box' });
  } catch (error) {
    resizes.observe(canvas);  // browsers that do not report device pixels
  }
  screen.addEventListener('click', (event) => {
    if (!event.target.closest('#choice')) start();  // the gentle box is ticked, not a start
  });
  document.addEventListener('dblclick', toggleFullScreen);
  document.addEventListener('keydown', (event) => {
    if (event.target === gentleChoice) return;
    if (event.key === 'Escape') escape();
    else if (event.key === 'f' || event.key === 'F') toggleFullScreen();
    else start();
  });
  load().catch((error) => fail(error.message));
})();
