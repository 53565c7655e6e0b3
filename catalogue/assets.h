// glowtessera: the embedded files and how their pictures read.
//
// Every picture and the soundtrack are compiled into the program; nothing is
// read from disk. Pictures are decoded on demand with loadEmbed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assets {

// One embedded file's bytes, unchanged.
struct Embedded {
  const std::uint8_t* begin;
  const std::uint8_t* end;
  const char* file;  // its name under assets/

  const std::uint8_t* data() const { return begin; }
  std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

#define GT_ASSET(symbol, file) extern const Embedded symbol;
#include "asset_list.inc"
#undef GT_ASSET

// All embedded files, the soundtrack first, in catalogue order.
const std::vector<const Embedded*>& catalogue();

}  // namespace assets

// One pixel as the decoder reports it: 16-bit channels, colour premultiplied
// by alpha.
struct Pixel16 {
  std::uint32_t r, g, b, a;
};

// A decoded picture: 8-bit RGBA as stored, read through at().
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, int colorType, std::vector<std::uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  // PNG colour type of the source file (2 = RGB, 6 = RGBA, ...).
  int colorType() const { return colorType_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // The 8-bit RGBA bytes, row by row.
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

  // Outside the bounds every channel reads 0.
  Pixel16 at(int x, int y) const;
  // The same picture mirrored left to right.
  Picture mirrored() const;

 private:
  int width_ = 0;
  int height_ = 0;
  int colorType_ = 0;
  std::vector<std::uint8_t> rgba_;
};

// Decodes PNG bytes from memory; on failure returns nothing and, when error is
// given, the decoder's error text.
std::optional<Picture> decodePng(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

// Decodes an embedded picture; a picture that does not decode stops the
// program with the decoder's error text and status 1.
Picture loadEmbed(const assets::Embedded& file);
