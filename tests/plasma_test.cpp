#include <gtest/gtest.h>

#include "pixel/postprocess.h"
#include "scenes/plasma.h"

namespace {

struct PixelCase {
  int row, column;
  std::uint32_t want;
};

void expectPixels(const Frame& buffer, std::initializer_list<PixelCase> cases) {
  for (const PixelCase& c : cases)
    EXPECT_EQ(buffer[c.row * 16 + c.column], c.want) << "row " << c.row << ", column " << c.column;
}

TEST(SinePlasma, FirstFrame) {
  iso_plasma();
  Frame buffer{};
  plasma(0, buffer);
  expectPixels(buffer, {{0, 0, 0xFFB598D0}, {0, 15, 0xFF46B44E}, {15, 15, 0xFF9A7865}});
}

TEST(SinePlasma, ChannelsStayWithinTheWaveRange) {
  iso_plasma();
  Frame buffer{};
  for (int frame = 0; frame < 200; ++frame) {
    plasma(0, buffer);
    for (std::uint32_t word : buffer)
      for (int shift = 0; shift <= 16; shift += 8) EXPECT_LE((word >> shift) & 0xFF, 0xE0u);
  }
}

TEST(NoisePlasma, FirstFrame) {
  perlin_plasma();
  Frame buffer{};
  noiseplasma(0, buffer);
  // Row 15, column 0: blue held at 255 by the final clamp.
  expectPixels(buffer, {{0, 0, 0xFF725E89}, {15, 0, 0xFFF3BCFF}});
}

TEST(Plasmas, AdvancePerCallWhateverTheFrameNumber) {
  iso_plasma();
  Frame twice{};
  plasma(5, twice);
  plasma(5, twice);
  iso_plasma();
  Frame steps{};
  plasma(0, steps);
  plasma(1, steps);
  EXPECT_EQ(twice, steps);
  Frame first{};
  iso_plasma();
  plasma(0, first);
  EXPECT_NE(twice, first);
}

TEST(Plasmas, NoisePlasmaAlwaysStartsFromTheSamePicture) {
  perlin_plasma();
  Frame first{};
  noiseplasma(0, first);
  for (int i = 0; i < 50; ++i) noiseplasma(0, first);
  perlin_plasma();
  Frame again{};
  noiseplasma(0, again);
  perlin_plasma();
  Frame fresh{};
  noiseplasma(0, fresh);
  EXPECT_EQ(again, fresh);
  EXPECT_NE(first, fresh);
}

TEST(Plasmas, SetUpsAndFadesSteerThePostProcessing) {
  fadeblack_intensity = 0.7f;
  iso_plasma();
  EXPECT_EQ(flash_maxint, 0.2f);
  EXPECT_EQ(fadewhite_intensity, 1.0f);
  EXPECT_EQ(fadewhite_delta, -0.06f);
  EXPECT_EQ(fadeblack_intensity, 0.7f);  // left alone
  plasma_fadewhite();
  EXPECT_EQ(fadewhite_intensity, 0.0f);
  EXPECT_EQ(fadewhite_delta, 0.06f);
  perlin_plasma();
  EXPECT_EQ(fadewhite_intensity, 1.0f);
  EXPECT_EQ(fadewhite_delta, -0.06f);
  plasma_fadeblack();
  EXPECT_EQ(fadeblack_intensity, 0.0f);
  EXPECT_EQ(fadeblack_delta, 0.06f);
  fadewhite_intensity = fadewhite_delta = fadeblack_delta = flash_maxint = 0;
}

}  // namespace
