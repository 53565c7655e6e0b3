// PNG encoding through libspng, byte-for-byte repeatable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace artgen {

enum class PngColour { Rgb, Rgba };

// 8-bit, non-interlaced PNG of the picture; Rgb drops the alpha channel.
// Throws std::runtime_error with libspng's message on failure.
std::vector<std::uint8_t> encodePng(const Image& image, PngColour colour);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace artgen
