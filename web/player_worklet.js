// glowtessera web: plays the soundtrack on the audio thread, sample after
// sample from the decoded pieces the page sends, so pieces join without a
// gap wherever the page's timers are. After each render quantum it tells the
// page where playback has come to: the page's clock. Playing together, the
// page's clock is the wall clock instead, and the music follows it.
'use strict';

// Playing together: an error beyond seekBound (20 ms), or a mean error
// beyond meanSeekBound (2 ms: an underrun, which a sample frame a quantum
// would take a quarter of a second to make up), is a seek; a mean error
// beyond driftBound (0.25 ms) is taken up a sample frame a quantum.
const seekBound = 882;
const meanSeekBound = 88;
const driftBound = 11;
const driftSmoothing = 1 / 64;  // the mean over about 0.2 s of quanta

function wrapped(samples, total) {
  const within = ((samples % total) + total) % total;
  return within > total / 2 ? within - total : within;
}

class SoundtrackPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.total = options.processorOptions.samples;  // sample frames in the soundtrack
    this.pieces = [];    // { start, channels }, in order of start
    this.position = 0;   // the next sample frame to play
    this.wraps = 0;      // runs past the end, from the start again
    this.playing = true;
    this.seeks = 0;      // seeks so far, so the page can tell older reports
    this.together = options.processorOptions.together;
    this.follow = null;  // playing together: { position, frame }, the sample frame to hear at a context frame
    this.drift = 0;      // playing together: the mean error, in sample frames ahead
    this.followed = false;
    this.nudges = 0;     // playing together: sample frames skipped less those repeated
    this.port.onmessage = ({ data }) => this.receive(data);
  }

  receive(message) {
    if (message.piece) {
      this.pieces.push(message.piece);
      this.pieces.sort((a, b) => a.start - b.start);
    }
    if (message.seek !== undefined) {
      this.position = message.seek;
      ++this.seeks;
    }
    if (message.follow) this.follow = message.follow;
    if (message.stop) this.playing = false;
    if (message.ask) this.report(true);
  }

  pieceAt(position) {
    return this.pieces.find(({ start, channels }) => start <= position && position < start + channels[0].length);
  }

  // Copies the output's samples from the pieces; where the piece due has not
  // arrived, the rest is silence and the position waits for it, unless it
  // follows the wall clock. Playing together, it is silent until the page
  // says where the wall clock stands.
  process(inputs, outputs) {
    const out = outputs[0];
    const length = out[0].length;
    if (this.together && !this.keepInStep()) return this.playing;
    let done = 0;
    while (this.playing && done < length) {
      const piece = this.pieceAt(this.position);
      if (!piece && !this.together) break;
      const from = piece ? this.position - piece.start : 0;
      const count = piece ? Math.min(length - done, piece.channels[0].length - from) : length - done;
      if (piece)
        out.forEach((channel, c) => channel.set(piece.channels[Math.min(c, piece.channels.length - 1)].subarray(from, from + count), done));
      done += count;
      this.advance(count);
    }
    this.report();
    return this.playing;
  }

  advance(count) {
    this.position += count;
    if (this.position >= this.total) {
      this.position -= this.total;
      ++this.wraps;
    }
    if (this.position < 0) this.position += this.total;
  }

  // Before a quantum played together: the position the wall clock asks for
  // at this context frame, by a seek when far from it, else by skipping or
  // repeating one sample frame while the mean error stays beyond a quarter
  // of a millisecond (the page's readings jitter by more than one sample
  // frame). False while the page has not said yet.
  keepInStep() {
    if (!this.follow) return false;
    const wanted = this.follow.position + (currentFrame - this.follow.frame);
    const error = wrapped(this.position - wanted, this.total);
    this.drift += (error - this.drift) * driftSmoothing;
    if (!this.followed || Math.abs(error) > seekBound || Math.abs(this.drift) > meanSeekBound) {
      this.position = wrapped(wanted, this.total);
      this.advance(0);
      this.drift = 0;
      this.followed = true;
      ++this.seeks;
      return true;
    }
    if (Math.abs(this.drift) > driftBound) {
      const step = this.drift > 0 ? -1 : 1;
      this.advance(step);
      this.nudges += step;
    }
    return true;
  }

  report(asked = false) {
    this.port.postMessage({ position: this.position, wraps: this.wraps, seeks: this.seeks, asked, drift: this.drift, nudges: this.nudges });
  }
}

registerProcessor('soundtrack-player', SoundtrackPlayer);
