// glowtessera-capture: --raw, every frame as 1024 bytes.
#include "capture/raw_output.h"

#include "pixel/frame_bytes.h"

namespace {

// Frames gathered before one write.
constexpr std::size_t batchBytes = 64 * frameByteCount;

}  // namespace

void RawOutput::write(const CapturedFrame& frame) {
  const auto bytes = littleEndianBytes(frame.pixels);
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // A stream gets every frame at once: when the core stops the program (a
  // picture that does not decode), all frames before it have been passed on.
  if (file_.direct() || pending_.size() >= batchBytes) flush();
}

void RawOutput::flush() {
  file_.write(pending_.data(), pending_.size());
  pending_.clear();
}
