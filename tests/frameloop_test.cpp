#include <gtest/gtest.h>

#include "timeline/display.h"
#include "pixel/postprocess.h"
#include "test_frontend.h"

namespace {

// Every test starts the script afresh on its own scripted clock.
class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    loopMode = false;
    actualFPS = 60;
    setFrontEnd(clock);
    samplePos.store(0);
    startTimeline();
  }
  void TearDown() override {
    loopMode = false;
    actualFPS = 60;
  }

  TestFrontEnd clock;
};

TEST_F(FrameLoop, FirstFrameIsFrameZeroWithoutFlash) {
  clock.frameAt(0);
  EXPECT_EQ(currentKeyIndex(), 0);
  EXPECT_EQ(currentFrameNumber(), 0);
  EXPECT_FALSE(beatSync());
  ASSERT_EQ(clock.frames.size(), 1u);
}

TEST_F(FrameLoop, KeyBecomesCurrentOnlyPastItsStart) {
  const std::uint32_t start = sampleNum(timeline()[1]);
  clock.frameAt(start);
  EXPECT_EQ(currentKeyIndex(), 0) << "a position at the start still belongs to the previous key";
  clock.frameAt(start + 1);
  EXPECT_EQ(currentKeyIndex(), 1);
  EXPECT_EQ(currentFrameNumber(), 0);
}

TEST_F(FrameLoop, StallTakesOneKeyPerFrame) {
  const std::uint32_t late = sampleNum(timeline()[5]) + 100;
  for (std::int64_t expected = 1; expected <= 5; ++expected) {
    clock.frameAt(late);
    EXPECT_EQ(currentKeyIndex(), expected);
  }
  clock.frameAt(late);
  EXPECT_EQ(currentKeyIndex(), 5);
  EXPECT_EQ(clock.frames.size(), 6u) << "every skipped key's effect still ran for a frame";
}

// The snare keys each add 0.1 to the white fade, which falls 0.01 per frame:
// the level counts how many of their set-ups ran.
TEST_F(FrameLoop, StalledKeysRunEachSetUpOnce) {
  jumpTo(90);
  fadewhite_intensity = 0;
  const std::uint32_t late = sampleNum(timeline()[105]) + 10;
  for (int k = 1; k <= 5; ++k) {
    clock.frameAt(late);
    EXPECT_EQ(currentKeyIndex(), 90 + k);
    EXPECT_NEAR(fadewhite_intensity, 0.09f * static_cast<float>(k), 1e-5f) << "after snare key " << 90 + k;
  }
  fadewhite_intensity = 0;
  fadewhite_delta = 0;
}

TEST_F(FrameLoop, KeyWithoutSetUpStillSwitches) {
  jumpTo(62);
  clock.frameAt(sampleNum(timeline()[63]) + 1);
  EXPECT_EQ(currentKeyIndex(), 63);
}

// beatSync() holds only inside the frame, so the flash it starts is what shows it.
TEST_F(FrameLoop, BeatFlashStartsOnTheFirstFrameOfABeat) {
  flash_maxint = 0.2f;
  flash_intensity = 0;
  clock.frameAt(3 * stepSamples + 10);  // step 3
  EXPECT_EQ(flash_intensity, 0.0f);
  clock.frameAt(beatSamples + 10);  // next beat, step 0: flash at 0.2, then one decay step
  EXPECT_FLOAT_EQ(flash_intensity, 0.175f);
  clock.frameAt(beatSamples + 20);
  EXPECT_FLOAT_EQ(flash_intensity, 0.15f);
  flash_maxint = 0;
  flash_intensity = 0;
}

TEST_F(FrameLoop, JumpOntoStepZeroAfterStepThreeCountsAsABeat) {
  flash_maxint = 0.2f;
  flash_intensity = 0;
  clock.frameAt(3 * stepSamples + 10);  // step 3
  jumpTo(71);                            // bar 24, step 0
  clock.frameAt(sampleNum(timeline()[71]) + 10);
  EXPECT_FLOAT_EQ(flash_intensity, flash_maxint - flash_maxint / 8);
  flash_maxint = 0;
  flash_intensity = 0;
}

