// glowtessera: value noise and the noise screen.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void hz_noise();
void makenoise(std::int64_t frame, Frame& buffer);

// Hash value of the lattice point (trunc(x), trunc(y)), in [0, 1].
float noise2f(float x, float y);
// Bilinear value noise, in [0, 1].
float noise2d(float x, float y);
float lerp(float a, float b, float f);
