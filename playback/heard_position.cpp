// glowtessera: the heard position between the sound server's bursts.
#include "playback/heard_position.h"

#include <algorithm>

#include "timeline/timeline.h"

std::uint64_t framesIn(std::chrono::steady_clock::duration elapsed) {
  using std::chrono::nanoseconds;
  constexpr std::int64_t second = 1000000000;
  const std::int64_t ns = std::chrono::duration_cast<nanoseconds>(elapsed).count();
  if (ns <= 0) return 0;
  return static_cast<std::uint64_t>(ns / second * sampleRate + ns % second * sampleRate / second);
}

std::uint64_t HeardPosition::at(std::uint64_t handed, Clock::time_point handedAt, Clock::time_point now) {
  // Played on since the hand-over, but never more than the server was given.
  const std::uint64_t reached = std::min(handed + framesIn(now - handedAt), handed + latency_);
  const std::uint64_t heard = reached >= latency_ ? reached - latency_ : 0;
  heard_ = std::max(heard_, heard);
  return heard_;
}
