// glowtessera: colour blending helpers.
#include "pixel/utils.h"

#include <cmath>

ABGR splitABGR(std::uint32_t color) {
  return {(color >> 24) & 0xFF, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
}

std::uint32_t joinABGR(std::uint32_t a, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
  return ((a & 0xFF) << 24) | ((b & 0xFF) << 16) | ((g & 0xFF) << 8) | r;
}

// t falls from 1 to 0 as p goes from 0 to 1. From 0 to 10, p = 0.25 gives about 1.46, where a
// straight line gives 2.5.
float cosLerp(float x1, float x2, float p) {
  const float angle = 3.1415927f * p;
  const float t = (static_cast<float>(std::cos(static_cast<double>(angle))) + 1.0f) * 0.5f;
  return x2 * (1.0f - t) + x1 * t;
}

void blendAdditive(Frame& buffer, const Frame& src) {
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = blendARGB(buffer[i], src[i]);
}

// An alpha of 256 matches blendAdditive exactly; 255 can come out slightly darker through
// truncation.
void blendAdditive_fade(Frame& buffer, const Frame& src, std::uint32_t alpha) {
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = blendARGB_fade(buffer[i], src[i], alpha);
}
