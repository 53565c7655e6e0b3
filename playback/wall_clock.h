// glowtessera: where a together show stands on the wall clock.
//
// Players in step agree on nothing but the real-time clock (kept close by
// NTP or PTP) and an epoch: the show has played, pass after pass, since the
// epoch. Every pass is the soundtrack's length and starts from a fresh start;
// its frame n at N fps falls at the pass's start + n / N seconds. The picture
// and the music both take their wall-clock position from here.
//
// Instants are nanoseconds since 1970-01-01T00:00:00Z (CLOCK_REALTIME): 64
// bits hold every date to 2262, and the arithmetic splits seconds from
// nanoseconds so that nothing overflows from 1970 to 2200.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

using WallNanos = std::int64_t;

constexpr WallNanos nanosPerSecond = 1000000000;

// One pass: the whole soundtrack, in sample frames (the script's last key, at
// 10,577,952, comes 150 ms before; the outro has faded to black by then).
constexpr std::uint32_t passFrames = 10584576;

// Where players started together without a start time count from:
// 2026-01-01T00:00:00Z.
constexpr WallNanos defaultShowEpoch = 1767225600 * nanosPerSecond;

// The range a start time may name: 1970-01-01 up to 2200-01-01 (exclusive).
constexpr WallNanos latestWallTime = 7258118400 * nanosPerSecond;

// Whole sample frames from the epoch to now: floor((now - epoch) x 44100 / 1e9),
// negative before the epoch.
std::int64_t samplesSince(WallNanos epoch, WallNanos now);

// A pass and a sample frame in it (0 to passFrames - 1).
struct ShowPosition {
  std::int64_t pass = 0;
  std::uint32_t sample = 0;
};

// Where the show stands at now; before the epoch, in the passes counted back
// from it (pass -1 ends at the epoch).
ShowPosition showPositionAt(WallNanos epoch, WallNanos now);

// A frame of the picture: frame `frame` of pass `pass`.
struct ShowFrame {
  std::int64_t pass = 0;
  std::int64_t frame = 0;

  bool operator==(const ShowFrame& other) const { return pass == other.pass && frame == other.frame; }
  bool operator!=(const ShowFrame& other) const { return !(*this == other); }
};

// Frames of a pass at fps: those that start before its end.
std::int64_t framesPerPass(std::uint32_t fps);

// Sample frame where a frame of a pass is shown: frame x 44100 / fps, as on
// the capture's virtual clock.
std::uint32_t frameSample(std::int64_t frame, std::uint32_t fps);

// The instant a frame is due: the pass's start + frame / fps, rounded up to
// the nanosecond.
WallNanos frameInstant(WallNanos epoch, const ShowFrame& frame, std::uint32_t fps);

// The first frame whose instant is at or after now.
ShowFrame nextFrameAt(WallNanos epoch, WallNanos now, std::uint32_t fps);

// The frame after this one, into the next pass after the last.
ShowFrame followingFrame(const ShowFrame& frame, std::uint32_t fps);

// A start time: ISO 8601 in UTC or with an offset (2026-12-24T18:00:00Z,
// 2026-12-24T19:00:00.5+01:00) or Unix seconds (1798128000, 1798128000.25),
// from 1970 up to 2200; nothing otherwise.
std::optional<WallNanos> parseWallTime(const std::string& text);

// The instant as 2026-12-24T18:00:00Z (fractions of a second shown when not 0).
std::string formatWallTime(WallNanos instant);

// Tells a step of the wall clock (set by hand, NTP stepping after an outage)
// from its ordinary pace: the wall clock's lead over the monotonic clock moves
// only by a slew's few hundred parts per million, or jumps.
class WallStepWatch {
 public:
  // Jumps beyond this are steps; a slew of 500 ppm takes 40 s to move so far.
  static constexpr WallNanos stepBound = 20000000;

  // Compares a reading of both clocks with the last; returns the step in
  // nanoseconds, 0 when there was none (and for the first reading).
  WallNanos observe(WallNanos wall, std::int64_t monotonicNanos);

 private:
  bool started_ = false;
  WallNanos lead_ = 0;
};
