// glowtessera-capture: how many frames ffmpeg has encoded.
#include "capture/encoder_progress.h"

#include <unistd.h>

#include <cerrno>

#include "pixel/whole_number.h"

EncoderProgress::EncoderProgress(UniqueFd pipe) : pipe_(std::move(pipe)), thread_(&EncoderProgress::run, this) {}

EncoderProgress::~EncoderProgress() {
  if (thread_.joinable()) thread_.join();
}

void EncoderProgress::run() {
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      take(line);
      line.clear();
    }
  }
  ended_.store(true, std::memory_order_relaxed);
}

// Each report is a block of key=value lines; "frame=N" counts the frames
// the encoder has taken in.
void EncoderProgress::take(const std::string& line) {
  if (line.rfind("frame=", 0) != 0) return;
  if (const auto frames = parseWholeNumber<std::uint64_t>(line.substr(6))) frames_.store(*frames, std::memory_order_relaxed);
}
