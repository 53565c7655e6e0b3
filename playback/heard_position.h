// glowtessera: where the listener is in the music, from what was handed over.
//
// A sound server holds what it is given for a while before it is heard, and
// asks for more in bursts. The picture follows what is heard: the position
// handed over last, less what the server holds (the latency the program
// arranged), moved on by the time since that hand-over, and never past it (a
// server that ran dry plays nothing more until it gets more). With no latency
// the position is the one handed over, as with a device that plays at once.
#pragma once

#include <chrono>
#include <cstdint>

class HeardPosition {
 public:
  using Clock = std::chrono::steady_clock;

  void setLatency(std::uint64_t frames) { latency_ = frames; }
  std::uint64_t latency() const { return latency_; }

  // Playback starts afresh at `position` (a seek, a new device): from there,
  // even if that is behind what was heard before.
  void restart(std::uint64_t position) { heard_ = position; }

  // Heard at `now`, given the last hand-over: `handed` sample frames, counted
  // on across the soundtrack's end, at `handedAt`. Never less than before.
  std::uint64_t at(std::uint64_t handed, Clock::time_point handedAt, Clock::time_point now);

 private:
  std::uint64_t latency_ = 0;
  std::uint64_t heard_ = 0;
};

// Whole sample frames (44.1 kHz) in a stretch of time, without overflow
// however long; none for a negative one.
std::uint64_t framesIn(std::chrono::steady_clock::duration elapsed);
