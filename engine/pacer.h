// glowtessera: a steady frame rate where nothing else paces the loop.
//
// With vsync the present call paces the frame loop. Without it (no vsync, a
// hidden window, no window at all) the loop sleeps until each frame's
// deadline on the monotonic clock instead of spinning a core.
#pragma once

#include <chrono>
#include <cstdint>

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(std::uint32_t framesPerSecond);

  // The deadline of the frame after one that ends at `now`. Deadlines lie
  // exactly n / fps seconds after the schedule's origin, so they never drift;
  // a loop that falls more than a frame behind starts a new schedule at `now`
  // rather than hurrying through the frames it missed.
  Clock::time_point nextDeadline(Clock::time_point now);

  // Sleeps until nextDeadline(Clock::now()).
  void waitForNextFrame();

 private:
  std::uint32_t framesPerSecond_;
  Clock::time_point origin_{};
  std::int64_t frame_ = 0;
  bool started_ = false;

  Clock::time_point deadline(std::int64_t frame) const;
};
