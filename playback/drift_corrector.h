// glowtessera: keeping what is heard on a clock the front end chooses.
//
// A sound device's clock runs at its own rate, up to about 100 ppm off the
// system's, so music played from it drifts from any other clock. Once a frame
// the clock tells the corrector how far the music heard is from where it
// should be heard; the corrector answers with a rate of single sample frames
// to repeat (the music is ahead) or drop (behind), which the device callback
// spreads over what it hands over, each where the music is quietest
// (setPlaybackCorrection). An error too large to catch up unheard (a start, a
// step of the clock) is one seek instead. It reads no clock of its own.
#pragma once

#include <cstdint>

class DriftCorrector {
 public:
  // At most one sample frame in a thousand: a device 500 ppm off, and as much
  // again to catch up. A repeated or dropped frame in a smooth signal is a
  // step far below what is heard.
  static constexpr std::int32_t maxRatePpm = 1000;
  // 45 ms: more than the heard position ever jitters, less than would take a
  // minute to catch up at the rate above.
  static constexpr std::int64_t seekFrames = 2000;

  struct Step {
    bool seek = false;         // move playback so that the target is heard once the server has played what it holds
    std::int32_t ratePpm = 0;  // per million sample frames played: repeated (positive) or dropped (negative)
  };

  // `error`: heard minus the target, in sample frames, measured `elapsed`
  // sample frames after the last measurement; `held`: what the server holds
  // and has yet to play, which it still plays after a seek.
  Step next(std::int64_t error, std::uint64_t elapsed, std::uint64_t held);

 private:
  bool fresh_ = true;          // the next measurement starts the filter
  std::uint64_t holding_ = 0;  // sample frames to ignore, after a seek
  double filtered_ = 0;        // the error, smoothed over the heard position's jitter
  double driftPpm_ = 0;        // the device's own rate as far as learnt: the integral part

  std::int32_t rate(double ppm) const;
};

// heard - target, in sample frames, the nearer way round a soundtrack of
// `length` sample frames (both count on across its end from any origin);
// heard - target itself while the length is not known (0).
std::int64_t heardError(std::uint64_t heard, std::uint64_t target, std::uint64_t length);
