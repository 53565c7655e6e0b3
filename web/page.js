// glowtessera web: the page around the core. It loads the WebAssembly module
// and the first pieces of the soundtrack, waits for a click or a key (browsers
// allow sound only after one), then runs one core frame per animation frame at
// the audio context's playing position, as the program does at its audio
// callback's. The rest of the soundtrack streams in while it plays.
'use strict';

(() => {
  const sampleRate = 44100;  // the script counts 44100 sample frames per second
  const piecesUrl = 'soundtrack/pieces.json';
  const piecesBeforeStart = 2;  // the first seconds of music, fetched before the key
  const scheduleAhead = 0.5;    // seconds: a piece not decoded by then pauses the clock
  const loop = new URLSearchParams(location.search).has('loop');

  const canvas = document.getElementById('grid');
  const screen = document.getElementById('screen');
  const progress = document.getElementById('progress');
  const message = document.getElementById('message');

  let state = 'loading';  // loading, ready, playing, ended or error
  let startWanted = false;
  let audio = null;       // AudioContext, made at the start
  let demo = null;        // the module instance the page shows

  // ----- screen -----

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
  const decoded = [];     // AudioBuffer of each piece's kept samples, once decoded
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
  // once the demo plays, so the start does not wait for them.
  async function streamSoundtrack() {
    for (let i = 0; i < soundtrack.pieces.length; ++i) {
      while (i >= piecesWanted) await new Promise((resolve) => { wakeFetcher = resolve; });
      decoded[i] = await decodePiece(soundtrack.pieces[i]);
      if (i === 0) firstPieceDecoded();
      if (state === 'playing') schedulePieces();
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
    state = 'ready';
    progress.hidden = true;
    showMessage('Click or press a key to start');
    if (startWanted) start();
  }

  // ----- playing -----

  // The context frame at which the soundtrack's sample 0 plays (repeats play
  // it a whole soundtrack later each), and the pieces scheduled since.
  let startFrame = 0;
  let sources = [];
  const scheduled = new Set();
  let waitingForPiece = false;
  let wrapsBefore = 0;  // runs past the end before the last seek

  // Context frames played since sample 0: the sound's own position.
  function framesPlayed() {
    return Math.floor(audio.currentTime * sampleRate) - startFrame;
  }

  // Schedules every decoded piece of this pass and the next that has not
  // yet played, each at its own sample frame so they join without a gap.
  // When the next piece due is not decoded in time, the clock pauses until
  // it is: sound and picture wait together.
  function schedulePieces() {
    if (state !== 'playing') return;
    const now = framesPlayed();
    const pass = Math.floor(Math.max(now, 0) / soundtrack.samples);
    let missingSoon = false;
    for (let repeat = pass; repeat <= pass + 1; ++repeat) {
      soundtrack.pieces.forEach((piece, i) => {
        const at = repeat * soundtrack.samples + piece.start;
        const key = `${repeat}:${i}`;
        if (scheduled.has(key) || at + piece.samples <= now) return;
        if (!decoded[i]) {
          if (at < now + scheduleAhead * sampleRate) missingSoon = true;
          return;
        }
        const source = audio.createBufferSource();
        source.buffer = decoded[i];
        source.connect(audio.destination);
        const from = Math.max(now - at, 0);
        source.start((startFrame + at + from) / sampleRate, from / sampleRate);
        sources.push(source);
        scheduled.add(key);
      });
    }
    if (missingSoon !== waitingForPiece) {
      waitingForPiece = missingSoon;
      if (missingSoon) audio.suspend();
      else audio.resume();
    }
  }

  function stopSources() {
    for (const source of sources) source.stop();
    sources = [];
    scheduled.clear();
  }

  // Plays the soundtrack from a sample frame on (from the start when that is
  // at or past its end); it repeats at its end as the program's does.
  function playFrom(samples) {
    wrapsBefore += position()[1];
    stopSources();
    const offset = samples < soundtrack.samples ? samples : 0;
    startFrame = Math.ceil(audio.currentTime * sampleRate) + 128 - offset;
    schedulePieces();
  }

  // samplePos and how often playback has run past the soundtrack's end.
  function position() {
    const played = Math.max(framesPlayed(), 0);
    return [played % soundtrack.samples, wrapsBefore + Math.floor(played / soundtrack.samples)];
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
    demo._gt_start(loop ? 1 : 0, refreshRate());
    playFrom(0);
    wantAllPieces();
    setInterval(schedulePieces, 250);  // also while hidden, when no animation frames come
    requestAnimationFrame(frame);
  }

  // Set while the page is hidden and gets no animation frames.
  let catchUp = false;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) catchUp = true;
  });

  // One core frame at the playing position. After the page was hidden the
  // core runs frame after frame at that position for as long as each one
  // switches to a further key, as the program's loop steps through the keys
  // after a stall, so the picture is current at once.
  function frame() {
    if (state !== 'playing') return;
    const [samples, wraps] = position();
    let running;
    let switched;
    do {
      const key = demo._gt_key();
      running = demo._gt_frame(samples, wraps) !== 0;
      switched = demo._gt_key() !== key;
    } while (catchUp && running && switched);
    catchUp = false;
    draw();
    if (running) requestAnimationFrame(frame);
    else stop();
  }

  // The end: the sound stops, the last frame stays, full screen ends.
  function stop() {
    state = 'ended';
    stopSources();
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

  // The bytes of `glowtessera-capture --raw - --fps F --bars A:B` (every bar
  // when A and B are left out), rendered in a fresh instance of the core.
  async function captureRaw(fps = 60, firstBar, lastBar) {
    if (!wholeNumber(fps, 1, 1000)) throw new RangeError('captureRaw: fps must be a whole number from 1 to 1000');
    const wholeRun = firstBar === undefined && lastBar === undefined;
    if (!wholeRun && !(wholeNumber(firstBar, 0, 2 ** 31 - 1) && wholeNumber(lastBar, firstBar, 2 ** 31 - 1)))
      throw new RangeError('captureRaw: bars must be whole numbers 0 <= firstBar <= lastBar');
    const instance = await newInstance();
    const size = instance._gt_capture_raw(fps, wholeRun ? 1 : 0, wholeRun ? 0 : firstBar, wholeRun ? 0 : lastBar);
    const pointer = instance._gt_captured_bytes();
    return instance.HEAPU8.slice(pointer, pointer + size);
  }

  // ----- wiring -----

  window.glowtessera = {
    captureRaw,
    get state() {
      return state;
    },
    get audioContext() {
      return audio;
    },
  };

  const resizes = new ResizeObserver(fitCanvas);
  try {
    resizes.observe(canvas, { box: 'device-pixel-content-box' });
  } catch (error) {
    resizes.observe(canvas);  // browsers that do not report device pixels
  }
  screen.addEventListener('click', start);
  document.addEventListener('dblclick', toggleFullScreen);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') escape();
    else if (event.key === 'f' || event.key === 'F') toggleFullScreen();
    else start();
  });
  load().catch((error) => fail(error.message));
})();
