// glowtessera: soundtrack decoding with libmpg123, from memory.
#include "playback/mp3_decode.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// libmpg123 reads the soundtrack from memory through these callbacks.
struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

mpg123_ssize_t readMemory(void* handle, void* buffer, size_t count) {
  auto* reader = static_cast<MemoryReader*>(handle);
  const std::size_t n = std::min(count, reader->size - reader->pos);
  if (n == 0) return 0;  // also keeps an empty soundtrack's null data away from memcpy
  std::memcpy(buffer, reader->data + reader->pos, n);
  reader->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seekMemory(void* handle, off_t to, int whence) {
  auto* reader = static_cast<MemoryReader*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(reader->pos);
  if (whence == SEEK_END) base = static_cast<off_t>(reader->size);
  const off_t target = base + to;
  if (target < 0 || static_cast<std::size_t>(target) > reader->size) return -1;
  reader->pos = static_cast<std::size_t>(target);
  return target;
}

using DecoderHandle = std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)>;

// A decoder that gives 16-bit samples at the stream's own rate and channel
// count, keeps every sample of every frame and prints nothing.
DecoderHandle openDecoder(MemoryReader& reader) {
  DecoderHandle handle(mpg123_new(nullptr, nullptr), mpg123_delete);
  if (!handle) return handle;
  mpg123_handle* mh = handle.get();
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_replace_reader_handle(mh, readMemory, seekMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, &reader) != MPG123_OK)
    handle.reset();
  return handle;
}

// The stream's length in sample frames from its frame headers, read ahead of
// decoding; 0 when they give none.
std::size_t scannedSampleFrames(mpg123_handle* mh) {
  if (mpg123_scan(mh) != MPG123_OK) return 0;
  const off_t frames = mpg123_length(mh);
  return frames > 0 ? static_cast<std::size_t>(frames) : 0;
}

bool currentFormat(mpg123_handle* mh, Mp3Format& format) {
  long rate = 0;
  int channels = 0, encoding = 0;
  mpg123_frameinfo info{};
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || mpg123_info(mh, &info) != MPG123_OK)
    return false;
  format = {static_cast<int>(rate), channels, info.bitrate, info.layer};
  return true;
}

// Collects the whole decode in memory, reserved once.
class BufferSink : public Mp3Sink {
 public:
  explicit BufferSink(DecodedAudio& out) : out_(out) {}
  void start(const Mp3Format&, std::size_t expectedBytes) override { out_.pcm.reserve(expectedBytes); }
  void frame(const Mp3Format& format, const std::uint8_t* pcm, std::size_t bytes, std::size_t) override {
    out_.pcm.insert(out_.pcm.end(), pcm, pcm + bytes);
    out_.sampleRate = format.sampleRate;
    out_.channels = format.channels;
    out_.bitrateKbps = format.bitrateKbps;
    out_.layer = format.layer;
  }

 private:
  DecodedAudio& out_;
};

}  // namespace

void decodeMp3(const std::uint8_t* data, std::size_t size, Mp3Sink& sink) {
  MemoryReader reader{data, size, 0};
  DecoderHandle handle = openDecoder(reader);
  if (!handle) return;
  mpg123_handle* mh = handle.get();
  const std::size_t sampleFrames = scannedSampleFrames(mh);
  bool started = false;
  for (;;) {
    off_t frameNum = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    const int rc = mpg123_decode_frame(mh, &frameNum, &audio, &bytes);
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;  // the end, or nothing more to decode
    Mp3Format format;
    if (!currentFormat(mh, format)) continue;
    if (!started) sink.start(format, sampleFrames * static_cast<std::size_t>(format.channels) * 2);
    started = true;
    sink.frame(format, audio, bytes, reader.pos);
  }
}

Mp3Extent measureMp3(const std::uint8_t* data, std::size_t size) {
  MemoryReader reader{data, size, 0};
  DecoderHandle handle = openDecoder(reader);
  Mp3Extent extent;
  if (!handle) return extent;
  mpg123_handle* mh = handle.get();
  extent.sampleFrames = scannedSampleFrames(mh);
  if (mpg123_framebyframe_next(mh) == MPG123_ERR || !currentFormat(mh, extent.format)) extent = {};  // read, not decoded
  return extent;
}

DecodedAudio decodeMp3(const std::uint8_t* data, std::size_t size) {
  DecodedAudio out;
  BufferSink sink(out);
  decodeMp3(data, size, sink);
  return out;
}
