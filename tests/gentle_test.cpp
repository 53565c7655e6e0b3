// Gentle mode: the passes' white capped where it is made, and the safety net
// that dims a flashing picture as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flash/flash_analysis.h"
#include "flash/run_difference.h"
#include "pixel/gentle.h"
#include "pixel/luminance.h"
#include "pixel/postprocess.h"

namespace {

Frame uniform(std::uint32_t color) {
  Frame frame;
  frame.fill(color);
  return frame;
}

// Cells in a ramp of colours up to `top` per channel, each cell its own;
// blue enough that none is a saturated red (gentle mode's reds are their own
// case).
Frame ramp(std::uint32_t top = 255) {
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(i);
    const auto scaled = [top](std::uint32_t c) { return c * top / 255; };
    frame[i] = 0xFF000000u | (scaled(v) << 16) | (scaled((v * 7) & 0xFF) << 8) | scaled(255 - v / 4);
  }
  return frame;
}

float cellLuminance(std::uint32_t word) { return relativeLuminance(linearRGB(word)); }

// The largest change of any cell's luminance from one frame to the other.
float largestCellSwing(const Frame& from, const Frame& to) {
  float largest = 0;
  for (std::size_t i = 0; i < from.size(); ++i)
    largest = std::max(largest, std::fabs(cellLuminance(to[i]) - cellLuminance(from[i])));
  return largest;
}

// The post-processing levels, set for one case and put back afterwards.
class GentlePasses : public ::testing::Test {
 protected:
  void TearDown() override { setLevels(0, 0, 0, 0); }

  static void setLevels(float flashMax, float flash, float white, float black) {
    flash_maxint = flashMax;
    flash_intensity = flash;
    fadewhite_intensity = white;
    fadeblack_intensity = black;
    fadewhite_delta = 0;
    fadeblack_delta = 0;
  }
};

// Each source of white swings the picture well under the 0.1 of luminance
// that makes a transition, on any picture, and moves none of the levels.
TEST_F(GentlePasses, EverySourceSwingsEachCellUnderATransition) {
  struct Case {
    const char* name;
    Frame picture;
    float flashMax, white;
    float atMost;  // the cap, and a byte's rounding
  };
  const Case cases[] = {
      {"beat flash on black", uniform(0xFF000000), 0.2f, 0, gentleFlashLight + 0.001f},
      {"beat flash on mid-grey", uniform(0xFF808080), 0.2f, 0, gentleFlashLight + 0.004f},
      {"beat flash on white", uniform(0xFFFFFFFF), 0.2f, 0, 0},
      {"beat flash on a ramp", ramp(), 0.2f, 0, gentleFlashLight + 0.005f},
      {"full flash on a ramp", ramp(), 1.0f, 0, gentleFlashLight + 0.005f},
      {"fade through white on black", uniform(0xFF000000), 0, 1.0f, gentleFadeLight + 0.001f},
      {"fade through white on mid-grey", uniform(0xFF808080), 0, 1.0f, gentleFadeLight + 0.004f},
      {"fade half way to white on a ramp", ramp(), 0, 0.5f, gentleFadeLight + 0.005f},
      {"flash and white fade together", ramp(), 0.2f, 1.0f, gentleFadeLight + 0.005f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLevels(c.flashMax, 0, c.white, 0);
    Frame shown = c.picture;
    gentlePasses(true, shown);
    EXPECT_LE(largestCellSwing(c.picture, shown), c.atMost);
    EXPECT_LT(largestCellSwing(c.picture, shown), 0.1f);
    EXPECT_EQ(flash_intensity, 0.0f) << "the levels are the default passes' to move";
    EXPECT_EQ(fadewhite_intensity, c.white);
  }
}

// The flash still marks the beat on a dark picture, and its faint tail and
// the fade to black are drawn exactly as the default passes draw them.
TEST_F(GentlePasses, KeepTheBeatAndDrawWhatIsAlreadyGentleAsTheDefault) {
  setLevels(0.2f, 0, 0, 0);
  Frame onBeat = uniform(0xFF000000);
  gentlePasses(true, onBeat);
  EXPECT_GT(cellLuminance(onBeat[0]), 0.02f) << "a visible mark on the beat";

  const struct {
    const char* name;
    float flash, black;
  } alreadyGentle[] = {{"the flash's last frame", 0.025f, 0}, {"a fade half way to black", 0, 0.5f}};
  for (const auto& c : alreadyGentle) {
    SCOPED_TRACE(c.name);
    setLevels(0.2f, c.flash, 0, c.black);
    // Below mid-grey a 5-level step is under the cap: near white it is not.
    Frame gentle = ramp(127);
    gentlePasses(false, gentle);
    Frame plain = ramp(127);
    flashOnBeat(false, 0xFFFFFF, plain);
    fadeWhite(plain);
    fadeBlack(plain);
    EXPECT_EQ(gentle, plain);
  }
}

// Reds short of saturated, as bright as before and still red: the deepest
// red, an orange, dim reds (the darkest, where bytes are coarse, turn a
// near-black grey); what is not a saturated red is left as it is.
TEST_F(GentlePasses, KeepRedsShortOfSaturatedAtTheirLuminance) {
  const std::uint32_t reds[] = {0xFFFF0000, 0xFF800000, 0xFF010000, 0xFF030000, 0xFFFF6428, 0xFFE01008, 0xFFFF2A2A};
  for (const std::uint32_t red : reds) {
    SCOPED_TRACE(red);
    Frame shown = uniform(red);
    gentlePasses(false, shown);
    const LinearRGB before = linearRGB(red);
    const LinearRGB after = linearRGB(shown[0]);
    EXPECT_FALSE(isSaturatedRed(after));
    EXPECT_NEAR(relativeLuminance(after), relativeLuminance(before), 0.004f);
    if (before.r > 0.01f) {
      EXPECT_GT(after.r, 2.0f * std::max(after.g, after.b)) << "still red";
    }
    EXPECT_EQ(shown[0] >> 24, red >> 24);
  }
  for (const std::uint32_t other : {0xFF000000u, 0xFF808080u, 0xFFFF8080u, 0xFF20C040u}) {
    Frame shown = uniform(other);
    gentlePasses(false, shown);
    EXPECT_EQ(shown[0], other);
  }
}

// Shows `frames` in order after a fresh start, returning what was shown.
std::vector<Frame> shown(const std::vector<Frame>& frames, std::uint32_t fps) {
  forgetSwing();
  std::vector<Frame> out;
  for (Frame frame : frames) {
    limitSwing(frame, fps);
    out.push_back(frame);
  }
  return out;
}

// Black and white, `every` frames each, for `seconds`.
std::vector<Frame> strobe(std::uint32_t fps, std::uint32_t every, std::uint32_t seconds) {
  std::vector<Frame> frames;
  for (std::uint32_t i = 0; i < fps * seconds; ++i)
    frames.push_back(uniform((i / every) % 2 ? 0xFFFFFFFFu : 0xFF000000u));
  return frames;
}

std::vector<FlashVerdict> verdictsOf(const std::vector<Frame>& frames, std::uint32_t fps) {
  FlashAnalysis analysis(fps);
  for (const Frame& frame : frames) analysis.add(frame);
  std::vector<FlashVerdict> verdicts;
  for (const FlashFrame& f : analysis.finish()) verdicts.push_back(f.verdict);
  return verdicts;
}

// A strobe that fails the analysis on its own passes it once through the net,
// at any frame rate, and every frame shown is its own picture, dimmed.
TEST(GentleNet, DimsAStrobeUntilItPassesWithoutMixingFrames) {
  for (const std::uint32_t fps : {24u, 60u, 144u}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    const std::vector<Frame> frames = strobe(fps, std::max(1u, fps / 10), 6);
    const std::vector<FlashVerdict> before = verdictsOf(frames, fps);
    ASSERT_NE(std::count(before.begin(), before.end(), FlashVerdict::Fail), 0) << "the strobe must fail by itself";
    const std::vector<Frame> out = shown(frames, fps);
    const std::vector<FlashVerdict> after = verdictsOf(out, fps);
    EXPECT_EQ(std::count(after.begin(), after.end(), FlashVerdict::Fail), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), FlashVerdict::Extended), 0);
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_LE(out[i][0] & 0xFF, frames[i][0] & 0xFF) << "frame " << i << " only ever dimmed";
  }
}

