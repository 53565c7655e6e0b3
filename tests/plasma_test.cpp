/*
 * Pins down the sine and noise plasmas by exact pixels, by their channel range and by how their
 * state advances. A set-up call puts an effect at its start, and each later call draws one frame
 * and moves the effect on, so a picture depends on the number of calls since the set-up. The
 * set-ups and fade functions also write the global post-processing levels, which the last test
 * reads directly without drawing anything.
 */
#include <gtest/gtest.h>

#include "pixel/postprocess.h"
#include "scenes/plasma.h"

namespace {

struct PixelCase {
  int row, column;
  std::uint32_t want;
};

// Frames are 16 words wide, so row 7, column 9 is word 7 * 16 + 9 = 121.
void expectPixels(const Frame& buffer, std::initializer_list<PixelCase> cases) {
  for (const PixelCase& c : cases)
    EXPECT_EQ(buffer[c.row * 16 + c.column], c.want) << "row " << c.row << ", column " << c.column;
}

// The frame drawn after the given number of calls since the set-up.
template <typename SetUp, typename Effect>
Frame frameAfter(SetUp setUp, Effect effect, int calls) {
  setUp();
  Frame buffer{};
  // The bound is inclusive: 0 still draws the first frame, and 37 draws 38 and returns the last,
  // each over the one before.
  for (int i = 0; i <= calls; ++i) effect(0, buffer);
  return buffer;
}

TEST(SinePlasma, FramesFromTheSetUp) {
  expectPixels(frameAfter(iso_plasma, plasma, 0),
               {{0, 0, 0xFFB598D0}, {0, 15, 0xFF46B44E}, {15, 15, 0xFF9A7865}, {7, 9, 0xFF57D686}});
  expectPixels(frameAfter(iso_plasma, plasma, 37),
               {{0, 0, 0xFFBD71DD}, {0, 15, 0xFF3D8F9F}, {15, 15, 0xFFA2BF7B}, {7, 9, 0xFF5DD2BC}});
}

TEST(SinePlasma, ChannelsStayWithinTheWaveRange) {
  iso_plasma();
  Frame buffer{};
  for (int frame = 0; frame < 200; ++frame) {
    plasma(0, buffer);
    // Shifts 0, 8 and 16 cover the three colour bytes and leave out alpha, which is 0xFF and would
    // break the limit.
    for (std::uint32_t word : buffer)
      for (int shift = 0; shift <= 16; shift += 8) EXPECT_LE((word >> shift) & 0xFF, 0xE0u);
  }
}

// These pixels change if any layer colour byte (0xFF812CCC, 0xFFAA995E,
// 0xFF6081B3: the set-up's colours darkened to 80 %) is off by one.
TEST(NoisePlasma, FramesFromTheSetUp) {
  expectPixels(frameAfter(perlin_plasma, noiseplasma, 0),
               {{0, 0, 0xFF725E89},
                {15, 0, 0xFFF3BCFF},  // blue held at 255 by the final clamp
                {7, 9, 0xFFAA84D4},
                {15, 15, 0xFF45325A},
                {8, 3, 0xFFFFEAFF},
                {3, 12, 0xFF8869AB},
                {12, 5, 0xFFFFCDFF},
                {5, 1, 0xFFD2AFFD}});
  expectPixels(frameAfter(perlin_plasma, noiseplasma, 37),
               {{0, 0, 0xFF628693},
                {15, 0, 0xFFA99BD6},
                {7, 9, 0xFFF79DFF},
                {15, 15, 0xFF44345E},
                {8, 3, 0xFFFFE9FF},
                {3, 12, 0xFFB561D1},
                {12, 5, 0xFFC5AAF8},
                {5, 1, 0xFFFFCBFF}});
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
  // Two calls with frame number 5 must match calls numbered 0 and 1, so the argument has no say in
  // the picture.
  EXPECT_EQ(twice, steps);
  Frame first{};
  iso_plasma();
  plasma(0, first);
  // Without this check, a plasma that never moved would pass the comparison above.
  EXPECT_NE(twice, first);
}

TEST(Plasmas, NoisePlasmaAlwaysStartsFromTheSamePicture) {
  perlin_plasma();
  Frame first{};
  noiseplasma(0, first);
  // Moves the effect 50 frames on, so that the next set-up has something to undo. The two later
  // pictures then follow histories of different length, and they match only if the set-up resets
  // all the state that shows.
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
  // A value that neither a set-up nor a fade here writes, so finding it again proves that
  // iso_plasma does not touch the black level.
  fadeblack_intensity = 0.7f;
  iso_plasma();
  EXPECT_EQ(flash_maxint, 0.2f);
  EXPECT_EQ(fadewhite_intensity, 1.0f);
  // White starts full and falls by 0.06 a frame, opening the scene out of white; plasma_fadewhite
  // does the reverse, from 0 upwards.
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
  // Puts the globals back to rest for tests that run later. The black level is already 0 after
  // plasma_fadeblack.
  fadewhite_intensity = fadewhite_delta = fadeblack_delta = flash_maxint = 0;
}

}  // namespace
