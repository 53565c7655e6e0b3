// The flash analysis against small synthetic runs whose answers are worked out
// by hand: square flashes at known rates, swings too small or too bright to
// count, partial flashes, red flashes, and flashing that goes on too long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flash/flash_analysis.h"
#include "pixel/luminance.h"

namespace {

constexpr std::uint32_t fps = 60;

// The grey whose relative luminance is nearest to the one asked for.
std::uint32_t greyOfLuminance(float luminance) {
  std::uint32_t best = 0;
  for (std::uint32_t byte = 1; byte < 256; ++byte)
    if (std::fabs(linearChannel(byte) - luminance) < std::fabs(linearChannel(best) - luminance)) best = byte;
  return 0xFF000000u | best << 16 | best << 8 | best;
}

// The first `lit` cells in color, the rest in background.
Frame partly(std::uint32_t color, std::uint32_t background, std::size_t lit) {
  Frame frame;
  frame.fill(background);
  std::fill(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(lit), color);
  return frame;
}

Frame uniform(std::uint32_t color) { return partly(color, color, 0); }

// A run that alternates between two frames, starting on `first`, `rate`
// times a second for `seconds`, then holds `first` for a second.
std::vector<Frame> squareFlashes(double rate, double seconds, const Frame& first, const Frame& second) {
  std::vector<Frame> run;
  const auto flashing = static_cast<std::size_t>(seconds * fps);
  for (std::size_t i = 0; i < flashing; ++i) {
    const auto half = static_cast<std::size_t>(std::floor(static_cast<double>(i) * 2.0 * rate / fps));
    run.push_back(half % 2 == 0 ? first : second);
  }
  run.insert(run.end(), fps, first);
  return run;
}

// Four flashes a second that rise to white in one frame and fade back to
// black over twelve, each step of the fade too small to count on its own.
std::vector<Frame> riseAndSlowFade(double seconds) {
  std::vector<Frame> run;
  const auto frames = static_cast<std::size_t>(seconds * fps);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t phase = i % 15;
    const float level = phase <= 12 ? 1.0f - static_cast<float>(phase) / 12.0f : 0.0f;
    run.push_back(uniform(greyOfLuminance(level)));
  }
  return run;
}

// A slow full swing between black and white, one cycle every two seconds.
std::vector<Frame> slowSine(double seconds) {
  std::vector<Frame> run;
  const auto frames = static_cast<std::size_t>(seconds * fps);
  for (std::size_t i = 0; i < frames; ++i) {
    const double level = 0.5 - 0.5 * std::cos(3.141592653589793 * static_cast<double>(i) / fps);
    run.push_back(uniform(greyOfLuminance(static_cast<float>(level))));
  }
  return run;
}

std::vector<FlashFrame> analyse(const std::vector<Frame>& run) {
  FlashAnalysis analysis(fps);
  for (const Frame& frame : run) analysis.add(frame);
  return analysis.finish();
}

int most(const std::vector<FlashFrame>& frames, int FlashFrame::*count) {
  int highest = 0;
  for (const FlashFrame& frame : frames) highest = std::max(highest, frame.*count);
  return highest;
}

const Frame black = uniform(0xFF000000);
const Frame white = uniform(0xFFFFFFFF);

struct SyntheticRun {
  const char* name;
  std::function<std::vector<Frame>()> make;
  int generalPerSecond;  // most transitions in any one second
  int redPerSecond;
  const char* verdict;
};