TEST_F(FrameLoop, FrameNumbersFollowTheDisplayRate) {
  struct Case {
    std::uint32_t fps;
    std::uint32_t elapsed;
    std::int64_t frame;
  };
  const Case cases[] = {{60, 44100, 60}, {144, 44100, 144}, {60, 735, 1}, {144, 306, 0}, {144, 307, 1}};
  jumpTo(71);  // the sine plasma's key lasts several seconds
  const std::uint32_t start = sampleNum(timeline()[71]);
  for (const Case& c : cases) {
    actualFPS = c.fps;
    clock.frameAt(start + c.elapsed);
    EXPECT_EQ(currentFrameNumber(), c.frame) << c.fps << " Hz after " << c.elapsed;
  }
}

TEST_F(FrameLoop, FrameNumberFormulaWrapsIn32Bits) {
  // Position behind the key start (just after a jump): the unsigned difference wraps.
  jumpTo(62);
  clock.frameAt(sampleNum(timeline()[62]) - 1);
  EXPECT_EQ(currentFrameNumber(), static_cast<std::int64_t>((60u * 0xFFFFFFFFu) / 44100u));
}

TEST_F(FrameLoop, EndWithoutLoopExits) {
  jumpTo(117);
  EXPECT_THROW(clock.frameAt(10577952 + 1), DemoEnded);
}

TEST_F(FrameLoop, EndWithLoopRestartsInTheSameFrame) {
  loopMode = true;
  jumpTo(117);
  clock.seeks.clear();
  clock.frameAt(10577952 + 1);
  EXPECT_EQ(currentKeyIndex(), 0);
  ASSERT_EQ(clock.seeks.size(), 1u);
  EXPECT_EQ(clock.seeks[0], 0u);
  EXPECT_EQ(samplePos.load(), 0u);
  EXPECT_EQ(currentFrameNumber(), 0);
  EXPECT_EQ(timeline()[static_cast<std::size_t>(currentKeyIndex())].effect, timeline()[0].effect);
}

// The music wrapped to its start between two frames, past the last key
// unseen: the script still ends, or restarts in loop mode.
TEST_F(FrameLoop, MusicWrappedPastTheEndStillEndsTheScript) {
  jumpTo(117);
  clock.frameAt(10577952 - 5000);
  ++playbackWraps;
  EXPECT_THROW(clock.frameAt(2000), DemoEnded);

  loopMode = true;
  jumpTo(117);
  clock.frameAt(10577952 - 5000);
  clock.seeks.clear();
  ++playbackWraps;
  clock.frameAt(2000);
  EXPECT_EQ(currentKeyIndex(), 0);
  ASSERT_EQ(clock.seeks.size(), 1u);
  EXPECT_EQ(clock.seeks[0], 0u);
  clock.frameAt(3000);  // the restart's seek forgot the wrap
  EXPECT_EQ(currentKeyIndex(), 0);
}

TEST_F(FrameLoop, JumpSeeksAndRunsTheSetUp) {
  clock.seeks.clear();
  jumpTo(71);
  EXPECT_EQ(currentKeyIndex(), 71);
  EXPECT_EQ(samplePos.load(), sampleNum(timeline()[71]));
  ASSERT_EQ(clock.seeks.size(), 1u);
  EXPECT_EQ(clock.seeks[0], sampleNum(timeline()[71]));
}

TEST_F(FrameLoop, ReSyncFindsTheKeyOfThePosition) {
  struct Case {
    std::uint32_t position;
    std::int64_t key;
  };
  const Case cases[] = {{0, 0}, {651264, 61}, {651265, 62}, {8059392 + 5088 * 3 + 7, 94}, {10577953, 117}};
  for (const Case& c : cases) {
    samplePos.store(c.position);
    reSync();
    EXPECT_EQ(currentKeyIndex(), c.key) << c.position;
  }
}

TEST_F(FrameLoop, PostProcessingRunsOnEveryFrame) {
  fadeblack_intensity = 0;
  fadeblack_delta = 0;
  fadewhite_intensity = 1;
  fadewhite_delta = 0;
  clock.frameAt(100);
  for (std::uint32_t word : clock.frames.back()) EXPECT_EQ(word, 0xFFFFFFFFu);
  fadewhite_intensity = 0;
}

}  // namespace
