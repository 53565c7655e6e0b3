// glowtessera: colour blending helpers.
#include "pixel/utils.h"

#include <algorithm>
#include <cmath>

#include "pixel/convert.h"

namespace {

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

}  // namespace

ABGR splitABGR(std::uint32_t color) {
  return {(color >> 24) & 0xFF, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
}

std::uint32_t joinABGR(std::uint32_t a, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
  return ((a & 0xFF) << 24) | ((b & 0xFF) << 16) | ((g & 0xFF) << 8) | r;
}

std::uint32_t clamp8(std::uint32_t u) { return u > 255 ? 255 : u; }

float clampf8(float u) {
  if (u > 255.0f) return 255.0f;
  if (u < 0.0f) return 0.0f;
  return u;
}

float clampf(float f) {
  if (std::isnan(f)) return f;
  const double limited = std::max(0.0, std::min(static_cast<double>(f), 1.0));
  return static_cast<float>(limited);
}

std::uint32_t addRGB_fade(std::uint32_t color1, std::uint32_t color2, std::uint32_t alpha) {
  if (alpha == 0) return color1 | 0xFF000000;  // every channel adds 0: a glow's far tail
  return mapChannels(color1, color2, 0xFF, [alpha](std::uint32_t c1, std::uint32_t c2) {
    return clamp8(c1 + (c2 * alpha) / 256);
  });
}

std::uint32_t blendARGB(std::uint32_t color1, std::uint32_t color2) {
  const std::uint32_t sa = color2 >> 24;
  return mapChannels(color1, color2, color1 >> 24, [sa](std::uint32_t c1, std::uint32_t c2) {
    return clamp8(c1 + (c2 * sa) / 256);
  });
}

std::uint32_t blendARGB_fade(std::uint32_t color1, std::uint32_t color2, std::uint32_t alpha) {
  const std::uint32_t sa = color2 >> 24;
  return mapChannels(color1, color2, color1 >> 24, [sa, alpha](std::uint32_t c1, std::uint32_t c2) {
    return clamp8(c1 + (((c2 * sa) / 256) * alpha) / 256);
  });
}

std::uint32_t alphaBlendSrc(std::uint32_t color1, std::uint32_t color2) {
  const std::uint32_t sa = color2 >> 24;
  return mapChannels(color1, color2, 0xFF, [sa](std::uint32_t c1, std::uint32_t c2) {
    return clamp8((c1 * (255 - sa)) / 256 + (c2 * sa) / 256);
  });
}

std::uint32_t lerpRGB(std::uint32_t color1, std::uint32_t color2, float u) {
  // c2 * 1 + c1 * 0 is c2 exactly: a fade at level 0 only sets the alpha byte.
  if (u == 0.0f) return color2 | 0xFF000000;
  const float keep = 1.0f - u;
  return mapChannels(color1, color2, 0xFF, [keep, u](std::uint32_t c1, std::uint32_t c2) {
    const float mixed = static_cast<float>(c2) * keep + static_cast<float>(c1) * u;
    // A level pushed past 1 for a frame (snare hits at a low frame rate) must
    // saturate, not spill into the neighbouring channel.
    return truncToUint32(clampf8(mixed));
  });
}

float cosLerp(float x1, float x2, float p) {
  const float angle = 3.1415927f * p;
  const float t = (static_cast<float>(std::cos(static_cast<double>(angle))) + 1.0f) * 0.5f;
  return x2 * (1.0f - t) + x1 * t;
}

void blendAdditive(Frame& buffer, const Frame& src) {
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = blendARGB(buffer[i], src[i]);
}

void blendAdditive_fade(Frame& buffer, const Frame& src, std::uint32_t alpha) {
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = blendARGB_fade(buffer[i], src[i], alpha);
}
