// glowtessera: the decoded soundtrack as the playback clock.
#include "playback/audio.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// What the decoder thread hands to playback. Made once and never freed, so
// that a decode still running while the process exits never meets freed state.
struct PlaybackData {
  std::unique_ptr<std::uint8_t[]> bytes;  // written only below `ready`, and only by the decoder
  std::size_t capacity = 0;
  std::atomic<std::size_t> ready{0};      // bytes from the start that playback may read
  std::atomic<bool> complete{true};       // no more will come: ready is the soundtrack's length
  std::mutex mutex;                       // for the waits; the callback never takes it
  std::condition_variable progress;
};
PlaybackData& pcm = *new PlaybackData;

std::int64_t offset = 0;
std::uint64_t wraps = 0;  // how often playback ran off the end; seeks leave it
std::int64_t bytesPerFrame = 4;

// The last hand-over, written by whichever thread moves playback (one at a
// time) and read by the frame loop: a sequence count, odd while writing, lets
// the reader take both halves from one hand-over without a lock.
std::atomic<std::uint32_t> handOverSequence{0};
std::atomic<std::uint64_t> handOverFrames{0};
std::atomic<std::int64_t> handOverTicks{0};

// A count of frames across the soundtrack's end, as whole runs through it and
// where in it; all one run while its length is not known yet.
struct Place {
  std::uint64_t wraps;
  std::uint64_t position;
};
Place placeOf(std::uint64_t frames) {
  const std::uint64_t length = soundtrackFrames();
  if (length == 0) return {0, frames};
  return {frames / length, frames % length};
}

std::uint64_t handedFrames() {
  return wraps * soundtrackFrames() + static_cast<std::uint64_t>(offset / bytesPerFrame);
}

void recordHandOver() {
  const std::uint64_t frames = handedFrames();
  const std::int64_t ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::uint32_t sequence = handOverSequence.load(std::memory_order_relaxed);
  handOverSequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  handOverFrames.store(frames, std::memory_order_relaxed);
  handOverTicks.store(ticks, std::memory_order_relaxed);
  handOverSequence.store(sequence + 2, std::memory_order_release);
}

void publish(std::size_t ready, bool complete) {
  {
    std::lock_guard<std::mutex> lock(pcm.mutex);
    pcm.ready.store(ready, std::memory_order_release);
    pcm.complete.store(complete, std::memory_order_release);
  }
  pcm.progress.notify_all();
}

// What the callback may play: how much is decoded, and whether that is all.
struct Music {
  bool complete;
  std::int64_t ready;
};

// At the end of a soundtrack known to be complete, playback goes on from its
// start; it may have waited there for the decoder to say so.
void wrapAtTheEnd(const Music& music) {
  if (!music.complete || offset != music.ready) return;
  offset = 0;
  ++wraps;
}

// Copies the next `bytes` of music to `out`, in pieces up to the end and then
// from the start; returns how many it had (fewer only past what is decoded).
std::int64_t play(std::uint8_t* out, std::int64_t bytes, const Music& music) {
  wrapAtTheEnd(music);
  std::int64_t done = 0;
  while (done < bytes && offset < music.ready) {
    const std::int64_t piece = std::min<std::int64_t>(bytes - done, music.ready - offset);
    std::memcpy(out + done, pcm.bytes.get() + offset, static_cast<std::size_t>(piece));
    done += piece;
    offset += piece;
    wrapAtTheEnd(music);
  }
  return done;
}

// The drift correction asked for, and what of it is owed to the blocks to
// come, in millionths of a sample frame (written by the callback only).
std::atomic<std::int32_t> correctionPpm{0};
std::int64_t correctionOwed = 0;
constexpr std::int64_t million = 1000000;

// How many sample frames a block of `frames` repeats (positive) or drops: at
// most one in two of them, so that each has a stretch of its own.
std::int64_t correctionsIn(std::int64_t frames) {
  const std::int64_t ppm = correctionPpm.load(std::memory_order_relaxed);
  if (ppm == 0 || (correctionOwed < 0) != (ppm < 0)) correctionOwed = 0;
  correctionOwed += frames * ppm;
  const std::int64_t count = std::clamp(correctionOwed / million, -frames / 2, frames / 2);
  correctionOwed -= count * million;
  return count;
}

