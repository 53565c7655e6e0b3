// glowtessera: display facts shared by the front ends.
#include "timeline/display.h"

#include "timeline/demo.h"

// Keeps the display rate the frame loop counts with, and works out the window title and where the
// grid goes.
std::uint32_t actualFPS = fps;

std::string windowTitle() {
  const std::string title = "glowtessera";
  return debugEnable ? title + " (debug)" : title;
}

GridPlacement placeGrid(int width, int height) {
  // An 800 x 600 area gives cell 37, left 104 and top 4.
  const int cell = (width < height ? width : height) / 16;
  if (cell <= 0) return {};
  return {(width - 16 * cell) / 2, (height - 16 * cell) / 2, cell};
}
