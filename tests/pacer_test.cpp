// The frame pacer: deadlines one period apart without drift, a new schedule after a stall.
#include <gtest/gtest.h>

#include "timeline/pacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::nanoseconds;

Clock::time_point at(std::int64_t ns) { return Clock::time_point(std::chrono::duration_cast<Clock::duration>(nanoseconds(ns))); }
std::int64_t ns(Clock::time_point t) { return std::chrono::duration_cast<nanoseconds>(t.time_since_epoch()).count(); }

TEST(FramePacer, DeadlinesFollowTheOriginWithoutDrift) {
  FramePacer pacer(60);
  EXPECT_EQ(ns(pacer.nextDeadline(at(1000))), 1000 + 16666666);
  std::int64_t last = 0;
  for (std::int64_t frame = 2; frame <= 600; ++frame) last = ns(pacer.nextDeadline(at(1000 + (frame - 1) * 16666666)));
  EXPECT_EQ(last, 1000 + 10'000'000'000);  // 600 frames are exactly ten seconds
}

TEST(FramePacer, EarlyFramesWaitLateFramesStartOver) {
  FramePacer pacer(50);
  EXPECT_EQ(ns(pacer.nextDeadline(at(0))), 20'000'000);
  EXPECT_EQ(ns(pacer.nextDeadline(at(5'000'000))), 40'000'000);   // early: the schedule holds
  EXPECT_EQ(ns(pacer.nextDeadline(at(40'000'000))), 60'000'000);  // exactly on time still holds
  EXPECT_EQ(ns(pacer.nextDeadline(at(500'000'000))), 520'000'000);  // a stall: no burst of catch-up frames
}

// Frames `interval` ns apart, counted from `start`; returns what the watch says after them.
bool pacedAfter(VsyncWatch& watch, std::int64_t start, std::int64_t interval, int frames) {
  for (int i = 0; i < frames; ++i) watch.frameShown(at(start + i * interval));
  return watch.presentPaces();
}

TEST(VsyncWatch, TellsAnUnpacedLoopOnlyAfterAQuarterSecondWellAboveTheRate) {
  struct Case {
    const char* what;
    std::int64_t interval;
    int frames;
    bool paced;
  };
  const Case cases[] = {
      {"vsync at 60 Hz for two seconds", 16'666'667, 120, true},
      {"vsync at 85 Hz on a display that says 60", 11'764'706, 200, true},
      {"a 144 Hz loop on a display that says 60", 6'944'444, 60, false},
      {"an unpaced loop, not yet a quarter second", 100'000, 2000, true},
      {"an unpaced loop for a quarter second", 100'000, 2600, false},
  };
  for (const Case& c : cases) {
    VsyncWatch watch(60);
    EXPECT_EQ(pacedAfter(watch, 0, c.interval, c.frames), c.paced) << c.what;
  }
}

TEST(VsyncWatch, QueuedFramesAtTheStartAndPausesDoNotCount) {
  VsyncWatch watch(60);
  EXPECT_TRUE(pacedAfter(watch, 0, 1'000'000, 3));                     // a driver queue filling up
  EXPECT_TRUE(pacedAfter(watch, 3'000'000, 16'666'667, 30));            // then vsync
  watch.restart();                                                      // the window was hidden
  EXPECT_TRUE(pacedAfter(watch, 2'000'000'000, 16'666'667, 30));        // a long gap is not a slow frame
  EXPECT_FALSE(pacedAfter(watch, 2'500'000'000, 1'000'000, 300));       // a driver that ignores vsync
  EXPECT_FALSE(pacedAfter(watch, 3'000'000'000, 16'666'667, 100));      // is not trusted again
}

}  // namespace
