// glowtessera panels: where each cell of the frame lands on a panel's LEDs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// How the LEDs are chained: along rows or columns, every line the same way
// or back and forth (serpentine).
enum class Wiring { Rows, Serpentine, Columns, SerpentineColumns };
// The corner that holds LED 0, as the panel hangs.
enum class StartCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// How one panel (or one sub-panel of a tiled matrix) is wired.
struct PanelLayout {
  Wiring wiring = Wiring::Rows;
  StartCorner start = StartCorner::TopLeft;
  int rotate = 0;  // clockwise turn of the picture on the panel: 0, 90, 180 or 270
};

// A matrix of size x size LEDs, built from tilesAcross x tilesDown identical
// sub-panels chained by tileWiring from tileStart, each wired by layout.
// Every cell of the frame is a (size / 16)-square block of LEDs.
struct PanelGeometry {
  int size = 16;
  int tilesAcross = 1, tilesDown = 1;
  Wiring tileWiring = Wiring::Rows;
  StartCorner tileStart = StartCorner::TopLeft;
  PanelLayout layout;

  int leds() const { return size * size; }
};

constexpr int panelSide = 16;
constexpr int panelLeds = panelSide * panelSide;
constexpr int largestPanelSide = 256;

// The place in a width x height chain, wired by layout, of the LED at
// column x, row y (counted from the top left as the panel hangs). A turn by
// 90 or 270 needs a square.
int chainPosition(const PanelLayout& layout, int width, int height, int x, int y);

// The LED that shows frame cell (x, y) on a single 16 x 16 panel.
int ledIndex(const PanelLayout& layout, int x, int y);
// The LED in chain order at column x, row y of the whole matrix.
int ledIndex(const PanelGeometry& geometry, int x, int y);

// For each LED in chain order, the frame index (y * 16 + x) it shows.
std::vector<std::uint8_t> ledSources(const PanelGeometry& geometry);
// For each frame cell, one LED that shows it (the top-left of its block).
std::array<int, panelLeds> cellLeds(const PanelGeometry& geometry);
