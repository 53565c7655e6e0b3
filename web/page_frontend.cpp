// glowtessera web: the core's front end in the page. The page's script owns
// the canvas, the soundtrack and the clock; it calls these entry points once
// per animation frame with the position the soundtrack's player reports, or,
// playing together, with its reading of the wall clock.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>

#include "pixel/convert.h"
#include "playback/audio.h"
#include "playback/together.h"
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

// The page's clocks as it read them for this animation frame, in
// milliseconds: the wall clock (Date.now(), smoothed by performance.now())
// and performance.now(). Nanoseconds from a double of milliseconds since 1970
// come in steps of 256 ns, far below a frame.
class PageClocks final : public WallClockSource {
 public:
  void read(double wallMs, double monotonicMs) {
    wall_ = truncToInt64(wallMs * 1e6);
    monotonic_ = truncToInt64(monotonicMs * 1e6);
  }
  WallNanos wall() override { return wall_; }
  std::int64_t monotonicNanos() override { return monotonic_; }

 private:
  WallNanos wall_ = 0;
  std::int64_t monotonic_ = 0;
};

PageClocks pageClocks;
std::optional<TogetherSettings> togetherSettings;  // ?together or ?start=TIME
std::optional<TogetherShow> togetherShow;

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
  if (togetherSettings) {
    togetherSettings->loop = loopMode;
    togetherSettings->fps = actualFPS;
    togetherShow.emplace(*togetherSettings, frontEnd, pageClocks, std::cerr);
  } else {
    startTimeline();
  }
  std::fprintf(stderr, "Playing demo...\n");
}

// Plays together (before gt_start): from the fixed epoch when startAt is
// null, else from the start time it names, read as --start-at reads it; 0
// when it names none.
EMSCRIPTEN_KEEPALIVE int gt_play_together(const char* startAt) {
  TogetherSettings settings;
  if (startAt) {
    settings.startAt = parseWallTime(startAt);
    if (!settings.startAt) return 0;
  }
  togetherSettings = settings;
  return 1;
}

// One together frame where the page's clocks stand; 0 once the show is over.
EMSCRIPTEN_KEEPALIVE int gt_together_frame(double wallMs, double monotonicMs) {
  return stillRunning([wallMs, monotonicMs] {
    pageClocks.read(wallMs, monotonicMs);
    togetherShow->showNow();
  });
}

// The sample frame of the pass the last together frame ran at; -1 before
// the show has started.
EMSCRIPTEN_KEEPALIVE int gt_together_position() {
  return togetherShow->seeks() == 0 ? -1 : static_cast<int>(samplePos.load(std::memory_order_relaxed));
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
