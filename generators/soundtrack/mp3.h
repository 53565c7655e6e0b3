// MP3 encoding of the mastered song and the codec delay it must be shifted by.
#pragma once

#include <cstdint>
#include <vector>

namespace soundtrack {

// MPEG-1 Layer III, 44100 Hz, joint stereo, constant 320 kbit/s, without ID3 or Xing/Info/LAME tag.
std::vector<std::uint8_t> encodeMp3(const float* left, const float* right, std::int64_t frames);

// How many frames later a sound comes out of the project's decoder than it went into the encoder,
// found by coding a train of tone bursts and locating them in the decoded PCM.
int measureCodecDelay();

// Decoded interleaved 16-bit stereo as the demo itself decodes it.
struct DecodedSong {
    std::vector<std::int16_t> samples;
    int sampleRate;
    int channels;
    int bitrateKbps;
    int layer;
};
DecodedSong decodeSong(const std::vector<std::uint8_t>& mp3);

}  // namespace soundtrack
