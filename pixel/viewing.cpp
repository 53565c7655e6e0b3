// glowtessera: the viewings the flash analysis knows, and the field block each gives.
#include "pixel/viewing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pixel/convert.h"

namespace {

constexpr int gridSide = 16;
// A field given in cells: from one cell to twice the grid.
constexpr float smallestField = 1.0f;
constexpr float largestField = 32.0f;

// 10° is a third of a display's width and height at the usual distance.
// Full screen, the grid is the display's height: 1080 / 16 = 67.5 pixels a
// cell at 16:9, 768 / 16 = 48 at 4:3 (1024 x 768). The 512 x 512 window on
// 1920 x 1080 has 32-pixel cells. On a panel across a room or a phone at
// reading distance the whole grid lies within the field.
const std::array<FlashViewing, 5>& namedViewings() {
  static const std::array<FlashViewing, 5> viewings = {{
      {"full-screen", 640.0f / 67.5f, 360.0f / 67.5f},
      {"4:3", 1024.0f / 3.0f / 48.0f, 256.0f / 48.0f},
      {"window", 640.0f / 32.0f, 360.0f / 32.0f},
      {"panel", 16.0f, 16.0f},
      {"phone", 16.0f, 16.0f},
  }};
  return viewings;
}

std::optional<float> fieldSide(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const float side = std::strtof(text.c_str(), &end);
  if (*end != '\0' || !(side >= smallestField && side <= largestField)) return std::nullopt;
  return side;
}

int wholeCells(float cells) { return static_cast<int>(truncToInt32(cells)); }

}  // namespace

const FlashViewing& fullScreenViewing() { return namedViewings()[0]; }

std::optional<FlashViewing> viewingNamed(const std::string& text) {
  for (const FlashViewing& viewing : namedViewings())
    if (viewing.name == text) return viewing;
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::optional<float> width = fieldSide(text.substr(0, x));
  const std::optional<float> height = fieldSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return FlashViewing{text, *width, *height};
}

FieldBlock fieldBlock(const FlashViewing& viewing) {
  const auto side = [](float cells) { return std::min(gridSide, wholeCells(std::ceil(cells))); };
  const int quarter = wholeCells(std::floor(viewing.fieldWidth * viewing.fieldHeight / 4.0f));
  return {side(viewing.fieldWidth), side(viewing.fieldHeight), std::max(1, quarter)};
}

std::string describeViewing(const FlashViewing& viewing) {
  const FieldBlock block = fieldBlock(viewing);
  char text[160];
  std::snprintf(text, sizeof text, "%s (10° field %.1f x %.1f cells: %d cells of any %d x %d block)",
                viewing.name.c_str(), static_cast<double>(viewing.fieldWidth), static_cast<double>(viewing.fieldHeight),
                block.cells, block.width, block.height);
  return text;
}
