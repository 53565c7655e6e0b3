// glowtessera: how the demo is watched, as the flash analysis needs it.
//
// A flash counts when it covers a quarter of any 10° field of the viewer's
// eye. How many of the grid's cells such a field holds depends on the
// screen and how much of it the grid fills.
#pragma once

#include <optional>
#include <string>

struct FlashViewing {
  std::string name;
  // The 10° field in cells; it may be larger than the grid.
  float fieldWidth;
  float fieldHeight;
};

// Full screen on a 16:9 display: the grid is the screen's height, and a 10°
// field is a third of the screen each way (640 x 360 of 1920 x 1080).
const FlashViewing& fullScreenViewing();

// "full-screen", "4:3", "window", "panel", "phone", or a field in cells as
// WxH ("9.5x5.3"); nothing for anything else.
std::optional<FlashViewing> viewingNamed(const std::string& text);

// The field as the analysis counts it, in whole cells and rounded the safe
// way: the block is each side of the field rounded up (no larger than the
// grid), in either orientation, and a flash counts once it covers a quarter
// of the field's area rounded down.
struct FieldBlock {
  int width;
  int height;
  int cells;  // changed cells in one block that make a flash
};
FieldBlock fieldBlock(const FlashViewing& viewing);

// "full-screen (10° field 9.5 x 5.3 cells: 12 cells of any 10 x 6 block)".
std::string describeViewing(const FlashViewing& viewing);
