// glowtessera: the soundtrack decoded on a thread of its own into playback.
#include "desktop/soundtrack_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "catalogue/assets.h"
#include "desktop/decoder_os.h"
#include "playback/audio.h"
#include "playback/mp3_decode.h"

namespace {

// Margin decoded before playback starts: far more than the device can play
// while the decoder, hundreds of times faster, stays ahead.
constexpr int startMarginSeconds = 1;
// The first frame's format: written by the decoder before it publishes
// anything, read after waiting for what it publishes.
Mp3Format firstFormat;

// The embedded soundtrack lies in the program's read-only file mapping: pages
// already decoded are handed back, as they will not be read again (and would
// simply come back from the file if they were). This keeps the peak memory at
// about the PCM alone rather than the PCM plus the MP3.
class InputPages {
 public:
  explicit InputPages(const std::uint8_t* data) : data_(data) {}
  void releaseUpTo(std::size_t consumed) {
    if (consumed < released_ + releaseStep) return;
    const std::uintptr_t page = memoryPageSize();
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data_ + released_) + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(data_ + consumed) / page * page;
    if (last > first) releaseMappedPages(reinterpret_cast<void*>(first), last - first);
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
    firstFormat = format;  // published with the first bytes, or with the end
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
  firstFormat = {};
  std::thread([data, size, releaseInput] {
    // Behind the display's start-up and the frame loop when they want the CPU:
    // the margin playback waits for takes it a few milliseconds.
    lowerThisThreadPriority();
    PlaybackSink sink(data, releaseInput);
    decodeMp3(data, size, sink);
    finishPlaybackData();
  }).detach();  // nothing joins it: waits go through the playback buffer, and the process may end first
}

}  // namespace

void startSoundtrackDecode() { startDecode(assets::mp3.data(), assets::mp3.size(), true); }

void startSoundtrackDecode(const std::uint8_t* data, std::size_t size) { startDecode(data, size, false); }

void measureSoundtrack() {
  const Mp3Extent extent = measureMp3(assets::mp3.data(), assets::mp3.size());
  firstFormat = extent.format;
  usePlaybackLength(extent.sampleFrames * static_cast<std::size_t>(std::max(extent.format.channels, 0)) * 2);
  InputPages(assets::mp3.data()).releaseUpTo(assets::mp3.size());  // read once, for the headers
}

SoundtrackFormat awaitSoundtrackStart() {
  awaitDecoded(1);  // the first frame gives the format
  const Mp3Format format = firstFormat;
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
