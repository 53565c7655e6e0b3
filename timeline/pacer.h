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

// Tells from the loop's own speed whether presenting waits for vertical sync.
// Some drivers accept vsync and ignore it; a loop that runs at over one and a
// half times the refresh rate for a quarter of a second is not being paced by
// its present call, and from then on paces itself. With real vsync the loop
// never gets there: a few frames queued at the start do not reach the limit.
class VsyncWatch {
 public:
  using Clock = FramePacer::Clock;

  explicit VsyncWatch(std::uint32_t framesPerSecond);

  // Counts a frame that ended at `now` with only its present call to pace it.
  void frameShown(Clock::time_point now);
  // Forgets the frames counted so far, after the loop has paced itself for a
  // while (a hidden window) and so learnt nothing about present.
  void restart() { counting_ = false; }
  // False for good once the loop has been seen running too fast.
  bool presentPaces() const { return presentPaces_; }

 private:
  std::uint32_t framesPerSecond_;
  Clock::time_point windowStart_{};
  std::int64_t frames_ = 0;
  bool counting_ = false;
  bool presentPaces_ = true;
};
