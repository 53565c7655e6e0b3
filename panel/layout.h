// glowtessera panels: where each cell of the frame lands on a panel's LEDs.
#pragma once

#include <array>
#include <cstdint>

// How the LEDs are chained: along rows or columns, every line the same way
// or back and forth (serpentine).
enum class Wiring { Rows, Serpentine, Columns, SerpentineColumns };
// The corner that holds LED 0, as the panel hangs.
enum class StartCorner { TopLeft, TopRight, BottomLeft, BottomRight };

struct PanelLayout {
  Wiring wiring = Wiring::Rows;
  StartCorner start = StartCorner::TopLeft;
  int rotate = 0;  // clockwise turn of the picture on the panel: 0, 90, 180 or 270
};

constexpr int panelSide = 16;
constexpr int panelLeds = panelSide * panelSide;

// The LED that shows frame cell (x, y), y = 0 at the top.
int ledIndex(const PanelLayout& layout, int x, int y);

// For each LED in chain order, the frame index (y * 16 + x) it shows.
std::array<std::uint8_t, panelLeds> ledSources(const PanelLayout& layout);
