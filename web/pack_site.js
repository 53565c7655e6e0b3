// glowtessera web: packs the built page for any static file server.
//
//   node pack_site.js SITE_DIR SOUNDTRACK.mp3 SERVICE_WORKER.js FILE_TO_GZIP...
//
// The WebAssembly (with the picture table in it) and the scripts are gzipped,
// for the page to inflate itself: a server need not compress anything. The
// soundtrack is cut at MPEG frame boundaries into pieces the page decodes
// while it plays; each piece starts with a few frames of the one before, so
// the decoder has its bit reservoir and overlap ready when the kept samples
// begin, and the pieces join sample for sample. The icon gets a scalable
// form; last, the service worker gets the version of this build and the list
// of files to keep offline.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const leadInFrames = 8;     // frames decoded only to prime the decoder
const firstPieceSeconds = 2; // small, so the music can start at once
const pieceSeconds = 8;

// The MPEG audio frames of an MP3: offset, length and sample frames each.
function mpegFrames(bytes) {
  const bitrates = {
    1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
  };
  const rates = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] };
  let at = 0;
  if (bytes.toString('latin1', 0, 3) === 'ID3')
    at = 10 + ((bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9]);
  const frames = [];
  while (at + 4 <= bytes.length) {
    const version = (bytes[at + 1] >> 3) & 3;
    const layer = (bytes[at + 1] >> 1) & 3;
    const bitrate = (bitrates[version === 3 ? 1 : 2] || [])[bytes[at + 2] >> 4];
    const rate = (rates[version] || [])[(bytes[at + 2] >> 2) & 3];
    if (bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0 || layer !== 1 || !bitrate || !rate)
      throw new Error(`pack_site: no MPEG layer III frame at byte ${at}`);
    const mpeg1 = version === 3;
    const length = Math.floor(((mpeg1 ? 144 : 72) * bitrate * 1000) / rate) + ((bytes[at + 2] >> 1) & 1);
    frames.push({ at, length: Math.min(length, bytes.length - at), samples: mpeg1 ? 1152 : 576, rate });
    at += length;
  }
  return frames;
}

// Cuts the soundtrack into soundtrack/NNN.mp3 and describes them in
// soundtrack/pieces.json: where each piece's kept samples start, how many
// it keeps, and how many it decodes first only to prime the decoder.
function cutSoundtrack(siteDir, soundtrackPath) {
  const bytes = fs.readFileSync(soundtrackPath);
  const frames = mpegFrames(bytes);
  const dir = path.join(siteDir, 'soundtrack');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  const pieces = [];
  let sample = 0;
  for (let first = 0; first < frames.length;) {
    const seconds = pieces.length === 0 ? firstPieceSeconds : pieceSeconds;
    const count = Math.min(Math.round((seconds * frames[0].rate) / frames[0].samples), frames.length - first);
    const lead = Math.min(leadInFrames, first);
    const last = frames[first + count - 1];
    const file = `soundtrack/${String(pieces.length).padStart(3, '0')}.mp3`;
    fs.writeFileSync(path.join(siteDir, file), bytes.subarray(frames[first - lead].at, last.at + last.length));
    const samples = frames.slice(first, first + count).reduce((sum, frame) => sum + frame.samples, 0);
    const skip = frames.slice(first - lead, first).reduce((sum, frame) => sum + frame.samples, 0);
    pieces.push({ file, start: sample, samples, skip });
    sample += samples;
    first += count;
  }
  fs.writeFileSync(path.join(dir, 'pieces.json'), JSON.stringify({ samples: sample, pieces }));
  return pieces.map((piece) => piece.file).concat('soundtrack/pieces.json');
}

// The icon at any size, for the app's manifest: the 128 x 128 picture
// inside an SVG, its 8 x 8 cells kept sharp when scaled.
function scalableIcon(siteDir) {
  const png = fs.readFileSync(path.join(siteDir, 'icon.png')).toString('base64');
  fs.writeFileSync(path.join(siteDir, 'icon.svg'),
    '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 128 128">' +
    `<image width="128" height="128" style="image-rendering:pixelated" href="data:image/png;base64,${png}"/></svg>\n`);
  return 'icon.svg';
}

// FILE gzipped into the site as NAME.gz.
function gzip(siteDir, file) {
  const packed = `${path.basename(file)}.gz`;
  fs.writeFileSync(path.join(siteDir, packed), zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  return packed;
}

function main() {
  const [siteDir, soundtrackPath, workerTemplate, ...plain] = process.argv.slice(2);
  const packed = plain.map((file) => gzip(siteDir, file));
  const shell = ['./', 'index.html', 'manifest.webmanifest', 'icon.png', scalableIcon(siteDir), ...packed];
  const soundtrack = cutSoundtrack(siteDir, soundtrackPath);
  const version = crypto.createHash('sha256');
  for (const file of [...shell.slice(1), ...soundtrack]) version.update(fs.readFileSync(path.join(siteDir, file)));
  const source = fs.readFileSync(workerTemplate, 'utf8')
    .replace('@VERSION@', version.digest('hex').slice(0, 16))
    .replace('@SHELL@', JSON.stringify(shell))
    .replace('@SOUNDTRACK@', JSON.stringify(soundtrack));
  fs.writeFileSync(path.join(siteDir, 'service_worker.js'), source);
}

main();
