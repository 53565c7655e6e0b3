// glowtessera: value noise and the noise screen.
//
// The noise is a pure function of its coordinates: an integer hash gives a
// value at every lattice point and noise2d blends the four around a point.
// The noise screen's field (colours, scale, offset, drift) also paints the
// background of the worm, the intro and the end logos, whose set-ups steer it.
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

// The field makenoise draws: dark greys from its origin at 0.2 lattice units
// per pixel, drifting driftX units per frame, faded in from black without a
// beat flash.
void fadeInDarkNoise(float driftX);
// Lattice units per pixel.
void setNoiseScale(float scale);
// Added to the offset and the scale after every drawn frame.
void setNoiseDrift(float x, float y, float scale);

// Every variable of this file as a fresh start finds it (a together pass).
void resetNoiseState();
