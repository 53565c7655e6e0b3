#include <gtest/gtest.h>

#include "pixel/postprocess.h"
#include "scenes/noise.h"

namespace {

struct NoiseCase {
  float x, y;
  float want;
};

TEST(Noise, LatticeHashValues) {
  const NoiseCase cases[] = {
      {0, 0, 0.359104514f},
      {1, 0, 0.181775987f},
      {0, 1, 0.207806885f},
      {1, 1, 0.0817155838f},
      {-1, 0, 0.637949705f},              // -1 wraps to 0xFFFFFFFF before the sum
      {-1, -1, 0.653842688f},
      {123456, -654321, 0.202983677f},    // 57 * y wraps modulo 2^32
      {0.9f, 1.7f, 0.207806885f},         // fractions truncate: the point (0, 1)
      {-0.5f, 0, 0.359104514f},           // truncation toward zero, not floor
  };
  for (const NoiseCase& c : cases) EXPECT_EQ(noise2f(c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST(Noise, BilinearBlendUsesFloorCells) {
  const NoiseCase cases[] = {
      {0, 0, 0.359104514f},        // a lattice point is the hash there
      {0.5f, 0.5f, 0.207600743f},  // equal weights of the four corners
      {-0.5f, 0.25f, 0.49355346f}, // the cell from x = -1 to 0
      {3.75f, -2.5f, 0.24402611f},
  };
  for (const NoiseCase& c : cases) EXPECT_EQ(noise2d(c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST(NoiseScreen, FirstFrameAfterSetUp) {
  hz_noise();
  Frame buffer{};
  makenoise(0, buffer);
  struct Pixel {
    int index;
    std::uint32_t want;
  } pixels[] = {
      {0, 0xFF262626},    // noise 0.359 between 0x101010 and 0x505050
      {5, 0xFF1B1B1B},    // column 5 is lattice x = 1
      {80, 0xFF1D1D1D},   // row 5 is lattice y = 1
      {85, 0xFF151515},
      {15, 0xFF4D4D4D},
      {255, 0xFF303030},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(buffer[p.index], p.want) << "pixel " << p.index;
}

TEST(NoiseScreen, SetUpStartsABlackFadeInWithoutFlash) {
  flash_maxint = 0.5f;
  fadewhite_intensity = 0.25f;
  hz_noise();
  EXPECT_EQ(flash_maxint, 0.0f);
  EXPECT_EQ(fadeblack_intensity, 1.0f);
  EXPECT_EQ(fadeblack_delta, -0.0125f);
  EXPECT_EQ(fadewhite_intensity, 0.25f);  // the white fade is left alone
  fadewhite_intensity = 0;
}

TEST(NoiseScreen, DriftsPerCallWhateverTheFrameNumber) {
  hz_noise();
  Frame buffer{};
  makenoise(7, buffer);
  makenoise(7, buffer);
  makenoise(7, buffer);  // drawn 0.08 lattice units further on
  EXPECT_EQ(buffer[0], 0xFF262626u);
  EXPECT_EQ(buffer[5], 0xFF1D1D1Du);  // was 0xFF1B1B1B on the first frame
  EXPECT_EQ(buffer[80], 0xFF1C1C1Cu);
  EXPECT_EQ(buffer[255], 0xFF303030u);
}

TEST(NoiseScreen, ScaleAndDriftCanBeSteered) {
  hz_noise();
  setNoiseScale(1.0f);
  setNoiseDrift(0.0f, 0.0f, 0.0f);
  Frame buffer{};
  makenoise(0, buffer);
  makenoise(0, buffer);  // no drift: the same picture again
  // One lattice point per pixel.
  EXPECT_EQ(buffer[0], 0xFF262626u);
  EXPECT_EQ(buffer[1], 0xFF1B1B1Bu);
  EXPECT_EQ(buffer[16], 0xFF1D1D1Du);
  EXPECT_EQ(buffer[2 * 16 + 3], 0xFF3B3B3Bu);
}

}  // namespace
