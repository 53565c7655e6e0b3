// glowtessera: decoded pictures and how their pixels read.
#include "catalogue/assets.h"

#include <utility>

// Keeps a picture's 8-bit bytes as decoded and converts to premultiplied 16-bit only when at reads
// a pixel. Both at and mirrored count on rgba holding width x height x 4 bytes.
Picture::Picture(int width, int height, int colorType, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), colorType_(colorType), rgba_(std::move(rgba)) {}

Pixel16 Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  const std::uint32_t a = p[3];
  // Times 257 stretches 0..255 to 0..65535: c = 128 with a = 128 gives 32896 * 128 / 255 = 16512.
  auto premultiplied = [a](std::uint32_t c) { return (c * 257 * a) / 255; };
  return {premultiplied(p[0]), premultiplied(p[1]), premultiplied(p[2]), a * 257};
}

Picture Picture::mirrored() const {
  std::vector<std::uint8_t> flipped(rgba_.size());
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      for (int c = 0; c < 4; ++c)
        flipped[(static_cast<std::size_t>(y) * width_ + x) * 4 + c] =
            rgba_[(static_cast<std::size_t>(y) * width_ + (width_ - 1 - x)) * 4 + c];
  return Picture(width_, height_, colorType_, std::move(flipped));
}
