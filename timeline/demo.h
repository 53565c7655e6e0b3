// glowtessera: start-up of the script and the frame loop.
//
// The loop is written once, here; a front end (the SDL program, the capture
// tool, a test) drives it by publishing samplePos and calling runFrame().
// What only the front end can do reaches it through FrontEnd.
#pragma once

#include <cstdint>

#include "timeline/timeline.h"
#include "pixel/utils.h"

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Ends the run. Must not return: it ends the process or unwinds.
  virtual void exitDemo() = 0;
  // Moves playback to a sample frame and returns where it really lands
  // (0 when at or past the end).
  virtual std::uint32_t seekTo(std::uint32_t samples) = 0;
  // Shows one finished frame.
  virtual void render(Frame frame) = 0;
};

// Binds the core to its front end; call before startTimeline().
void setFrontEnd(FrontEnd& frontEnd);

#ifdef GLOWTESSERA_DEBUG
constexpr bool debugEnable = true;
#else
constexpr bool debugEnable = false;
#endif

extern bool loopMode;
// Every shown frame is post-processed the gentle way (pixel/gentle.h); the
// script itself runs on unchanged.
extern bool gentleMode;
// A together pass (playback/wall_clock.h): the end of the script ends neither
// the run nor the pass, whose last frames, up to the soundtrack's end, hold
// the last one shown (black: the outro has faded out); the front end starts
// each pass and follows the music's wraps itself.
extern bool togetherMode;

// Start-up steps after the audio is ready: key 0's set-up, the first positions.
void startTimeline();
// One displayed frame: key switch, position, effect, post-processing, render.
void runFrame();
// The same frame, all but the render: a together player catching up.
void runFrameUnseen();
// Every scene, the frame buffer and the script back to a fresh start, the
// position at 0, then startTimeline(): a together pass, or a run on the
// virtual clock that must not find what an earlier one left.
void startFreshPass();

bool beatSync();
void jumpTo(std::int64_t key);
void end_demo();
[[noreturn]] void exit_demo();

// Debug build seeking.
void nextBar();
void prevBar();
void reSync();

// Read-only views for front ends and tests.
std::int64_t currentKeyIndex();
const TimelineKey& currentFrameKey();
const Frame& framePixels();
// The frame number handed to the last effect call.
std::int64_t currentFrameNumber();
