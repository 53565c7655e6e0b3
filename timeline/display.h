// glowtessera: what the core knows of the display.
#pragma once

#include <cstdint>
#include <string>

// Refresh-rate fallback when the display reports none.
constexpr std::uint32_t fps = 60;

// Display refresh rate in Hz; turns playback time into frame numbers.
extern std::uint32_t actualFPS;

// "glowtessera", marked in a debug build.
std::string windowTitle();

// Where the 16 x 16 grid goes in a drawing area: square cells of whole
// pixels, as large as fit, the grid centred (black around it).
struct GridPlacement {
  int left = 0;
  int top = 0;
  int cell = 0;  // 0 when the area is smaller than 16 pixels
};

// Cell = floor(min(width, height) / 16); 512 x 512 gives the window's 32.
GridPlacement placeGrid(int width, int height);
