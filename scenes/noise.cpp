// glowtessera: value noise and the noise screen.
#include "scenes/noise.h"

// Placeholders until the scene is written.
void hz_noise() {}
void makenoise(std::int64_t, Frame&) {}
float noise2f(float, float) { return 0; }
float noise2d(float, float) { return 0; }
float lerp(float a, float b, float f) { return a * (1.0f - f) + b * f; }