TEST(FlashAnalysis, SyntheticRunsCountTheFlashesTheDefinitionsCount) {
  const std::vector<SyntheticRun> runs = {
      {"2 flashes a second", [] { return squareFlashes(2, 3, black, white); }, 4, 0, "warn"},
      {"3 flashes a second, the most that passes", [] { return squareFlashes(3, 3, black, white); }, 6, 0, "warn"},
      {"3.5 flashes a second", [] { return squareFlashes(3.5, 3, black, white); }, 7, 0, "fail"},
      {"4 flashes a second", [] { return squareFlashes(4, 3, black, white); }, 8, 0, "fail"},
      {"a swing of 0.05 only",
       [] { return squareFlashes(4, 3, uniform(greyOfLuminance(0.30f)), uniform(greyOfLuminance(0.35f))); }, 0, 0,
       "pass"},
      {"two bright states above 0.8",
       [] { return squareFlashes(4, 3, uniform(greyOfLuminance(0.85f)), white); }, 0, 0, "pass"},
      {"a slow sine", [] { return slowSine(6); }, 2, 0, "pass"},
      {"saturated red against black", [] { return squareFlashes(4, 3, black, uniform(0xFFFF0000)); }, 8, 8, "fail"},
      {"dim saturated red, too dark for a general flash",
       [] { return squareFlashes(4, 3, black, uniform(0xFF800000)); }, 0, 8, "fail"},
      {"bright but unsaturated red", [] { return squareFlashes(4, 3, uniform(0xFF402020), uniform(0xFF803030)); },
       0, 0, "pass"},
      {"a tenth of the cells", [] { return squareFlashes(4, 3, black, partly(0xFFFFFFFF, 0xFF000000, 26)); }, 0, 0,
       "pass"},
      {"half of the cells", [] { return squareFlashes(4, 3, black, partly(0xFFFFFFFF, 0xFF000000, 128)); }, 8, 0,
       "fail"},
      {"rise in one frame, fade over twelve", [] { return riseAndSlowFade(3); }, 8, 0, "fail"},
      {"2 flashes a second for 5 s: extended", [] { return squareFlashes(2, 5, black, white); }, 4, 0, "fail"},
  };
  for (const SyntheticRun& run : runs) {
    SCOPED_TRACE(run.name);
    const std::vector<FlashFrame> frames = analyse(run.make());
    EXPECT_EQ(most(frames, &FlashFrame::transitions), run.generalPerSecond);
    EXPECT_EQ(most(frames, &FlashFrame::redTransitions), run.redPerSecond);
    EXPECT_STREQ(runVerdict(frames), run.verdict);
  }
}

TEST(FlashAnalysis, FlashingCountsAsExtendedOnlyWhenItFillsFourSecondsOfFive) {
  for (const double seconds : {3.0, 5.0}) {
    SCOPED_TRACE(seconds);
    const std::vector<FlashFrame> frames = analyse(squareFlashes(2, seconds, black, white));
    const auto extended = stretchesOf(frames, {FlashVerdict::Extended});
    const auto warned = stretchesOf(frames, {FlashVerdict::Warn, FlashVerdict::Extended});
    ASSERT_EQ(warned.size(), 1u);
    // The fourth transition (at 1 s) starts the warning; it lasts until a
    // second after the last one.
    EXPECT_EQ(warned[0].first, fps);
    if (seconds < 4) {
      EXPECT_TRUE(extended.empty());
    } else {
      ASSERT_EQ(extended.size(), 1u);
      EXPECT_EQ(extended[0].first, warned[0].first);
      EXPECT_EQ(extended[0].last, warned[0].last);
    }
  }
}

TEST(FlashAnalysis, ReportsThePicturesMeanAndTheShareOfCellsThatChanged) {
  const std::vector<FlashFrame> frames = analyse({black, partly(0xFFFFFFFF, 0xFF000000, 64), white});
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FLOAT_EQ(frames[0].luminance, 0.0f);
  EXPECT_FLOAT_EQ(frames[1].luminance, 0.25f);
  EXPECT_FLOAT_EQ(frames[1].changedArea, 0.25f);
  EXPECT_FLOAT_EQ(frames[2].changedArea, 1.0f);
  EXPECT_FLOAT_EQ(analyse({uniform(0xFFFF0000)})[0].red, 320.0f);
}

}  // namespace
