// glowtessera: relative luminance and the red value of colour words.
#include "pixel/luminance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The 256 byte values as linear light, worked out once in double precision.
const std::array<float, 256>& linearTable() {
  // Built on the first call and shared by every later one, so std::pow runs just 256 times.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (std::size_t byte = 0; byte < values.size(); ++byte) {
      const double c = static_cast<double>(byte) / 255.0;
      values[byte] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return values;
  }();
  return table;
}

}  // namespace

// The mask lets linearRGB pass shifted words with higher bytes still in them.
float linearChannel(std::uint32_t byte) { return linearTable()[byte & 0xFF]; }

// Relies on the table rising with the byte. A light equal to an entry has that entry as below, at
// distance 0, so it returns its own byte; a tie goes to the darker byte.
std::uint32_t channelForLight(float light) {
  const std::array<float, 256>& table = linearTable();
  const auto above = std::upper_bound(table.begin(), table.end(), light);
  if (above == table.begin()) return 0;
  if (above == table.end()) return 255;
  const auto below = above - 1;
  const bool nearerAbove = *above - light < light - *below;
  return static_cast<std::uint32_t>((nearerAbove ? above : below) - table.begin());
}

LinearRGB linearRGB(std::uint32_t color) {
  return {linearChannel(color >> 16), linearChannel(color >> 8), linearChannel(color)};
}

float relativeLuminance(const LinearRGB& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Linear light of 0.5, 0.1 and 0.1 leaves an excess of 0.3, hence 96.
float redValue(const LinearRGB& c) {
  const float excess = c.r - c.g - c.b;
  return excess > 0.0f ? excess * 320.0f : 0.0f;
}

bool isSaturatedRed(const LinearRGB& c) {
  const float sum = c.r + c.g + c.b;
  // Without the test on sum, black would pass as 0 >= 0.
  return sum > 0.0f && c.r >= 0.8f * sum;
}
