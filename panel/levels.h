// glowtessera panels: brightness and gamma as one table per panel.
#pragma once

#include <array>
#include <cstdint>

// Output level for each 8-bit input: round(255 * brightness * (v / 255)^gamma).
// Brightness 1 and gamma 1 give every value back unchanged.
std::array<std::uint8_t, 256> levelTable(double brightness, double gamma);
