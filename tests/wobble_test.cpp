/*
 * Runs the wobble scene from its set-up and reads the sampled texels back from the frame, using a
 * texture whose words hold their own row and column. That texture goes in after wobble(), which
 * loads the scene's picture.
 */
#include <gtest/gtest.h>

#include "pixel/postprocess.h"
#include "scenes/wobble.h"

namespace {

// Texel (x, y) shows its row in green and its column in blue.
void fillCoordinateTexture() {
  for (std::uint32_t k = 0; k < texture.size(); ++k) texture[k] = 0xFF000000 | k;
}

TEST(WobbleScene, FirstFrameSamplesItsKnownTexels) {
  wobble();
  fillCoordinateTexture();
  Frame buffer{};
  wobble3(0, buffer);
  const struct {
    const char* name;
    std::size_t cell;
    std::uint32_t column, row;
  } cases[] = {
      {"top-left", 0, 255, 62},
      {"top-right: row wave wraps", 15, 200, 238},
  };
  for (const auto& c : cases) EXPECT_EQ(buffer[c.cell], 0xFF000000 | c.row << 8 | c.column) << c.name;
  for (std::uint32_t word : buffer) ASSERT_EQ(word >> 24, 255u) << "always full strength";
  EXPECT_EQ(fadeblack_intensity, 1.0f);
  EXPECT_EQ(fadewhite_intensity, 0.0f);
}

TEST(WobbleScene, RipplesMoveFromFrameToFrame) {
  // The set-up must restart the counters, as an earlier test may have moved them.
  wobble();
  fillCoordinateTexture();
  Frame first{}, second{};
  wobble3(0, first);
  wobble3(0, second);
  EXPECT_NE(first, second) << "the frame argument is ignored; the scene's own counters move";
  EXPECT_EQ(wobbleframe, 2);
  // Added in two steps because the comparison is exact and a single 0.008 could round differently.
  EXPECT_EQ(angle, (0.564f + 0.004f) + 0.004f);
}

}  // namespace
