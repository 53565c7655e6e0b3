// The show on the wall clock: sample frames since the epoch to the nanosecond,
// pass edges, frame instants from 1970 to 2200, start times read and written,
// and steps told from slews.
#include <gtest/gtest.h>

#include <string>

#include "playback/wall_clock.h"

namespace {

constexpr WallNanos second = nanosPerSecond;
constexpr WallNanos epoch = defaultShowEpoch;
// One pass is 240.0130612244897959... s.
constexpr WallNanos passNanosCeil = 240013061225;

// Flooring matters before the epoch: 1 ns earlier is sample -1, where truncation would give 0 and
// make sample 0 last twice as long.
TEST(WallClock, SampleFramesSinceTheEpochAreFloored) {
  struct Case {
    WallNanos elapsed;
    std::int64_t samples;
  } cases[] = {
      {0, 0},
      {1, 0},
      {22675, 0},  // 1 / 44100 s is 22675.7 ns
      {22676, 1},
      {second, 44100},
      {second - 1, 44099},
      {-1, -1},
      {-second, -44100},
      {-second - 1, -44101},
      // 230 years, seconds and nanoseconds apart: no overflow.
      {7258118399 * second + 999999999, 7258118399 * 44100 + 44099},
      {-7258118399 * second, -7258118399 * 44100},
  };
  // Multiplying the nanoseconds by 44100 in 64 bits would overflow after about 58 hours, so the
  // cases centuries away hold only if the conversion avoids that product.
  for (const Case& c : cases) EXPECT_EQ(samplesSince(epoch, epoch + c.elapsed), c.samples) << c.elapsed;
  EXPECT_EQ(samplesSince(0, latestWallTime - 1), 7258118399 * 44100 + 44099);
}

// A pass ends between two nanoseconds, at 240013061224.49, so the rounded-up length is the first
// instant of the next pass and one less still shows the last sample. After 1000 passes the
// rounded-up lengths are some 510 ns late, well inside sample 0, which lasts over 22000 ns.
TEST(WallClock, PassesWrapAtTheSoundtracksEnd) {
  struct Case {
    WallNanos at;
    std::int64_t pass;
    std::uint32_t sample;
  } cases[] = {
      {epoch, 0, 0},
      {epoch + 240 * second, 0, 10584000},
      {epoch + passNanosCeil - 1, 0, passFrames - 1},
      {epoch + passNanosCeil, 1, 0},
      {epoch - 1, -1, passFrames - 1},
      {epoch + 1000 * (passNanosCeil - 1) + 1000, 1000, 0},
  };
  for (const Case& c : cases) {
    const ShowPosition position = showPositionAt(epoch, c.at);
    EXPECT_EQ(position.pass, c.pass) << c.at - epoch;
    EXPECT_EQ(position.sample, c.sample) << c.at - epoch;
  }
}

// Instants are rounded up to whole nanoseconds: frame 1 at 60 fps falls at 16666666.67 and becomes
// 16666667. Before the epoch, up means towards it, so pass -1 starts at -240013061224, hence the +
// 1 below.
TEST(WallClock, FramesFallAtThePassStartPlusNOverFps) {
  EXPECT_EQ(framesPerPass(60), 14401);  // frame 14400 at 240 s, 13 ms before the end
  EXPECT_EQ(framesPerPass(1), 241);
  EXPECT_EQ(framesPerPass(1000), 240014);
  EXPECT_EQ(frameSample(14400, 60), 10584000u);
  EXPECT_EQ(frameSample(1, 60), 735u);
  EXPECT_EQ(frameInstant(epoch, {0, 0}, 60), epoch);
  EXPECT_EQ(frameInstant(epoch, {0, 1}, 60), epoch + 16666667);
  EXPECT_EQ(frameInstant(epoch, {0, 14400}, 60), epoch + 240 * second);
  EXPECT_EQ(frameInstant(epoch, {1, 0}, 60), epoch + passNanosCeil);
  EXPECT_EQ(frameInstant(epoch, {-1, 0}, 60), epoch - passNanosCeil + 1);
  EXPECT_EQ(followingFrame({0, 14400}, 60), (ShowFrame{1, 0}));
  EXPECT_EQ(followingFrame({-1, 14399}, 60), (ShowFrame{-1, 14400}));
}

// A frame due exactly now still counts as next; one nanosecond later it is the one after. The last
// frame of pass -1 falls at -13061224, so from -13061223 on the next is frame 0 of pass 0.
TEST(WallClock, TheNextFrameIsTheFirstNotYetDue) {
  struct Case {
    WallNanos at;
    ShowFrame next;
  } cases[] = {
      {epoch, {0, 0}},
      {epoch + 1, {0, 1}},
      {epoch + 16666667, {0, 1}},
      {epoch + 16666668, {0, 2}},
      {epoch + 240 * second, {0, 14400}},
      {epoch + 240 * second + 1, {1, 0}},
      {epoch - 1, {0, 0}},
      {epoch - 13061223, {0, 0}},
      {epoch - 13061224, {-1, 14400}},  // the last frame of the pass before
      {epoch - 13061225, {-1, 14400}},
  };
  for (const Case& c : cases) EXPECT_EQ(nextFrameAt(epoch, c.at, 60), c.next) << c.at - epoch;
}

// Far from the epoch, either way, at odd rates: each instant lies between the
// frame before and the one it names.
TEST(WallClock, FrameInstantsHoldFrom1970To2200) {
  const WallNanos instants[] = {0, 1, 951782400 * second + 123456789, latestWallTime - 1};
  for (const std::uint32_t fps : {1u, 24u, 60u, 144u, 1000u}) {
    for (const WallNanos now : instants) {
      const ShowFrame next = nextFrameAt(epoch, now, fps);
      EXPECT_GE(frameInstant(epoch, next, fps), now) << fps << " " << now;
      // The division cuts the frame length and the rounded instants can add one nanosecond: at 60
      // fps the wait must stay below 16666666 + 1. A longer one would mean that a frame was
      // skipped.
      EXPECT_LT(frameInstant(epoch, next, fps) - now, second / fps + 1) << fps << " " << now;
    }
  }
}

// An offset is subtracted to reach UTC, so 19:30 at +01:30 is 18:00Z. Fraction digits count from
// the left: .25 is 250000000 ns.
TEST(WallClock, StartTimesAreReadInUtcOrUnixSeconds) {
  struct Case {
    const char* text;
    WallNanos instant;
  } cases[] = {
      {"2026-12-24T18:00:00Z", 1798135200 * second},
      {"2026-12-24T19:30:00+01:30", 1798135200 * second},
      {"2026-12-24T13:00:00-05:00", 1798135200 * second},
      {"2026-12-24T18:00:00.25Z", 1798135200 * second + 250000000},
      {"2000-02-29T00:00:00.000000001Z", 951782400 * second + 1},
      {"1970-01-01T00:00:00Z", 0},
      {"2199-12-31T23:59:59.999999999Z", latestWallTime - 1},
      {"1798135200", 1798135200 * second},
      {"1798135200.5", 1798135200 * second + 500000000},
      {"0", 0},
      {"7258118399.999999999", latestWallTime - 1},
  };
  for (const Case& c : cases) {
    const std::optional<WallNanos> instant = parseWallTime(c.text);
    ASSERT_TRUE(instant) << c.text;
    EXPECT_EQ(*instant, c.instant) << c.text;
  }
}

// The range is checked after the offset is applied, and its upper end is exclusive: 7258118400 is
// the first second of 2200. 2100 is no leap year although 2000 is, and ten fraction digits are
// finer than a nanosecond.
TEST(WallClock, MalformedAndOutOfRangeStartTimesAreNone) {
  const char* bad[] = {
      "",
      "tomorrow",
      "2026-12-24",
      "2026-12-24T18:00:00",  // no zone: local time would differ between machines
      "2026-12-24 18:00:00Z",
      "2026-12-24T18:00Z",
      "2026-13-01T00:00:00Z",
      "2026-02-29T00:00:00Z",
      "2100-02-29T00:00:00Z",
      "2026-12-32T00:00:00Z",
      "2026-12-24T24:00:00Z",
      "2026-12-24T18:60:00Z",
      "2026-12-24T18:00:60Z",
      "2026-12-24T18:00:00.Z",
      "2026-12-24T18:00:00.1234567891Z",
      "2026-12-24T18:00:00+1:00",
      "2026-12-24T18:00:00+24:00",
      "2026-12-24T18:00:00Zjunk",
      "1969-12-31T23:59:59Z",
      "1970-01-01T00:30:00+01:00",  // 1969 in UTC
      "2200-01-01T00:00:00Z",
      "7258118400",
      "99999999999999999999",
      "-1",
      "+1798135200",
      "1798135200.",
      "1798135200s",
      " 1798135200",
  };
  for (const char* text : bad) EXPECT_FALSE(parseWallTime(text)) << text;
}

TEST(WallClock, StartTimesAreWrittenBackInUtc) {
  const char* texts[] = {"2026-12-24T18:00:00Z", "2026-12-24T18:00:00.25Z", "2000-02-29T00:00:00.000000001Z",
                         "1970-01-01T00:00:00Z", "2199-12-31T23:59:59.999999999Z"};
  // Only texts already in the written form come back unchanged: UTC with Z, and no trailing zeros
  // in the fraction.
  for (const char* text : texts) EXPECT_EQ(formatWallTime(*parseWallTime(text)), text);
  EXPECT_EQ(formatWallTime(defaultShowEpoch), "2026-01-01T00:00:00Z");
}

// A slew of 500 ppm for ten minutes of frames never counts; a step does, once.
TEST(WallClock, StepsAreToldFromSlews) {
  WallStepWatch watch;
  WallNanos wall = epoch;
  // The monotonic clock starts at an unrelated value, since only its differences matter.
  std::int64_t monotonic = 5 * second;
  EXPECT_EQ(watch.observe(wall, monotonic), 0);
  // The slew adds up to 36000 * 8333 ns, about 0.3 s, ten times the 30 ms step reported below.
  // Comparing with the first reading instead of a recent one would therefore report a step here.
  for (int frame = 0; frame < 36000; ++frame) {
    monotonic += 16666667;
    wall += 16666667 + 8333;
    ASSERT_EQ(watch.observe(wall, monotonic), 0) << frame;
  }
  struct Step {
    WallNanos by;
    // What observe must return: 30 ms counts as a step and 15 ms does not. The ignored 15 ms must
    // not turn up in the next result either, which is exactly -3600 s.
    WallNanos seen;
  } steps[] = {{second, second}, {-30000000, -30000000}, {15000000, 0}, {-3600 * second, -3600 * second}};
  for (const Step& step : steps) {
    monotonic += 16666667;
    wall += 16666667 + step.by;
    EXPECT_EQ(watch.observe(wall, monotonic), step.seen) << step.by;
    monotonic += 16666667;
    wall += 16666667;
    // One frame later, at the normal pace, the step must not be reported again.
    EXPECT_EQ(watch.observe(wall, monotonic), 0) << step.by;
  }
}

}  // namespace
