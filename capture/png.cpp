// glowtessera-capture: pictures of frames written as PNG files.
#include "capture/png.h"

#include <vector>

#include "pngwrite/png.h"

void writePng(OutputFile& file, const RgbImage& image) {
  std::vector<std::uint8_t> png;
  try {
    png = encodePng(image);
  } catch (const PngError& error) {
    throw OutputError("cannot encode " + file.path() + ": " + error.what());
  }
  file.write(png.data(), png.size());
}
