#include <gtest/gtest.h>

#include <cmath>

#include "pixel/convert.h"
#include "scenes/flare.h"

namespace {

constexpr std::uint32_t grey = 0xFF202020;

// A flare centred on column 16 - x, row 16 - y.
Flare flareAt(float x, float y, float scale, float brightness, std::uint32_t color = 0xFFFFFF) {
  return Flare{x, y, 0.0f, color, brightness, scale};
}

struct WeightCase {
  int column, row;
  std::uint32_t weight;  // weight the flare's colour is added with there
};

// Each listed pixel of a grey frame got the flare's colour with its weight.
void expectWeights(const Frame& buffer, const Flare& f, std::initializer_list<WeightCase> cases) {
  for (const WeightCase& c : cases)
    EXPECT_EQ(buffer[c.row * 16 + c.column], addRGB_fade(grey, f.color, c.weight))
        << "column " << c.column << ", row " << c.row;
}

Frame greyFrame() {
  Frame buffer;
  buffer.fill(grey);
  return buffer;
}

TEST(Gauss, IsExpOfMinusKXSquared) {
  EXPECT_EQ(gauss(0.0f, 0.3f), 1.0f);
  EXPECT_EQ(gauss(1.0f, 0.3f), 0.740818202f);
  EXPECT_EQ(gauss(-2.0f, 0.3f), gauss(2.0f, 0.3f));
}

TEST(RoundFlare, PeakAndFalloff) {
  const Flare f = flareAt(8, 8, 0.3f, 1.0f);
  Frame buffer = greyFrame();
  render_flare(f, buffer);
  expectWeights(buffer, f, {{8, 8, 255}, {9, 8, 188}, {8, 7, 188}, {6, 8, 76}, {0, 0, 0}});
}

TEST(RoundFlare, CentreIsSixteenMinusPosition) {
  const Flare f = flareAt(4, 12, 0.3f, 1.0f, 0x00FF00);
  Frame buffer = greyFrame();
  render_flare(f, buffer);
  expectWeights(buffer, f, {{12, 4, 255}, {13, 4, 188}, {4, 12, 0}});
}

TEST(RoundFlare, WeightsAboveFullSaturate) {
  const Flare f = flareAt(8, 8, 0.3f, 2.0f, 0x404040);
  Frame buffer{};
  render_flare(f, buffer);
  // Weight 510: 0x40 * 510 / 256 = 127, twice what a weight held at 255 gives.
  EXPECT_EQ(buffer[8 * 16 + 8], 0xFF7F7F7Fu);
  const Flare white = flareAt(8, 8, 0.3f, 2.0f);
  render_flare(white, buffer);
  EXPECT_EQ(buffer[8 * 16 + 8], 0xFFFFFFFFu);
}

TEST(RoundFlare, CentreOffTheGridStillAddsItsTail) {
  const Flare f = flareAt(-1, 8, 0.3f, 1.0f);  // centred on column 17
  Frame buffer = greyFrame();
  render_flare(f, buffer);
  expectWeights(buffer, f, {{15, 8, 76}, {14, 8, 17}, {15, 7, 56}});
}

// Centres on and around the grid, far enough out that whole glows are skipped
// as out of reach, and brightnesses for which the tail's weights are known to
// be 0 early, late or not at all: every word is still what its own pixel's
// weight gives.
TEST(RoundFlare, EveryPixelGetsItsOwnWeightWhereverTheCentreLies) {
  const std::pair<float, float> scaleAndBrightness[] = {{0.3f, 1.0f}, {0.05f, 0.85f}, {3.0f, 1.0f},
                                                         {0.3f, 0.2f}, {0.3f, 40.0f}, {0.1f, -1.0f}};
  for (const auto& [scale, brightness] : scaleAndBrightness) {
    for (float x = -40.0f; x < 56.0f; x += 1.37f) {
      for (float y = -40.0f; y < 56.0f; y += 1.37f) {
        const Flare f = flareAt(x, y, scale, brightness, 0x405060);
        Frame buffer;
        buffer.fill(0x00202020);
        render_flare(f, buffer);
        for (int r = 0; r < 16; ++r) {
          for (int c = 0; c < 16; ++c) {
            const float dx = (x - 8.0f) + static_cast<float>(c - 8), dy = (y - 8.0f) + static_cast<float>(r - 8);
            const std::uint32_t weight = truncToUint32(gauss(std::sqrt(dx * dx + dy * dy), scale) * 255.0f * brightness);
            ASSERT_EQ(buffer[r * 16 + c], addRGB_fade(0x00202020, f.color, weight))
                << "scale " << scale << ", brightness " << brightness << ", centre " << x << ", " << y << ", column " << c << ", row " << r;
          }
        }
      }
    }
  }
}

TEST(RayedFlare, NoiseAroundTheCircleNarrowsTheGlow) {
  // Scale 0.08 maps the circle onto 32 noise cells.
  const Flare f = flareAt(8, 8, 0.08f, 1.0f);
  Frame plain = greyFrame();
  render_flare(f, plain);
  expectWeights(plain, f, {{11, 8, 124}, {8, 11, 124}, {5, 8, 124}, {8, 5, 124}});

  Frame rays = greyFrame();
  render_flare_beams(f, 0.0f, 0.0f, rays);
  expectWeights(rays, f, {{8, 8, 255}, {11, 8, 113}, {8, 11, 113}, {5, 8, 122}, {8, 5, 104},
                          {10, 10, 121}, {6, 11, 73}});
}

TEST(RayedFlare, PhaseAndTurnMoveTheRays) {
  const Flare f = flareAt(8, 8, 0.08f, 1.0f);
  Frame buffer = greyFrame();
  render_flare_beams(f, 1.3f, 0.5f, buffer);
  expectWeights(buffer, f, {{8, 8, 255}, {11, 8, 108}, {8, 11, 115}, {5, 8, 115}, {8, 5, 101},
                            {10, 10, 123}, {6, 11, 78}});
}

TEST(RayedFlare, OffGridBrightFlare) {
  const Flare f = flareAt(-1, 6, 0.12f, 1.5f);  // centred on column 17, row 10
  Frame buffer = greyFrame();
  render_flare_beams(f, 0.7f, 2.25f, buffer);
  expectWeights(buffer, f, {{15, 10, 228}, {14, 8, 60}, {15, 13, 69}, {12, 10, 15}, {0, 0, 0}});
}

}  // namespace
