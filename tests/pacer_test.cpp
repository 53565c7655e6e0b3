// The frame pacer: deadlines one period apart without drift, a new schedule after a stall.
#include <gtest/gtest.h>

#include "engine/pacer.h"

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

}  // namespace
