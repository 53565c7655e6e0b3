// Where the grid goes on the screen: the largest whole cells that fit, centred.
#include <gtest/gtest.h>

#include "timeline/display.h"

namespace {

struct Case {
  int width, height;
  int left, top, cell;
};

TEST(PlaceGrid, LargestWholeCellsCentred) {
  const Case cases[] = {
      {512, 512, 0, 0, 32},       // the window
      {1280, 720, 280, 0, 45},    // bars left and right
      {720, 1280, 0, 280, 45},    // a portrait screen: bars above and below
      {1920, 1080, 424, 4, 67},   // 1080 / 16 is not whole: a thin border all round
      {3840, 2160, 840, 0, 135},  // 4K
      {1281, 721, 280, 0, 45},    // odd leftovers round the offset down
      {15, 600, 0, 0, 0},         // too small for one pixel per cell
      {0, 0, 0, 0, 0},
      {-5, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const GridPlacement got = placeGrid(c.width, c.height);
    EXPECT_EQ(got.left, c.left) << c.width << "x" << c.height;
    EXPECT_EQ(got.top, c.top) << c.width << "x" << c.height;
    EXPECT_EQ(got.cell, c.cell) << c.width << "x" << c.height;
  }
}

}  // namespace
