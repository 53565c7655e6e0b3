// glowtessera: picture pixels as colour words.
//
// The decoder reports 16-bit channels; scenes take the high byte of each.
// With the demo's art (alpha 0 or 255) it equals the stored 8-bit value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "catalogue/assets.h"

// Pixel (x, y) as alpha << 24 | red << 16 | green << 8 | blue; transparent
// and outside pixels read 0.
inline std::uint32_t argbWord(const Picture& picture, int x, int y) {
  const Pixel16 p = picture.at(x, y);
  return (p.a >> 8) << 24 | (p.r >> 8) << 16 | (p.g >> 8) << 8 | (p.b >> 8);
}

// Pixel (x, y) as an opaque colour word; outside pixels read opaque black.
inline std::uint32_t opaqueWord(const Picture& picture, int x, int y) {
  return 0xFF000000u | (argbWord(picture, x, y) & 0xFFFFFFu);
}

// How much of a picture placed at the grid's origin lies on the grid.
inline int gridWidth(const Picture& picture) { return std::min(picture.width(), 16); }
inline int gridHeight(const Picture& picture) { return std::min(picture.height(), 16); }
