// glowtessera panels: where each cell of the frame lands on a panel's LEDs.
#include "panel/layout.h"

namespace {

// Maps cells of the 16 x 16 frame to places along the LED chain. A position is turned with the
// picture, then counted from the corner of LED 0, then numbered along rows or columns. A tiled
// matrix goes through this twice, once for the tile and once inside it. The two tables at the end
// hold that mapping in opposite directions.
struct Spot {
  int column, row;
};

// Turns the picture clockwise on a square of `side`: where (x, y) sits.
Spot rotated(int rotate, int side, int x, int y) {
  const int last = side - 1;
  switch (rotate) {
    // With side 16, (3, 2) goes to (13, 3), and the top left corner to the top right.
    case 90: return {last - y, x};
    case 180: return {last - x, last - y};
    case 270: return {y, last - x};
    default: return {x, y};
  }
}

// Counts columns and rows from the corner that holds LED 0.
Spot fromStart(StartCorner start, int width, int height, Spot spot) {
  const bool right = start == StartCorner::TopRight || start == StartCorner::BottomRight;
  const bool bottom = start == StartCorner::BottomLeft || start == StartCorner::BottomRight;
  return {right ? width - 1 - spot.column : spot.column, bottom ? height - 1 - spot.row : spot.row};
}

// A chain along lines of `length`; a serpentine runs every other line backwards.
int chainIndex(int line, int along, int length, bool serpentine) {
  return line * length + (serpentine && line % 2 == 1 ? length - 1 - along : along);
}

}  // namespace

int chainPosition(const PanelLayout& layout, int width, int height, int x, int y) {
  // rotated() knows only one side length, so a half turn of an oblong tile is worked out here with
  // both.
  const Spot turned = layout.rotate == 180 && width != height ? Spot{width - 1 - x, height - 1 - y}
                                                              : rotated(layout.rotate, width, x, y);
  const Spot spot = fromStart(layout.start, width, height, turned);
  switch (layout.wiring) {
    case Wiring::Serpentine: return chainIndex(spot.row, spot.column, width, true);
    case Wiring::Columns: return chainIndex(spot.column, spot.row, height, false);
    case Wiring::SerpentineColumns: return chainIndex(spot.column, spot.row, height, true);
    default: return chainIndex(spot.row, spot.column, width, false);
  }
}

int ledIndex(const PanelLayout& layout, int x, int y) { return chainPosition(layout, panelSide, panelSide, x, y); }

int ledIndex(const PanelGeometry& geometry, int x, int y) {
  const int width = geometry.size / geometry.tilesAcross, height = geometry.size / geometry.tilesDown;
  const PanelLayout tileChain{geometry.tileWiring, geometry.tileStart, 0};
  const int tile = chainPosition(tileChain, geometry.tilesAcross, geometry.tilesDown, x / width, y / height);
  // Each earlier tile takes up width * height LEDs. For size 32 in 2 x 2 tiles, all by rows from
  // the top left, (20, 5) is in tile 1: 256 + 5 * 16 + 4 = 340.
  return tile * width * height + chainPosition(geometry.layout, width, height, x % width, y % height);
}

std::vector<std::uint8_t> ledSources(const PanelGeometry& geometry) {
  std::vector<std::uint8_t> sources(static_cast<std::size_t>(geometry.leds()));
  // The size must be a multiple of 16 and not 0, so that cell numbers stay within 0 to 255 and fit
  // a byte.
  const int block = geometry.size / panelSide;
  for (int y = 0; y < geometry.size; ++y)
    for (int x = 0; x < geometry.size; ++x)
      sources[static_cast<std::size_t>(ledIndex(geometry, x, y))] =
          static_cast<std::uint8_t>(y / block * panelSide + x / block);
  return sources;
}

std::array<int, panelLeds> cellLeds(const PanelGeometry& geometry) {
  std::array<int, panelLeds> leds{};
  const int block = geometry.size / panelSide;
  for (int y = 0; y < panelSide; ++y)
    for (int x = 0; x < panelSide; ++x)
      leds[static_cast<std::size_t>(y * panelSide + x)] = ledIndex(geometry, x * block, y * block);
  return leds;
}
