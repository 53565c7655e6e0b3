// glowtessera: the soundtrack's MP3 decoding, apart from the playback clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Mp3Format {
  int sampleRate = 0;
  int channels = 0;
  int bitrateKbps = 0;
  int layer = 0;
};

// Receives a decode frame by frame, on the thread that decodes.
class Mp3Sink {
 public:
  virtual ~Mp3Sink() = default;
  // Once, before the first PCM: the first frame's format and how many PCM
  // bytes the stream's frame headers add up to at that format.
  virtual void start(const Mp3Format& format, std::size_t expectedBytes) = 0;
  // One frame's interleaved signed 16-bit little-endian PCM (possibly none),
  // its format, and how many bytes of the MP3 the decoder has read so far.
  virtual void frame(const Mp3Format& format, const std::uint8_t* pcm, std::size_t bytes, std::size_t consumed) = 0;
};

// Decodes every MPEG audio frame in order, without resampling or gapless
// trimming. Data that is not MP3 simply gives less or no PCM.
void decodeMp3(const std::uint8_t* data, std::size_t size, Mp3Sink& sink);

// What the frame headers alone tell, with no PCM decoded: the first frame's
// format and the stream's length in sample frames (0 when they give none).
struct Mp3Extent {
  Mp3Format format;
  std::size_t sampleFrames = 0;
};
Mp3Extent measureMp3(const std::uint8_t* data, std::size_t size);

struct DecodedAudio {
  std::vector<std::uint8_t> pcm;  // interleaved signed 16-bit little-endian
  int sampleRate = 0;
  int channels = 0;
  int bitrateKbps = 0;
  int layer = 0;
};

// The whole decode in one buffer; the format fields come from the last frame.
DecodedAudio decodeMp3(const std::uint8_t* data, std::size_t size);
