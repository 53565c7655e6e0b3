// Deterministic white noise: STK's Noise seeds from the clock, and the soundtrack must render bit-identically.
#pragma once

#include <cstdint>

namespace soundtrack {

class WhiteNoise {
public:
    explicit WhiteNoise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

    // Uniform in [-1, 1).
    double tick()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

}  // namespace soundtrack
