// glowtessera: colour words and the blends every scene and pass shares.
//
// A colour word is 0xAARRGGBB as the display reads it. The packing helpers
// name the bytes a, b, g, r from the top, so their `b` shows as red. All
// products are unsigned 32-bit and every division by 256 truncates: the
// rounding and saturation here are part of the demo's look.
#pragma once

#include <array>
#include <cstdint>

// One frame: 16 x 16 colour words, index = y * 16 + x, y = 0 at the top.
using Frame = std::array<std::uint32_t, 256>;

struct ABGR {
  std::uint32_t a, b, g, r;
};

ABGR splitABGR(std::uint32_t color);
// The last argument is OR-ed in whole, not cut to 8 bits.
std::uint32_t joinABGR(std::uint32_t a, std::uint32_t b, std::uint32_t g, std::uint32_t r);

// Unsigned test: a "negative" value that wrapped becomes 255, not 0.
std::uint32_t clamp8(std::uint32_t u);
// Limits to [0, 255] without converting; NaN stays NaN.
float clampf8(float u);
// Limits to [0, 1] in double precision; NaN stays NaN.
float clampf(float f);

// color1 + color2 * alpha / 256 per channel, saturating; alpha byte 0xFF.
std::uint32_t addRGB_fade(std::uint32_t color1, std::uint32_t color2, std::uint32_t alpha);
// color1 + color2 weighted by color2's own alpha; keeps color1's alpha byte.
std::uint32_t blendARGB(std::uint32_t color1, std::uint32_t color2);
// As blendARGB, further weighted by alpha / 256 (truncating after each step).
std::uint32_t blendARGB_fade(std::uint32_t color1, std::uint32_t color2, std::uint32_t alpha);
// color2 over color1 by color2's alpha, weights (255 - sa) and sa over 256.
std::uint32_t alphaBlendSrc(std::uint32_t color1, std::uint32_t color2);
// color2 at u = 0 to color1 at u = 1, float32 steps, truncated; alpha 0xFF.
std::uint32_t lerpRGB(std::uint32_t color1, std::uint32_t color2, float u);
// x1 at p = 0 to x2 at p = 1, eased by a cosine.
float cosLerp(float x1, float x2, float p);

// buffer[i] = blendARGB(buffer[i], src[i]) for every word.
void blendAdditive(Frame& buffer, const Frame& src);
// buffer[i] = blendARGB_fade(buffer[i], src[i], alpha) for every word.
void blendAdditive_fade(Frame& buffer, const Frame& src, std::uint32_t alpha);
