// glowtessera-capture: a progress line on standard error, for people watching.
#pragma once

#include <chrono>
#include <cstdint>

#include "offline/virtual_run.h"

class ProgressBar {
 public:
  // Silent unless standard error is a terminal.
  ProgressBar(int loops, std::int64_t lastBar);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // Clears the line, also when the run stops with an error.
  ~ProgressBar();

  void update(const PassReport& report);

 private:
  void draw(const PassReport& report, double seconds);

  bool enabled_;
  int loops_;
  std::int64_t lastBar_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point nextDraw_;
};
