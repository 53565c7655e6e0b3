// glowtessera web: the page around the core. It loads the soundtrack and the
// WebAssembly module, waits for a click or a key (browsers allow sound only
// after one), then runs one core frame per animation frame at the audio
// context's playing position, as the program does at its audio callback's.
'use strict';

(() => {
  const sampleRate = 44100;  // the script counts 44100 sample frames per second
  const soundtrackUrl = 'soundtrack.mp3';
  const loop = new URLSearchParams(location.search).has('loop');
  const gentleChoice = document.getElementById('gentle');
  gentleChoice.checked = new URLSearchParams(location.search).has('gentle');

  const canvas = document.getElementById('grid');
  const screen = document.getElementById('screen');
  const progress = document.getElementById('progress');
  const message = document.getElementById('message');

  let state = 'loading';  // loading, ready, playing, ended or error
  let startWanted = false;
  let audio = null;       // AudioContext, made at the start
  let soundtrack = null;  // AudioBuffer
  let source = null;      // the AudioBufferSourceNode playing now
  let startedAt = 0;      // context time at which sample frame 0 played
  let demo = null;        // the module instance the page shows

  // ----- screen -----

  function showMessage(text) {
    message.textContent = text;
  }

  function fail(text) {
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

  // The soundtrack's bytes, with the progress bar following the download.
  async function fetchSoundtrack() {
    let response;
    try {
      response = await fetch(soundtrackUrl);
    } catch (error) {
      throw new Error(`The soundtrack could not be loaded (${soundtrackUrl}: ${error.message}).`);
    }
    if (!response.ok) throw new Error(`The soundtrack could not be loaded (${soundtrackUrl}: HTTP ${response.status}).`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      if (total) progress.value = received / total;
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes.buffer;
  }

  // Decoded apart from the context that plays it, which exists only once
  // the demo starts: nothing can sound before.
  async function decodeSoundtrack(bytes) {
    try {
      const buffer = await new OfflineAudioContext(2, 1, sampleRate).decodeAudioData(bytes);
      if (buffer.length > 0) return buffer;
    } catch (error) {
      // reported below
    }
    throw new Error(`The soundtrack could not be decoded (${soundtrackUrl} is not audio this browser can play).`);
  }

  const compiledModule = fetch('glowtessera.wasm')
    .then((response) => {
      if (!response.ok) throw new Error(`glowtessera.wasm: HTTP ${response.status}`);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes));

  // A fresh instance of the core: its state starts as in a new process.
  async function newInstance(extra = {}) {
    const module = await compiledModule;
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

  async function load() {
    const [bytes, instance] = await Promise.all([
      fetchSoundtrack(),
      newInstance({ onSeek: playFrom }).catch((error) => {
        throw new Error(`The demo could not start (${error.message}).`);
      }),
    ]);
    soundtrack = await decodeSoundtrack(bytes);
    demo = instance;
    state = 'ready';
    progress.hidden = true;
    showMessage('Click or press a key to start');
    if (startWanted) start();
  }

  // ----- playing -----

  function soundtrackSamples() {
    return Math.floor(soundtrack.duration * sampleRate);
  }

  // Plays the soundtrack from a sample frame on (from the start when that is
  // at or past its end); it repeats at its end as the program's does.
  function playFrom(samples) {
    if (source) source.stop();
    const offset = samples < soundtrackSamples() ? samples / sampleRate : 0;
    source = audio.createBufferSource();
    source.buffer = soundtrack;
    source.loop = true;
    source.connect(audio.destination);
    source.start(0, offset);
    startedAt = audio.currentTime - offset;
  }

  // samplePos: where playback is, in sample frames.
  function position() {
    const played = Math.floor((audio.currentTime - startedAt) * sampleRate);
    return (played % soundtrackSamples()) >>> 0;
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
    playFrom(0);
    requestAnimationFrame(frame);
  }

  function frame() {
    if (state !== 'playing') return;
    const running = demo._gt_frame(position());
    draw();
    if (running) requestAnimationFrame(frame);
    else stop();
  }

  // The end: the sound stops and the last frame stays.
  function stop() {
    state = 'ended';
    if (source) source.stop();
    audio.suspend();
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
