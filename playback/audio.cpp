// glowtessera: the decoded soundtrack as the playback clock.
#include "playback/audio.h"

#include <algorithm>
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
std::int64_t bytesPerFrame = 4;

void publish(std::size_t ready, bool complete) {
  {
    std::lock_guard<std::mutex> lock(pcm.mutex);
    pcm.ready.store(ready, std::memory_order_release);
    pcm.complete.store(complete, std::memory_order_release);
  }
  pcm.progress.notify_all();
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

const std::uint8_t* playbackBytes() { return pcm.bytes.get(); }

std::size_t decodedPlaybackBytes() { return pcm.ready.load(std::memory_order_acquire); }

void setPlaybackFormat(int bitsPerSample, int channels) { bytesPerFrame = bitsPerSample / 8 * channels; }

void OnAudioPlayback(void*, std::uint8_t* stream, int length) {
  const bool complete = pcm.complete.load(std::memory_order_acquire);  // first: then `ready` is final
  const std::int64_t ready = static_cast<std::int64_t>(pcm.ready.load(std::memory_order_acquire));
  // At the end of a soundtrack known to be complete, playback goes on from its
  // start; it may have waited there for the decoder to say so.
  const auto wrapAtTheEnd = [complete, ready] {
    if (!complete || offset != ready) return;
    offset = 0;
    playbackWraps.fetch_add(1, std::memory_order_relaxed);
  };
  wrapAtTheEnd();
  std::int64_t done = 0;
  while (done < length && offset < ready) {  // pieces up to the end, then from the start
    const std::int64_t piece = std::min<std::int64_t>(length - done, ready - offset);
    std::memcpy(stream + done, pcm.bytes.get() + offset, static_cast<std::size_t>(piece));
    done += piece;
    offset += piece;
    wrapAtTheEnd();
  }
  // Past what is decoded (never, in practice): silence, and the clock holds.
  std::memset(stream + done, 0, static_cast<std::size_t>(length - done));
  samplePos.store(static_cast<std::uint32_t>(offset / bytesPerFrame), std::memory_order_relaxed);
}

std::uint32_t seekTarget(std::uint32_t samples) {
  const std::int64_t bytes = static_cast<std::int64_t>(samples) * bytesPerFrame;
  const std::int64_t ready = static_cast<std::int64_t>(awaitDecoded(static_cast<std::size_t>(bytes) + 1));
  return bytes >= ready ? 0 : samples;
}

void setPlaybackPosition(std::uint32_t samples) {
  offset = static_cast<std::int64_t>(seekTarget(samples)) * bytesPerFrame;
}

std::int64_t playbackOffset() { return offset; }

void skipPlayback(std::uint64_t frames) {
  // The wrap needs the whole length; the decoder is far ahead of any clock.
  const std::uint64_t size = awaitDecoded(SIZE_MAX);
  const auto frameBytes = static_cast<std::uint64_t>(bytesPerFrame);
  const std::uint64_t bytes = frames % (size / frameBytes) * frameBytes;
  const std::uint64_t moved = static_cast<std::uint64_t>(offset) + bytes;
  if (moved >= size || frames >= size / frameBytes) playbackWraps.fetch_add(1, std::memory_order_relaxed);
  offset = static_cast<std::int64_t>(moved % size);
  samplePos.store(static_cast<std::uint32_t>(offset / bytesPerFrame), std::memory_order_relaxed);
}
