// glowtessera panels: brightness and gamma as one table per panel.
#include "panel/levels.h"

#include <cmath>

#include "pixel/convert.h"

std::array<std::uint8_t, 256> levelTable(double brightness, double gamma) {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    const double level = 255.0 * brightness * std::pow(v / 255.0, gamma);
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(truncToInt32(level + 0.5));
  }
  return table;
}
