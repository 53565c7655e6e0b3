// glowtessera web: the core's front end in the page. The page's script owns
// the canvas, the soundtrack and the clock; it calls these entry points once
// per animation frame with the position the soundtrack's player reports.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "playback/audio.h"
#include "timeline/clock.h"
#include "timeline/demo.h"
#include "timeline/display.h"

namespace {

// Unwinds out of the core to the entry point the page called.
struct DemoEnded {};

// Asks the page to play the soundtrack from a sample frame on.
EM_JS(void, restartSoundtrack, (std::uint32_t samples), { Module.onSeek(samples); });

class PageFrontEnd final : public FrontEnd {
 public:
  void exitDemo() override {
    std::printf("Exiting..\n");
    std::fflush(stdout);
    throw DemoEnded{};
  }
  std::uint32_t seekTo(std::uint32_t samples) override {
    restartSoundtrack(samples);
    return seekTarget(samples);
  }
  void render(Frame frame) override { shown_ = frame; }

  const Frame& shown() const { return shown_; }

 private:
  Frame shown_{};
};

PageFrontEnd frontEnd;

// Runs one step of the core; false once the demo has ended.
template <class Step>
bool stillRunning(Step step) {
  try {
    step();
    return true;
  } catch (const DemoEnded&) {
    return false;
  }
}

}  // namespace

extern "C" {

// Key 0's set-up at the display's refresh rate (0 when unknown); the page
// starts the soundtrack right after.
EMSCRIPTEN_KEEPALIVE void gt_start(int loop, std::uint32_t refreshRate, int gentle) {
  if (refreshRate > 0) actualFPS = refreshRate;
  std::printf("Refresh rate is %uHz\n", actualFPS);
  loopMode = loop != 0;
  gentleMode = gentle != 0;
  setFrontEnd(frontEnd);
  startTimeline();
  std::fprintf(stderr, "Playing demo...\n");
}

// One frame at the given playback position, after playback has run past the
// soundtrack's end `wraps` times in all; 0 once the demo has ended.
EMSCRIPTEN_KEEPALIVE int gt_frame(std::uint32_t position, std::uint32_t wraps) {
  return stillRunning([position, wraps] {
    samplePos.store(position, std::memory_order_relaxed);
    playbackWraps.store(wraps, std::memory_order_relaxed);
    runFrame();
  });
}

// Whether the frames are tamed, as gt_start was told.
EMSCRIPTEN_KEEPALIVE int gt_gentle() { return gentleMode ? 1 : 0; }

// The script's key the frames are at.
EMSCRIPTEN_KEEPALIVE int gt_key() { return static_cast<int>(currentKeyIndex()); }

// Escape: ends the demo as the program's Escape does.
EMSCRIPTEN_KEEPALIVE void gt_escape() {
  stillRunning([] { exit_demo(); });
}

// Where the grid goes on a canvas of width x height device pixels, as the
// program places it in its window: left, top and cell size (0 when too small).
EMSCRIPTEN_KEEPALIVE const int* gt_place_grid(int width, int height) {
  static int placement[3];
  const GridPlacement grid = placeGrid(width, height);
  placement[0] = grid.left;
  placement[1] = grid.top;
  placement[2] = grid.cell;
  return placement;
}

// The last frame shown: 256 words 0xAARRGGBB.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* gt_pixels() { return frontEnd.shown().data(); }

}  // extern "C"
