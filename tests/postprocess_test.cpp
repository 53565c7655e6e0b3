/*
 * Tests the flash, white fade and black fade by running them over plain frames and reading the
 * resulting colours. Each pass applies its global level and then moves it for the next frame, so
 * repeated calls play out a fade over time. The fixture sets those levels and the timeline to rest
 * around each test, and a test then sets only the levels it needs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pixel/postprocess.h"
#include "test_frontend.h"

namespace {

// Post-processing with every level at rest and no beat in the frame.
class PostProcessing : public ::testing::Test {
 protected:
  void SetUp() override {
    setFrontEnd(clock);
    samplePos.store(0);
    startTimeline();  // frameKey = lastKey = 0.0.0: beatSync() is false
    flash_intensity = flash_maxint = 0;
    fadewhite_intensity = fadewhite_delta = 0;
    fadeblack_intensity = fadeblack_delta = 0;
  }
  // Resets again afterwards, because the levels are globals that other tests in the same program
  // would otherwise inherit.
  void TearDown() override { SetUp(); }

  // Runs all three passes over a black frame and returns the red channel.
  std::uint32_t passRed() {
    // A new black frame for each call makes the red channel show the current level alone; only the
    // levels carry over between calls.
    Frame frame{};
    flashOnBeat(false, 0xFFFFFF, frame);
    fadeWhite(frame);
    fadeBlack(frame);
    return (frame[0] >> 16) & 0xFF;
  }

  TestFrontEnd clock;
};

TEST_F(PostProcessing, FlashDiesAwayOverEightFrames) {
  flash_maxint = 0.2f;
  // The level falls by an eighth of the maximum, 0.025, each frame: 0.2 * 256 is cut to weight 51,
  // then 0.175 * 256 to 44. The two closing zeros show that it stops at 0.
  flash_intensity = flash_maxint;  // as a beat sets it
  std::vector<std::uint32_t> weights;
  for (int i = 0; i < 10; ++i) weights.push_back(passRed());
  // 255 * w / 256 per frame for w = 51, 44, 38, 31, 25, 19, 12, 6, 0, 0
  const std::vector<std::uint32_t> want{50, 43, 37, 30, 24, 18, 11, 5, 0, 0};
  EXPECT_EQ(weights, want);
}

TEST_F(PostProcessing, FlashHoldsWhenItsMaximumDropsToZero) {
  flash_maxint = 0.2f;
  flash_intensity = 0.2f;
  passRed();
  // The step is a share of the maximum, so a maximum of 0 makes it 0 and the level stays where the
  // first pass left it.
  flash_maxint = 0;
  const std::uint32_t held = passRed();
  EXPECT_EQ(passRed(), held);
  EXPECT_GT(held, 0u);
}

TEST_F(PostProcessing, FadesShowTheSetLevelFirstThenMove) {
  fadeblack_intensity = 1;
  fadeblack_delta = -0.06f;
  int firstVisible = -1;
  for (int frame = 1; frame <= 20 && firstVisible < 0; ++frame) {
    Frame f{};
    f.fill(0xFFFFFF);
    fadeBlack(f);
    if (frame == 1) {
      EXPECT_EQ(f[0], 0xFF000000u);
    }
    if (f[0] == 0xFFFFFFFFu) firstVisible = frame;
  }
  // Frame n shows 1 - 0.06 * (n - 1): frame 17 still has 0.04 of black, and frame 18 would be at
  // -0.02, which counts as none. Moving the level before showing it would give 17.
  EXPECT_EQ(firstVisible, 18);

  fadewhite_intensity = 0;
  fadewhite_delta = 0.06f;
  int firstWhite = -1;
  for (int frame = 1; frame <= 20 && firstWhite < 0; ++frame) {
    Frame f{};
    fadeWhite(f);
    if (frame == 1) {
      EXPECT_EQ(f[0], 0xFF000000u);
    }
    if (f[0] == 0xFFFFFFFFu) firstWhite = frame;
  }
  EXPECT_EQ(firstWhite, 18);
}

TEST_F(PostProcessing, WhiteThenBlackAtHalfLevels) {
  fadewhite_intensity = 0.5f;
  fadeblack_intensity = 0.5f;
  Frame frame{};
  frame.fill(0x808080);
  fadeWhite(frame);
  // Halfway from 128 to 255 is 191.5, cut to 191 (0xBF); half of that is 95 (0x5F). Black before
  // white would give 0x9F instead, so the order matters.
  EXPECT_EQ(frame[0], 0xFFBFBFBFu);
  fadeBlack(frame);
  EXPECT_EQ(frame[0], 0xFF5F5F5Fu);
}

TEST_F(PostProcessing, RestingPassesOnlyRaiseAlpha) {
  Frame frame{};
  // Alpha starts at 0 to show that passes at level 0 still write each word, setting alpha to 0xFF
  // and keeping the colour.
  frame.fill(0x00123456);
  flashOnBeat(false, 0xFFFFFF, frame);
  fadeWhite(frame);
  fadeBlack(frame);
  for (std::uint32_t word : frame) EXPECT_EQ(word, 0xFF123456u);
}

}  // namespace
