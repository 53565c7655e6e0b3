// glowtessera: the demo's own frame loop on a virtual clock, for front ends
// that render offline (the capture tool, the web page's captureRaw).
//
// The core runs exactly as under the SDL program; only the clock differs:
// pass n after the last restart runs at sample frame n x 44100 / fps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "offline/frame_sink.h"

// Bars A to B inclusive, as musical positions count them.
struct BarRange {
  std::int64_t first = 0;
  std::int64_t last = 0;

  bool contains(std::int64_t bar) const { return bar >= first && bar <= last; }
};

// Sample position of each frame pass, counted from the last restart.
class VirtualClock {
 public:
  explicit VirtualClock(std::uint32_t fps) : fps_(fps) {}

  std::uint32_t position() const { return at(passes_); }
  std::uint32_t nextPosition() const { return at(passes_ + 1); }
  void advance() { ++passes_; }
  // The current pass runs at `origin`; later ones count on from there.
  void restart(std::uint32_t origin) {
    origin_ = origin;
    passes_ = 0;
  }

 private:
  std::uint32_t at(std::uint64_t passes) const {
    return static_cast<std::uint32_t>(origin_ + passes * 44100u / fps_);
  }

  std::uint64_t fps_;
  std::uint64_t origin_ = 0;
  std::uint64_t passes_ = 0;
};

struct CaptureSettings {
  std::uint32_t fps = 60;
  std::optional<BarRange> bars;
  int loops = 1;
  bool gentle = false;
};

// State after a frame pass, for progress reports.
struct PassReport {
  int scriptPass;
  std::uint32_t position;
  std::int64_t bar;
  std::uint64_t frames;  // emitted so far
};

using PassObserver = std::function<void(const PassReport&)>;

// Runs the script from a fresh start (startFreshPass), from key 0 until its last end and hands every frame
// inside the bar range to sink; observer sees every pass and may throw to
// stop the run. Returns the number of frames emitted.
std::uint64_t runCapture(const CaptureSettings& settings, FrameSink& sink, const PassObserver& observer = {});

// Where one script pass ends: the start of the last key.
std::uint32_t scriptEndPosition();
