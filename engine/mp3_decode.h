// glowtessera: the soundtrack's MP3 decoding, apart from the playback clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedAudio {
  std::vector<std::uint8_t> pcm;  // interleaved signed 16-bit little-endian
  int sampleRate = 0;
  int channels = 0;
  int bitrateKbps = 0;
  int layer = 0;
};

// Decodes every MPEG audio frame in order, without resampling or gapless
// trimming; the format fields come from the last decoded frame. Data that is
// not MP3 simply gives less or no PCM.
DecodedAudio decodeMp3(const std::uint8_t* data, std::size_t size);
