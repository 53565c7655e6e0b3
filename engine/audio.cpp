// glowtessera: the decoded soundtrack as the playback clock.
#include "engine/audio.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/assets.h"
#include "engine/mp3_decode.h"

std::atomic<std::uint32_t> samplePos{0};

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
  Mp3Format firstFormat;                  // under mutex
};
PlaybackData& pcm = *new PlaybackData;

std::int64_t offset = 0;
std::int64_t bytesPerFrame = 4;

// Margin decoded before playback starts: far more than the device can play
// while the decoder, hundreds of times faster, stays ahead.
constexpr int startMarginSeconds = 1;
// The lowest priority: the decoder needs about 0.4 s of CPU for four minutes of
// music, so even the small share that leaves it on a busy machine keeps it far
// ahead of playback, while the display's start-up runs first.
constexpr int decoderNice = 19;

// Waits until `bytes` are decoded or the decode is complete; returns how many are.
std::size_t awaitDecoded(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(pcm.mutex);
  pcm.progress.wait(lock, [bytes] { return pcm.complete.load() || pcm.ready.load() >= bytes; });
  return pcm.ready.load(std::memory_order_acquire);
}

void publish(std::size_t ready, bool complete) {
  {
    std::lock_guard<std::mutex> lock(pcm.mutex);
    pcm.ready.store(ready, std::memory_order_release);
    pcm.complete.store(complete, std::memory_order_release);
  }
  pcm.progress.notify_all();
}

// The embedded soundtrack lies in the program's read-only file mapping: pages
// already decoded are handed back, as they will not be read again (and would
// simply come back from the file if they were). This keeps the peak memory at
// about the PCM alone rather than the PCM plus the MP3.
class InputPages {
 public:
  explicit InputPages(const std::uint8_t* data) : data_(data) {}
  void releaseUpTo(std::size_t consumed) {
    if (consumed < released_ + releaseStep) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data_ + released_) + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(data_ + consumed) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    released_ = consumed;
  }

 private:
  static constexpr std::size_t releaseStep = 256 * 1024;
  const std::uint8_t* data_;
  std::size_t released_ = 0;
};

// Feeds the decode into the playback buffer.
class PlaybackSink : public Mp3Sink {
 public:
  PlaybackSink(const std::uint8_t* data, bool releaseInput) : input_(data), releaseInput_(releaseInput) {}
  void start(const Mp3Format& format, std::size_t expectedBytes) override {
    {
      std::lock_guard<std::mutex> lock(pcm.mutex);
      pcm.firstFormat = format;
    }
    reservePlaybackData(expectedBytes);
  }
  void frame(const Mp3Format&, const std::uint8_t* bytes, std::size_t size, std::size_t consumed) override {
    appendPlaybackData(bytes, size);
    if (releaseInput_) input_.releaseUpTo(consumed);
  }

 private:
  InputPages input_;
  bool releaseInput_;
};

void startDecode(const std::uint8_t* data, std::size_t size, bool releaseInput) {
  restartPlaybackData();
  std::thread([data, size, releaseInput] {
    // Behind the display's start-up and the frame loop when they want the CPU:
    // the margin playback waits for takes it a few milliseconds.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), decoderNice);
    PlaybackSink sink(data, releaseInput);
    decodeMp3(data, size, sink);
    finishPlaybackData();
  }).detach();  // nothing joins it: waits go through `complete`, and the process may end before it does
}

}  // namespace

void startSoundtrackDecode() { startDecode(assets::mp3.data(), assets::mp3.size(), true); }

void startSoundtrackDecode(const std::uint8_t* data, std::size_t size) { startDecode(data, size, false); }

SoundtrackFormat awaitSoundtrackStart() {
  awaitDecoded(1);  // the first frame gives the format
  Mp3Format format;
  {
    std::lock_guard<std::mutex> lock(pcm.mutex);
    format = pcm.firstFormat;
  }
  const std::size_t secondBytes = static_cast<std::size_t>(std::max(format.sampleRate, 0)) *
                                  static_cast<std::size_t>(std::max(format.channels, 0)) * 2;
  const std::size_t ready = awaitDecoded(startMarginSeconds * secondBytes);
  std::printf("Decoder: bitrate %d, samplerate %d\n", format.bitrateKbps, format.sampleRate);
  std::fflush(stdout);
  if (ready == 0 || format.channels <= 0) {
    std::fprintf(stderr, "No audio: the soundtrack decodes to no PCM\n");
    std::exit(1);
  }
  return {format.sampleRate, format.channels};
}

std::size_t awaitSoundtrackEnd() { return awaitDecoded(SIZE_MAX); }

void restartPlaybackData() {
  awaitSoundtrackEnd();
  std::lock_guard<std::mutex> lock(pcm.mutex);
  pcm.bytes.reset();
  pcm.capacity = 0;
  pcm.firstFormat = {};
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
    if (complete && offset == ready) offset = 0;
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
