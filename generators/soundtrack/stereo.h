// A whole-song stereo buffer that instruments add into.
#pragma once

#include "musical_time.h"

#include <cstdint>
#include <vector>

namespace soundtrack {

// Equal-power gains for a pan position from -1 (left) to +1 (right); centre is 1 on both sides.
struct PanGains {
    double left;
    double right;
};
PanGains panGains(double pan);

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;

    explicit Stereo(std::int64_t frames = kRenderFrames)
        : left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames))
    {
    }

    std::int64_t frames() const { return static_cast<std::int64_t>(left.size()); }

    // Frames outside the buffer are dropped, so tails may run past the end.
    void add(std::int64_t frame, double l, double r)
    {
        if (frame < 0 || frame >= frames())
            return;
        left[static_cast<std::size_t>(frame)] += static_cast<float>(l);
        right[static_cast<std::size_t>(frame)] += static_cast<float>(r);
    }
    void add(std::int64_t frame, double value, PanGains pan) { add(frame, value * pan.left, value * pan.right); }
};

}  // namespace soundtrack
