// glowtessera: PNG files of pictures, through libspng, the same bytes on every run.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A picture that could not be encoded or written; the message says why.
class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The samples of a pixel: red, green, blue and, for Rgba, alpha.
enum class PngColour { Rgb, Rgba };

// How hard the encoder works. Either way its settings are fixed and it
// writes no time or text chunk, so a picture always gives the same bytes.
enum class PngEffort {
  // Every row filter tried, at zlib's strongest level: for files kept in
  // the repository.
  Smallest,
  // The "up" filter alone at zlib's default level: pictures of flat
  // squares, whose rows mostly repeat the one above, compress as well about
  // four times faster.
  FlatSquares,
};

// An 8-bit, non-interlaced PNG of width x height pixels whose samples come
// row after row, top to bottom, with nothing between rows.
std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& samples, int width, int height,
                                    PngColour colour, PngEffort effort);

// Writes bytes to path, replacing what was there.
void writePngFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