// A 16-bit sample of the soundtrack.
int sampleAt(std::int64_t byte) {
  std::int16_t sample;
  std::memcpy(&sample, pcm.bytes.get() + byte, sizeof sample);
  return sample;
}

// Of the next `frames` sample frames (short of the soundtrack's end), the one
// after which the music changes least, counted from where playback stands:
// a frame repeated or dropped there is the smallest step.
std::int64_t quietestFrame(std::int64_t frames, const Music& music) {
  const std::int64_t pairs = std::min(frames, (music.ready - offset) / bytesPerFrame - 1);
  std::int64_t quietest = 0;
  int least = INT32_MAX;
  for (std::int64_t frame = 0; frame < pairs; ++frame) {
    const std::int64_t at = offset + frame * bytesPerFrame;
    int change = 0;
    for (std::int64_t byte = 0; byte < bytesPerFrame; byte += 2)
      change += std::abs(sampleAt(at + bytesPerFrame + byte) - sampleAt(at + byte));
    if (change < least) {
      least = change;
      quietest = frame;
    }
  }
  return quietest;
}

// How far ahead a quiet place is looked for: a stretch of tones down to about
// 200 Hz, near the start of each stretch so that the corrections stay spread.
constexpr std::int64_t quietSearch = 128;

// A block of `frames` with `corrections` single sample frames repeated
// (positive) or dropped, one in each equal stretch of it, where the music is
// quietest there; returns the bytes it filled.
std::int64_t playCorrected(std::uint8_t* out, std::int64_t frames, std::int64_t corrections, const Music& music) {
  const std::int64_t count = std::abs(corrections);
  std::int64_t done = 0;  // bytes
  const auto playOn = [&](std::int64_t bytes) {
    const std::int64_t played = play(out + done, bytes, music);
    done += played;
    return played == bytes;
  };
  for (std::int64_t stretch = 0; stretch < count; ++stretch) {
    const std::int64_t start = stretch * frames / count * bytesPerFrame;
    const std::int64_t room = (stretch + 1) * frames / count - start / bytesPerFrame - 1;  // one left for a repeat
    if (!playOn(start - done)) return done;
    if (!playOn((quietestFrame(std::min(room, quietSearch), music) + 1) * bytesPerFrame)) return done;
    if (corrections > 0) {
      std::memcpy(out + done, out + done - bytesPerFrame, static_cast<std::size_t>(bytesPerFrame));
      done += bytesPerFrame;
    } else {
      wrapAtTheEnd(music);
      if (offset < music.ready) offset += bytesPerFrame;
    }
  }
  return done + play(out + done, frames * bytesPerFrame - done, music);
}

}  // namespace

std::size_t awaitDecoded(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(pcm.mutex);
  pcm.progress.wait(lock, [bytes] { return pcm.complete.load() || pcm.ready.load() >= bytes; });
  return pcm.ready.load(std::memory_order_acquire);
}

void restartPlaybackData() {
  awaitDecoded(SIZE_MAX);
  std::lock_guard<std::mutex> lock(pcm.mutex);
  pcm.bytes.reset();
  pcm.capacity = 0;
  pcm.ready.store(0);
  pcm.complete.store(false);
  offset = 0;
  wraps = 0;
}

void reservePlaybackData(std::size_t capacity) {
  pcm.bytes.reset(new std::uint8_t[capacity]);  // left unwritten: untouched pages cost no memory
  pcm.capacity = capacity;
}

void appendPlaybackData(const std::uint8_t* bytes, std::size_t size) {
  const std::size_t ready = pcm.ready.load(std::memory_order_relaxed);  // only this thread writes it
  const std::size_t n = std::min(size, pcm.capacity - ready);
  if (n == 0) return;
  std::memcpy(pcm.bytes.get() + ready, bytes, n);
  publish(ready + n, false);
}

