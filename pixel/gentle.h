// glowtessera: the gentle mode's limiter, run on every frame after the
// post-processing passes.
//
// Beat flashes, fades through white and pulsing scenes swing the whole
// picture's brightness several times a second. In gentle mode each frame may
// move the picture's mean luminance (and its mean red value) only so far from
// the frame shown before it; a frame that moves further is blended toward its
// predecessor until it fits. Pictures that move without brightening or
// darkening as a whole are left as they are.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

// How fast the picture's mean may swing, per second. Allowance a frame leaves
// unused carries over up to 0.01 (2 in red), so a swing that counts as a
// flash (0.1 in luminance, 20 in red value) still takes at least 0.36 s.
constexpr float gentleLuminancePerSecond = 0.25f;
constexpr float gentleRedPerSecond = 50.0f;

// Limits buffer's swing from the last frame this limiter passed, at fps
// frames a second, and remembers the result.
void limitSwing(Frame& buffer, std::uint32_t fps);
// The next frame passes as it is: a new run starts.
void forgetSwing();
