// One event of the score: a note of a melodic instrument or a drum hit.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace soundtrack {

struct Note {
    std::int64_t start = 0;   // sample frame on the grid
    std::int64_t length = 0;  // frames the key is held
    int pitch = 60;           // MIDI note number (drums use it for tuning)
    double velocity = 1.0;    // 0 .. 1
    double tone = 0.5;        // brightness: how far the instrument's filter opens
    double mod = 0.0;         // instrument's modulation depth: pad drift, bass wobble, lead vibrato
    double pan = 0.0;         // -1 left .. +1 right
};

using Track = std::vector<Note>;

inline double pitchToHz(double pitch)
{
    return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0);
}

// Per-sample factor of an exponential decay that falls to 1/e in the given time.
inline double decayFactor(double seconds)
{
    return std::exp(-1.0 / (seconds * 44100.0));
}

}  // namespace soundtrack
