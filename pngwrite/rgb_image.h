// glowtessera: pictures of frames, painted as the window shows them.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel/utils.h"

// 8-bit RGB, rows top to bottom.
struct RgbImage {
  RgbImage(int width, int height, std::uint32_t background = 0);

  int width;
  int height;
  std::vector<std::uint8_t> rgb;
};

// Paints frame as 16 x 16 squares of cell x cell pixels, top-left corner at
// (left, top), as the window does: red from bits 16-23, alpha ignored.
void paintFrame(RgbImage& image, const Frame& frame, int left, int top, int cell);

// The image as a PNG file's bytes.
std::vector<std::uint8_t> encodePng(const RgbImage& image);
