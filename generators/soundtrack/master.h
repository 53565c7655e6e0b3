// The master chain: clean-up, the end fade, loudness normalisation and a true-peak limiter.
#pragma once

#include "stereo.h"

#include <cstdint>
#include <vector>

namespace soundtrack {

constexpr double kTargetLufs = -14.0;
// The limiter's ceiling leaves room for the overshoot that MP3 coding adds to peaks.
constexpr double kCeilingDbtp = -1.7;

struct Loudness {
    double integratedLufs;
    double truePeakDbtp;
};

// EBU R 128 measurement of interleaved 16-bit stereo.
Loudness measureLoudness(const std::vector<std::int16_t>& interleaved);

struct MasterReport {
    double inputGainDb;     // the gain that brings the mix to the target loudness
    double deepestLimitDb;  // the most the limiter had to take away anywhere
};

// Masters the mix in place; the song ends in digital silence at kSongFrames.
MasterReport master(Stereo& mix);

}  // namespace soundtrack
