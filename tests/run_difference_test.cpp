// How far a tamed run strays from the default: changed frames, their change,
// and ghosts, an earlier picture showing through.
#include <gtest/gtest.h>

#include <vector>

#include "flash/run_difference.h"

namespace {

Frame uniform(std::uint32_t color) {
  Frame frame;
  frame.fill(color);
  return frame;
}

// The left half one grey, the right half another.
Frame halves(std::uint32_t left, std::uint32_t right) {
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | (i % 16 < 8 ? left : right) * 0x010101u;
  return frame;
}

// Each channel of a and b, averaged.
Frame blend(const Frame& a, const Frame& b) {
  Frame out;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = 0xFF000000u | ((((a[i] & 0xFEFEFE) >> 1) + ((b[i] & 0xFEFEFE) >> 1)) & 0xFFFFFF);
  return out;
}

TEST(RunDifference, FlipsOnlyWhenTwoCellsTradeTheirOrderByMoreThanFourLevels) {
  const Frame bright = halves(200, 40);  // left brighter than right
  // 128 x 128 of the 32640 pairs straddle the halves.
  const double straddling = 128.0 * 128.0 / 32640.0;
  struct Case {
    const char* name;
    Frame tamed;
    double flipped;
  };
  const Case cases[] = {
      {"the same frame", bright, 0},
      {"darker as a whole", halves(100, 20), 0},
      {"flatter: both halves grey", uniform(0xFF808080), 0},
      {"the halves swapped", halves(40, 200), straddling},
      {"the halves swapped, but by only 4 levels", halves(100, 104), 0},
      {"the halves swapped by 5 levels", halves(100, 105), straddling},
      {"half blended with the swapped picture", blend(bright, halves(0, 255)), straddling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(flippedPairShare(bright, c.tamed), c.flipped);
    EXPECT_EQ(isGhosted(bright, c.tamed), c.flipped > 0.01);
  }
}

// Luma weighs green the most: a pure green cell outshines a pure red one of
// the same level, and a flip between them counts.
TEST(RunDifference, WeighsChannelsAsLuma) {
  Frame plain = uniform(0xFF00FF00);
  Frame tamed = uniform(0xFF00FF00);
  for (std::size_t i = 0; i < 128; ++i) {
    plain[i] = 0xFFFF0000u;  // red, luma 76, darker than the green half (150)
    tamed[i] = 0xFFFFFFFFu;  // white, brighter than green
  }
  EXPECT_DOUBLE_EQ(flippedPairShare(plain, tamed), 128.0 * 128.0 / 32640.0);
}

TEST(RunDifference, CountsChangedFramesTheirChangeAndTheirGhosts) {
  const Frame a = halves(200, 40);
  const std::vector<Frame> plain = {a, a, a, a};
  const std::vector<Frame> tamed = {a, halves(190, 30), blend(a, halves(0, 255)), a};
  const RunDifference d = compareRuns(plain, tamed);
  EXPECT_EQ(d.frames, 4u);
  EXPECT_EQ(d.changed, 2u);
  EXPECT_EQ(d.ghosted, 1u);
  // Darker by 10 everywhere; the blend moves the left half to 100 and the right to 147.
  const double blendChange = (128.0 * (200 - 100) + 128.0 * (147 - 40)) * 3;
  EXPECT_DOUBLE_EQ(d.meanChangeOverChanged(), (10.0 * 768 + blendChange) / (2 * 768));
  EXPECT_DOUBLE_EQ(d.meanChangeOverRun(), (10.0 * 768 + blendChange) / (4 * 768));
  EXPECT_DOUBLE_EQ(d.changedShare(), 0.5);
  EXPECT_DOUBLE_EQ(d.ghostedShare(), 0.5);
}

}  // namespace
