// Musical time of the soundtrack: sample frames at 44100 Hz on the demo's 130 BPM grid.
#pragma once

#include <cstdint>

namespace soundtrack {

constexpr int kSampleRate = 44100;
constexpr std::int64_t kStep = 5088;  // a sixteenth note: (44100 * 60 / 130) / 4, truncated twice
constexpr std::int64_t kBeat = 4 * kStep;
constexpr std::int64_t kBar = 16 * kStep;

constexpr int kMp3FrameSamples = 1152;
constexpr int kMp3Frames = 9188;
constexpr std::int64_t kSongFrames = std::int64_t{kMp3Frames} * kMp3FrameSamples;

// Rendering runs a little past the end so that tails never need bounds checks.
constexpr std::int64_t kRenderFrames = kSongFrames + kBar;

constexpr std::int64_t at(int bar, int beat = 0, int step = 0)
{
    return (std::int64_t{bar} * 16 + beat * 4 + step) * kStep;
}

constexpr double toSeconds(std::int64_t frames)
{
    return static_cast<double>(frames) / kSampleRate;
}

constexpr std::int64_t toFrames(double seconds)
{
    return static_cast<std::int64_t>(seconds * kSampleRate);
}

}  // namespace soundtrack