// A flash over a quarter of a full-screen field, and a red one, fail the
// analysis on their own and pass once through the passes and the net.
TEST_F(GentlePasses, AndTheNetTameAPartialFlashAndARedOne) {
  Frame lit = uniform(0xFF000000);
  Frame red = uniform(0xFF000000);
  for (std::size_t y = 6; y < 9; ++y)
    for (std::size_t x = 6; x < 10; ++x) {
      lit[y * 16 + x] = 0xFFFFFFFF;
      red[y * 16 + x] = 0xFFFF0000;
    }
  for (const Frame& flash : {lit, red}) {
    std::vector<Frame> frames;
    for (std::uint32_t i = 0; i < 240; ++i) frames.push_back(i / 8 % 2 ? flash : uniform(0xFF000000));
    const std::vector<FlashVerdict> before = verdictsOf(frames, 60);
    ASSERT_NE(std::count(before.begin(), before.end(), FlashVerdict::Fail), 0);
    forgetSwing();
    for (Frame& frame : frames) {
      gentlePasses(false, frame);
      limitSwing(frame, 60);
    }
    const std::vector<FlashVerdict> after = verdictsOf(frames, 60);
    EXPECT_EQ(std::count(after.begin(), after.end(), FlashVerdict::Fail), 0) << (flash == lit ? "white" : "red");
    EXPECT_EQ(std::count(after.begin(), after.end(), FlashVerdict::Extended), 0);
  }
}

// What does not flash passes untouched: a single cut to white, a fade, a
// texture sliding past; and a gain keeps every cell's order of brightness.
TEST(GentleNet, PassesWhatDoesNotFlashAndNeverTurnsCellsOrder) {
  std::vector<Frame> cut(30, uniform(0xFF000000));
  std::fill(cut.begin() + 10, cut.end(), uniform(0xFFFFFFFF));
  EXPECT_EQ(shown(cut, 60), cut);

  std::vector<Frame> fade;
  for (std::uint32_t level = 0; level < 256; level += 15) fade.push_back(uniform(0xFF000000u | level * 0x010101u));
  EXPECT_EQ(shown(fade, 60), fade);

  // The ramp flashing against black: dimmed, each cell in its own order (a
  // gain keeps the order of linear luminance exactly; 8-bit luma follows it
  // but for a pair of near-equal cells of very different hue).
  std::vector<Frame> flashing;
  for (int i = 0; i < 120; ++i) flashing.push_back(i % 6 < 3 ? ramp() : uniform(0xFF000000));
  const std::vector<Frame> out = shown(flashing, 60);
  EXPECT_NE(out, flashing) << "the net had something to do";
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_LT(flippedPairShare(flashing[i], out[i]), 0.0001) << "frame " << i;
}

TEST(GentleNet, StartsAfreshWhenTold) {
  shown(strobe(60, 3, 2), 60);
  forgetSwing();
  Frame white = uniform(0xFFFFFFFF);
  limitSwing(white, 60);
  EXPECT_EQ(white, uniform(0xFFFFFFFF)) << "after forgetSwing nothing came before";
}

}  // namespace
