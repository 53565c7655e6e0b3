// The flash analysis against small synthetic runs whose answers are worked out
// by hand: square flashes at known rates, swings too small or too bright to
// count, partial flashes in the fields of each viewing, pictures that slide or
// flicker in place, red flashes, and flashing that goes on too long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flash/flash_analysis.h"
#include "pixel/luminance.h"
#include "pixel/viewing.h"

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

std::vector<FlashFrame> analyse(const std::vector<Frame>& run, const FlashViewing& viewing = fullScreenViewing()) {
  FlashAnalysis analysis(fps, viewing);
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

// White where lit(x, y) holds, on black.
Frame cellsLit(const std::function<bool(int, int)>& lit) {
  Frame frame = black;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (lit(x, y)) frame[static_cast<std::size_t>(y * 16 + x)] = 0xFFFFFFFF;
  return frame;
}

// The rectangle of w x h cells from (left, top), less `missing` cells of its last row.
Frame block(int left, int top, int w, int h, int missing = 0) {
  return cellsLit([=](int x, int y) {
    const bool inside = x >= left && x < left + w && y >= top && y < top + h;
    return inside && !(y == top + h - 1 && x >= left + w - missing);
  });
}

// A fixed scatter of cells, each its own: exactly half of them lit.
bool scattered(int x, int y) {
  const int cell = y * 16 + x;
  return ((cell * 37 + 11) % 256) < 128;
}

// A picture that slides `cellsPerFrame` cells left every `every` frames, for
// three seconds: grey levels from shade(x, y) at the slid-by place.
std::vector<Frame> slide(int every, int cellsPerFrame, const std::function<float(int, int)>& shade) {
  std::vector<Frame> run;
  for (int i = 0; i < 3 * static_cast<int>(fps); ++i) {
    Frame frame;
    const int offset = i / every * cellsPerFrame;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        frame[static_cast<std::size_t>(y * 16 + x)] = greyOfLuminance(shade(x + offset, y));
    run.push_back(frame);
  }
  return run;
}

float noise(int x, int y) {
  const unsigned h = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) * 1274126177u;
  return static_cast<float>(h >> 24) / 255.0f;
}

float waves(int x, int y) {
  return 0.5f + 0.25f * std::sin(static_cast<float>(x) * 0.9f) + 0.25f * std::sin(static_cast<float>(y) * 0.7f + static_cast<float>(x) * 0.3f);
}

struct ViewedRun {
  const char* name;
  std::function<std::vector<Frame>()> make;
  const char* viewing;
  int generalPerSecond;
  const char* verdict;
};

// Full screen on 16:9 counts 12 cells of any 10 x 6 block of cells (or 6 x
// 10); a panel counts 64 of the whole grid. What slides past is motion; what
// swaps its bright and dark cells in place flashes, even with the picture's
// mean unmoved.
TEST(FlashAnalysis, CountsEachFlashInTheWorstFieldAndTellsFlickerFromMotion) {
  const auto flashes = [](const Frame& lit) { return [lit] { return squareFlashes(4, 3, black, lit); }; };
  const std::vector<ViewedRun> runs = {
      {"a noise texture sliding a cell a frame", [] { return slide(1, 1, noise); }, "full-screen", 0, "pass"},
      {"a noise texture sliding two cells a frame", [] { return slide(1, 2, noise); }, "full-screen", 0, "pass"},
      {"smooth waves sliding a cell every four frames", [] { return slide(4, 1, waves); }, "full-screen", 0, "pass"},
      {"a scatter and its reversal, the mean unmoved",
       [] { return squareFlashes(4, 3, cellsLit(scattered), cellsLit([](int x, int y) { return !scattered(x, y); })); },
       "full-screen", 8, "fail"},
      {"a scatter reversed, seen on a panel",
       [] { return squareFlashes(4, 3, cellsLit(scattered), cellsLit([](int x, int y) { return !scattered(x, y); })); },
       "panel", 8, "fail"},
      {"12 cells mid-picture, a quarter of the field", flashes(block(6, 6, 4, 3)), "full-screen", 8, "fail"},
      {"11 cells mid-picture, just under", flashes(block(6, 6, 4, 3, 1)), "full-screen", 0, "pass"},
      {"two rows seven apart: only a field on its side holds 12",
       flashes(cellsLit([](int x, int y) { return x < 10 && (y == 3 || y == 10); })), "full-screen", 8, "fail"},
      {"a 4 x 4 corner", flashes(block(0, 0, 4, 4)), "full-screen", 8, "fail"},
      {"a 4 x 4 corner on a panel", flashes(block(0, 0, 4, 4)), "panel", 0, "pass"},
      {"the top two rows, a band along the edge", flashes(block(0, 0, 16, 2)), "full-screen", 8, "fail"},
      {"a tenth of the cells on a panel", flashes(partly(0xFFFFFFFF, 0xFF000000, 26)), "panel", 0, "pass"},
      {"half of the cells on a panel", flashes(partly(0xFFFFFFFF, 0xFF000000, 128)), "panel", 8, "fail"},
      {"56 cells in the window's 16 x 12", flashes(block(0, 0, 8, 7)), "window", 8, "fail"},
      {"55 cells in the window's 16 x 12", flashes(block(0, 0, 8, 7, 1)), "window", 0, "pass"},
  };
  for (const ViewedRun& run : runs) {
    SCOPED_TRACE(run.name);
    const std::vector<FlashFrame> frames = analyse(run.make(), *viewingNamed(run.viewing));
    EXPECT_EQ(most(frames, &FlashFrame::transitions), run.generalPerSecond);
    EXPECT_STREQ(runVerdict(frames), run.verdict);
  }
}

// Each named viewing gives the block and the cells of the table,
// rounded the safe way; a field in cells is taken as given, within bounds.
TEST(FlashViewing, NamesAndFieldsGiveTheBlockAndTheCellsThatCount) {
  struct Case {
    const char* text;
    int width, height, cells;
  };
  const Case cases[] = {
      {"full-screen", 10, 6, 12}, {"4:3", 8, 6, 9},  {"window", 16, 12, 56}, {"panel", 16, 16, 64},
      {"phone", 16, 16, 64},      {"12x8", 12, 8, 24}, {"9.5x5.3", 10, 6, 12}, {"1x1", 1, 1, 1},
      {"32x32", 16, 16, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<FlashViewing> viewing = viewingNamed(c.text);
    ASSERT_TRUE(viewing);
    const FieldBlock field = fieldBlock(*viewing);
    EXPECT_EQ(field.width, c.width);
    EXPECT_EQ(field.height, c.height);
    EXPECT_EQ(field.cells, c.cells);
  }
  for (const char* bad : {"", "fullscreen", "x", "10x", "x6", "0.5x6", "33x6", "10x6x2", "10 x 6", "ax6", "nanx6", "10x6 "})
    EXPECT_FALSE(viewingNamed(bad)) << bad;
  EXPECT_EQ(fullScreenViewing().name, "full-screen");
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
