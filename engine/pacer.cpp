// glowtessera: sleeping until the next frame's deadline.
#include "engine/pacer.h"

#include <thread>

FramePacer::FramePacer(std::uint32_t framesPerSecond) : framesPerSecond_(framesPerSecond ? framesPerSecond : 1) {}

FramePacer::Clock::time_point FramePacer::deadline(std::int64_t frame) const {
  const std::int64_t ns = frame * 1000000000 / framesPerSecond_;
  return origin_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

FramePacer::Clock::time_point FramePacer::nextDeadline(Clock::time_point now) {
  ++frame_;
  if (!started_ || now > deadline(frame_)) {  // the first frame, or a stall: start over from now
    started_ = true;
    origin_ = now;
    frame_ = 1;
  }
  return deadline(frame_);
}

void FramePacer::waitForNextFrame() { std::this_thread::sleep_until(nextDeadline(Clock::now())); }