void finishPlaybackData() { publish(pcm.ready.load(std::memory_order_relaxed), true); }

void usePlaybackData(const std::vector<std::uint8_t>& bytes) {
  restartPlaybackData();
  reservePlaybackData(bytes.size());
  appendPlaybackData(bytes.data(), bytes.size());
  finishPlaybackData();
}

void usePlaybackLength(std::size_t bytes) {
  restartPlaybackData();
  publish(bytes, true);
}

const std::uint8_t* playbackBytes() { return pcm.bytes.get(); }

std::size_t decodedPlaybackBytes() { return pcm.ready.load(std::memory_order_acquire); }

void setPlaybackFormat(int bitsPerSample, int channels) { bytesPerFrame = bitsPerSample / 8 * channels; }

void OnAudioPlayback(void*, std::uint8_t* stream, int length) {
  const bool complete = pcm.complete.load(std::memory_order_acquire);  // first: then `ready` is final
  const Music music{complete, static_cast<std::int64_t>(pcm.ready.load(std::memory_order_acquire))};
  const std::int64_t frames = length / bytesPerFrame;
  const std::int64_t corrections = correctionsIn(frames);
  const std::int64_t done = corrections == 0 ? play(stream, length, music) : playCorrected(stream, frames, corrections, music);
  // Past what is decoded (never, in practice): silence, and the position holds.
  std::memset(stream + done, 0, static_cast<std::size_t>(length - done));
  recordHandOver();
}

void setPlaybackCorrection(std::int32_t ratePpm) { correctionPpm.store(ratePpm, std::memory_order_relaxed); }

std::uint64_t soundtrackFrames() {
  if (!pcm.complete.load(std::memory_order_acquire)) return 0;
  return pcm.ready.load(std::memory_order_acquire) / static_cast<std::uint64_t>(bytesPerFrame);
}

HandOver lastHandOver() {
  for (;;) {
    const std::uint32_t before = handOverSequence.load(std::memory_order_acquire);
    const std::uint64_t frames = handOverFrames.load(std::memory_order_relaxed);
    const std::int64_t ticks = handOverTicks.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (before % 2 == 0 && handOverSequence.load(std::memory_order_relaxed) == before)
      return {frames, std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks))};
  }
}

void publishPosition(std::uint64_t frames) {
  const Place place = placeOf(frames);
  samplePos.store(static_cast<std::uint32_t>(place.position), std::memory_order_relaxed);
  playbackWraps.store(static_cast<std::uint32_t>(place.wraps), std::memory_order_relaxed);
}

void setPlaybackFrames(std::uint64_t frames) {
  const Place place = placeOf(frames);
  wraps = place.wraps;
  offset = std::min(static_cast<std::int64_t>(place.position) * bytesPerFrame,
                    static_cast<std::int64_t>(pcm.ready.load(std::memory_order_acquire)));
  recordHandOver();
}

std::uint32_t seekTarget(std::uint32_t samples) {
  const std::int64_t bytes = static_cast<std::int64_t>(samples) * bytesPerFrame;
  const std::int64_t ready = static_cast<std::int64_t>(awaitDecoded(static_cast<std::size_t>(bytes) + 1));
  return bytes >= ready ? 0 : samples;
}

void setPlaybackPosition(std::uint32_t samples) {
  offset = static_cast<std::int64_t>(seekTarget(samples)) * bytesPerFrame;
  recordHandOver();
}

std::int64_t playbackOffset() { return offset; }

void skipPlayback(std::uint64_t frames) {
  // The wrap needs the whole length; the decoder is far ahead of any clock.
  const std::uint64_t size = awaitDecoded(SIZE_MAX);
  const auto frameBytes = static_cast<std::uint64_t>(bytesPerFrame);
  const std::uint64_t bytes = frames % (size / frameBytes) * frameBytes;
  const std::uint64_t moved = static_cast<std::uint64_t>(offset) + bytes;
  if (moved >= size || frames >= size / frameBytes) ++wraps;
  offset = static_cast<std::int64_t>(moved % size);
  recordHandOver();
  publishPosition(handedFrames());
}
