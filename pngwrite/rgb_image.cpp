// glowtessera: pictures of frames, painted as the window shows them.
#include "pngwrite/rgb_image.h"

#include "pngwrite/png.h"

RgbImage::RgbImage(int w, int h, std::uint32_t background)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    // The cast keeps the low 8 bits, so 0x123456 is stored as 0x12, 0x34, 0x56.
    rgb[i] = static_cast<std::uint8_t>(background >> 16);
    rgb[i + 1] = static_cast<std::uint8_t>(background >> 8);
    rgb[i + 2] = static_cast<std::uint8_t>(background);
  }
}

void paintFrame(RgbImage& image, const Frame& frame, int left, int top, int cell) {
  for (int y = 0; y < 16 * cell; ++y) {
    // Nothing is clipped: the whole square of 16 * cell pixels a side must lie inside the image.
    // With width 100, left 5 and top + y = 3, the row starts at byte 915.
    std::uint8_t* row = &image.rgb[(static_cast<std::size_t>(top + y) * image.width + left) * 3];
    for (int x = 0; x < 16 * cell; ++x) {
      // Integer division maps a block of pixels to one word: with cell 10, x = 37 and y = 25 read
      // word 2 * 16 + 3 = 35.
      const std::uint32_t word = frame[static_cast<std::size_t>(y / cell * 16 + x / cell)];
      row[3 * x] = static_cast<std::uint8_t>(word >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(word >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(word);
    }
  }
}

// Frames are flat squares: the fast setting compresses them as well.
std::vector<std::uint8_t> encodePng(const RgbImage& image) {
  return encodePng(image.rgb, image.width, image.height, PngColour::Rgb, PngEffort::FlatSquares);
}
