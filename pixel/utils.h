// glowtessera: colour words and the blends every scene and pass shares.
//
// A colour word is 0xAARRGGBB as the display reads it. The packing helpers
// name the bytes a, b, g, r from the top, so their `b` shows as red. All
// products are unsigned 32-bit and every division by 256 truncates: the
// rounding and saturation here are part of the demo's look.
//
// The blends run for every pixel of every frame, many times over, so they are
// defined here, inline.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pixel/convert.h"

// One frame: 16 x 16 colour words, index = y * 16 + x, y = 0 at the top.
using Frame = std::array<std::uint32_t, 256>;

struct ABGR {
  std::uint32_t a, b, g, r;
};

ABGR splitABGR(std::uint32_t color);
// The last argument is OR-ed in whole, not cut to 8 bits.
std::uint32_t joinABGR(std::uint32_t a, std::uint32_t b, std::uint32_t g, std::uint32_t r);

// Unsigned test: a "negative" value that wrapped becomes 255, not 0.
inline std::uint32_t clamp8(std::uint32_t u) { return u > 255 ? 255 : u; }

// Limits to [0, 255] without converting; NaN stays NaN.
inline float clampf8(float u) {
  if (u > 255.0f) return 255.0f;
  if (u < 0.0f) return 0.0f;
  return u;
}

// Limits to [0, 1] in double precision; NaN stays NaN.
inline float clampf(float f) {
  if (std::isnan(f)) return f;
  const double limited = std::max(0.0, std::min(static_cast<double>(f), 1.0));
  return static_cast<float>(limited);
}

namespace pixel_detail {

// Applies a per-channel function to the three colour bytes of two words.
template <typename Channel>
std::uint32_t mapChannels(std::uint32_t color1, std::uint32_t color2, std::uint32_t alphaByte, Channel channel) {
  std::uint32_t out = alphaByte << 24;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const std::uint32_t c1 = (color1 >> shift) & 0xFF;
    const std::uint32_t c2 = (color2 >> shift) & 0xFF;
    out |= channel(c1, c2) << shift;
  }
  return out;
}

}  // namespace pixel_detail

// color1 + color2 * alpha / 256 per channel, saturating; alpha byte 0xFF.
inline std::uint32_t addRGB_fade(std::uint32_t color1, std::uint32_t color2, std::uint32_t alpha) {
  if (alpha == 0) return color1 | 0xFF000000;  // every channel adds 0: a glow's far tail
  return pixel_detail::mapChannels(color1, color2, 0xFF, [alpha](std::uint32_t c1, std::uint32_t c2) {
    return clamp8(c1 + (c2 * alpha) / 256);
  });
}

// color1 + color2 weighted by color2's own alpha; keeps color1's alpha byte.
inline std::uint32_t blendARGB(std::uint32_t color1, std::uint32_t color2) {
  const std::uint32_t sa = color2 >> 24;
  return pixel_detail::mapChannels(color1, color2, color1 >> 24, [sa](std::uint32_t c1, std::uint32_t c2) {
    return clamp8(c1 + (c2 * sa) / 256);
  });
}

// As blendARGB, further weighted by alpha / 256 (truncating after each step).
inline std::uint32_t blendARGB_fade(std::uint32_t color1, std::uint32_t color2, std::uint32_t alpha) {
  const std::uint32_t sa = color2 >> 24;
  return pixel_detail::mapChannels(color1, color2, color1 >> 24, [sa, alpha](std::uint32_t c1, std::uint32_t c2) {
    return clamp8(c1 + (((c2 * sa) / 256) * alpha) / 256);
  });
}

// color2 over color1 by color2's alpha, weights (255 - sa) and sa over 256.
inline std::uint32_t alphaBlendSrc(std::uint32_t color1, std::uint32_t color2) {
  const std::uint32_t sa = color2 >> 24;
  return pixel_detail::mapChannels(color1, color2, 0xFF, [sa](std::uint32_t c1, std::uint32_t c2) {
    return clamp8((c1 * (255 - sa)) / 256 + (c2 * sa) / 256);
  });
}

// color2 at u = 0 to color1 at u = 1, float32 steps, truncated; alpha 0xFF.
inline std::uint32_t lerpRGB(std::uint32_t color1, std::uint32_t color2, float u) {
  // c2 * 1 + c1 * 0 is c2 exactly, and c2 * 0 + c1 * 1 is c1: at either end
  // of a fade only the alpha byte changes.
  if (u == 0.0f) return color2 | 0xFF000000;
  if (u == 1.0f) return color1 | 0xFF000000;
  const float keep = 1.0f - u;
  return pixel_detail::mapChannels(color1, color2, 0xFF, [keep, u](std::uint32_t c1, std::uint32_t c2) {
    const float mixed = static_cast<float>(c2) * keep + static_cast<float>(c1) * u;
    // A level pushed past 1 for a frame (snare hits at a low frame rate) must
    // saturate, not spill into the neighbouring channel.
    return truncToUint32(clampf8(mixed));
  });
}

// x1 at p = 0 to x2 at p = 1, eased by a cosine.
float cosLerp(float x1, float x2, float p);

// buffer[i] = blendARGB(buffer[i], src[i]) for every word.
void blendAdditive(Frame& buffer, const Frame& src);
// buffer[i] = blendARGB_fade(buffer[i], src[i], alpha) for every word.
void blendAdditive_fade(Frame& buffer, const Frame& src, std::uint32_t alpha);
