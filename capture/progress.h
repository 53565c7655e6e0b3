// glowtessera-capture: a progress line on standard error, for people watching.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "offline/virtual_run.h"

class ProgressBar {
 public:
  // Silent unless standard error is a terminal. frames: how many the run keeps.
  ProgressBar(int loops, std::int64_t lastBar, std::uint64_t frames);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // Clears the line, also when the run stops with an error.
  ~ProgressBar();

  // encoded: the frames the encoder has taken in, when a video is made; the
  // time left is then the encoder's, which lags the frames handed to it.
  void update(const PassReport& report, std::optional<std::uint64_t> encoded);

 private:
  void draw(const PassReport& report, std::optional<std::uint64_t> encoded, std::chrono::steady_clock::time_point now);

  bool enabled_;
  int loops_;
  std::int64_t lastBar_;
  std::uint64_t frames_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point nextDraw_;
  // When the encoder was first seen with frames, and how many: its pace is
  // reckoned from there, not from the run's start, which may keep none.
  std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> encoderStart_;
};
