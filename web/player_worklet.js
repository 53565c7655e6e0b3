// glowtessera web: plays the soundtrack on the audio thread, sample after
// sample from the decoded pieces the page sends, so pieces join without a
// gap wherever the page's timers are. After each render quantum it tells the
// page where playback has come to: the page's clock.
'use strict';

class SoundtrackPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.total = options.processorOptions.samples;  // sample frames in the soundtrack
    this.pieces = [];    // { start, channels }, in order of start
    this.position = 0;   // the next sample frame to play
    this.wraps = 0;      // runs past the end, from the start again
    this.playing = true;
    this.seeks = 0;      // seeks so far, so the page can tell older reports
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
    if (message.stop) this.playing = false;
    if (message.ask) this.report(true);
  }

  pieceAt(position) {
    return this.pieces.find(({ start, channels }) => start <= position && position < start + channels[0].length);
  }

  // Copies the output's samples from the pieces; where the piece due has not
  // arrived, the rest is silence and the position waits for it.
  process(inputs, outputs) {
    const out = outputs[0];
    const length = out[0].length;
    let done = 0;
    while (this.playing && done < length) {
      const piece = this.pieceAt(this.position);
      if (!piece) break;
      const from = this.position - piece.start;
      const count = Math.min(length - done, piece.channels[0].length - from);
      out.forEach((channel, c) => channel.set(piece.channels[Math.min(c, piece.channels.length - 1)].subarray(from, from + count), done));
      done += count;
      this.position += count;
      if (this.position >= this.total) {
        this.position = 0;
        ++this.wraps;
      }
    }
    this.report();
    return this.playing;
  }

  report(asked = false) {
    this.port.postMessage({ position: this.position, wraps: this.wraps, seeks: this.seeks, asked });
  }
}

registerProcessor('soundtrack-player', SoundtrackPlayer);
