// glowtessera-capture: how many frames ffmpeg has encoded, from its -progress
// reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "capture/process.h"

// Reads the reports on its own thread until the encoder closes the pipe.
class EncoderProgress {
 public:
  explicit EncoderProgress(UniqueFd pipe);
  EncoderProgress(const EncoderProgress&) = delete;
  EncoderProgress& operator=(const EncoderProgress&) = delete;
  // Waits for the encoder to close its end: call after it has ended or been stopped.
  ~EncoderProgress();

  std::uint64_t framesEncoded() const { return frames_.load(std::memory_order_relaxed); }
  // Whether the encoder has closed its end: it has ended, or failed.
  bool ended() const { return ended_.load(std::memory_order_relaxed); }

 private:
  void run();
  void take(const std::string& line);

  UniqueFd pipe_;
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};
