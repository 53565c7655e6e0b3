// glowtessera: how much a run of frames flashes, measured against the
// general-flash and red-flash thresholds for photosensitive viewers.
//
// A pure analysis over frames: feed every frame in order, then ask for the
// verdicts. The picture fills the screen, so the flashing area is counted in
// cells: a change counts only when at least a quarter of the cells take part.
//
// How a transition is found (pixel/transitions.h, which gentle mode's
// safety net shares):
// - Extremes are found on the picture's mean (relative luminance, or red
//   value), with a small hysteresis so that the wobble of moving pictures
//   does not split one rise into many.
// - The run from one extreme to the next is a transition when at least a
//   quarter of the cells moved the run's way by a transition's worth between
//   the two extremes: by 0.1 in luminance with their darker state below 0.8,
//   or by more than 20 in red value with a saturated red on one side. Cells
//   that moved the other way by as much are taken off first, so that a
//   texture sliding past (as many cells darkening as brightening) is motion,
//   not a flash.
//   Partial flashes are therefore measured on the cells that change: a flash
//   over a tenth of the picture does not count however strong, one over half
//   of it counts as a whole flash.
// - A run that rises in one frame and fades over many is still two
//   transitions: only reversals of the mean end a run, not the size of steps.
// A frame fails when its last second (the frame included) holds more than six
// transitions of one kind, and warns with four to six; warnings that fill at
// least four seconds of any five are extended flashing, a failure too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pixel/utils.h"

enum class FlashVerdict { Pass, Warn, Extended, Fail };

const char* verdictName(FlashVerdict verdict);

// What the analysis says of one frame.
struct FlashFrame {
  float luminance = 0;    // mean relative luminance of the picture, 0 to 1
  float red = 0;          // mean red value, 0 to 320
  float changedArea = 0;  // share of cells a transition's worth from the last extreme
  int transitions = 0;    // general transitions in the last second
  int redTransitions = 0;  // red transitions in the last second
  FlashVerdict verdict = FlashVerdict::Pass;
};

// Frames first to last, inclusive.
struct FrameStretch {
  std::size_t first;
  std::size_t last;
};

class FlashAnalysis {
 public:
  explicit FlashAnalysis(std::uint32_t fps);
  ~FlashAnalysis();
  FlashAnalysis(const FlashAnalysis&) = delete;
  FlashAnalysis& operator=(const FlashAnalysis&) = delete;

  void add(const Frame& frame);
  // Verdicts depend on the frames that follow: ask once all are in.
  std::vector<FlashFrame> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The stretches of consecutive frames whose verdict is one of those given.
std::vector<FrameStretch> stretchesOf(const std::vector<FlashFrame>& frames, std::vector<FlashVerdict> verdicts);

// One word for a whole run: "fail" when a frame fails or flashes for
// too long, "warn" when a frame warns, else "pass".
const char* runVerdict(const std::vector<FlashFrame>& frames);
