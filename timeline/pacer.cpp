// glowtessera: sleeping until the next frame's deadline.
#include "timeline/pacer.h"

#include <thread>

namespace {

constexpr std::chrono::milliseconds vsyncWatchWindow{250};

}  // namespace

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

VsyncWatch::VsyncWatch(std::uint32_t framesPerSecond) : framesPerSecond_(framesPerSecond ? framesPerSecond : 1) {}

void VsyncWatch::frameShown(Clock::time_point now) {
  if (!counting_) {  // this frame's start is unknown: count from its end
    counting_ = true;
    windowStart_ = now;
    frames_ = 0;
    return;
  }
  ++frames_;
  if (now - windowStart_ < vsyncWatchWindow) return;
  const std::int64_t elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - windowStart_).count();
  // frames / elapsed > 1.5 x fps, in whole numbers
  if (frames_ * 2 * 1'000'000'000 > 3 * static_cast<std::int64_t>(framesPerSecond_) * elapsedNs) presentPaces_ = false;
  windowStart_ = now;
  frames_ = 0;
}
