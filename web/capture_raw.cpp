// glowtessera web: captureRaw, the capture tool's raw output rendered in the
// browser on the same virtual clock.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "pixel/frame_bytes.h"
#include "offline/virtual_run.h"
#include "timeline/timeline.h"

namespace {

class ByteSink final : public FrameSink {
 public:
  void write(const CapturedFrame& frame) override {
    const auto bytes = littleEndianBytes(frame.pixels);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

ByteSink captured;

}  // namespace

extern "C" {

// Runs the whole script once at fps and keeps the frames of bars first to
// last (every frame when wholeRun is set), gentle or not. Call once per module
// instance: the core's state starts fresh only in a new instance, as in a new
// process.
EMSCRIPTEN_KEEPALIVE std::size_t gt_capture_raw(std::uint32_t fps, int wholeRun, int first, int last, int gentle) {
  CaptureSettings settings;
  settings.fps = fps;
  settings.gentle = gentle != 0;
  if (!wholeRun) settings.bars = BarRange{first, last};
  runCapture(settings, captured);
  return captured.bytes().size();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* gt_captured_bytes() { return captured.bytes().data(); }

// The bar the script ends in: a range starting after it holds no frames.
EMSCRIPTEN_KEEPALIVE int gt_last_bar() { return static_cast<int>(musPos(scriptEndPosition()).bar); }

}  // extern "C"
