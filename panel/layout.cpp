// glowtessera panels: where each cell of the frame lands on a panel's LEDs.
#include "panel/layout.h"

namespace {

constexpr int last = panelSide - 1;

struct Spot {
  int column, row;
};

// Turns the picture clockwise: where cell (x, y) sits on the panel.
Spot rotated(int rotate, int x, int y) {
  switch (rotate) {
    case 90: return {last - y, x};
    case 180: return {last - x, last - y};
    case 270: return {y, last - x};
    default: return {x, y};
  }
}

// Counts columns and rows from the corner that holds LED 0.
Spot fromStart(StartCorner start, Spot spot) {
  const bool right = start == StartCorner::TopRight || start == StartCorner::BottomRight;
  const bool bottom = start == StartCorner::BottomLeft || start == StartCorner::BottomRight;
  return {right ? last - spot.column : spot.column, bottom ? last - spot.row : spot.row};
}

// A chain along lines of 16; a serpentine runs every other line backwards.
int chainIndex(int line, int along, bool serpentine) {
  return line * panelSide + (serpentine && line % 2 == 1 ? last - along : along);
}

}  // namespace

int ledIndex(const PanelLayout& layout, int x, int y) {
  const Spot spot = fromStart(layout.start, rotated(layout.rotate, x, y));
  switch (layout.wiring) {
    case Wiring::Serpentine: return chainIndex(spot.row, spot.column, true);
    case Wiring::Columns: return chainIndex(spot.column, spot.row, false);
    case Wiring::SerpentineColumns: return chainIndex(spot.column, spot.row, true);
    default: return chainIndex(spot.row, spot.column, false);
  }
}

std::array<std::uint8_t, panelLeds> ledSources(const PanelLayout& layout) {
  std::array<std::uint8_t, panelLeds> sources{};
  for (int y = 0; y < panelSide; ++y)
    for (int x = 0; x < panelSide; ++x)
      sources[static_cast<std::size_t>(ledIndex(layout, x, y))] = static_cast<std::uint8_t>(y * panelSide + x);
  return sources;
}
