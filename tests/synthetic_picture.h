// Small pictures built in a test, for texels and table entries that must be
// visible whatever the art in assets/ looks like.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "catalogue/assets.h"

using Rgba = std::array<std::uint8_t, 4>;

// A picture whose pixel (x, y) is rgba(x, y) = {r, g, b, a}, claiming the
// given PNG colour type (6 = RGBA, 2 = RGB).
template <typename Fn>
Picture syntheticPicture(int width, int height, Fn rgba, int colorType = 6) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (std::uint8_t channel : Rgba(rgba(x, y))) bytes.push_back(channel);
  return Picture(width, height, colorType, bytes);
}
