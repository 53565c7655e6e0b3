// glowtessera: how much a run of frames flashes, measured against the
// general-flash and red-flash thresholds for photosensitive viewers.
//
// A pure analysis over frames: feed every frame in order, then ask for the
// verdicts. The flashing area is counted in cells, in the 10° field of the
// way the demo is watched (pixel/viewing.h): a change counts only when a
// quarter of some field's worth of cells takes part.
//
// How a transition is found (pixel/transitions.h, which gentle mode's
// safety net shares):
// - Extremes are found on the picture's distance from the last extreme (the
//   mean of each cell's distance, in relative luminance or red value), with a
//   small hysteresis so that the wobble of moving pictures does not split one
//   rise into many.
// - The run from one extreme to the next is a transition when, within one
//   block of cells the size of the field, enough cells flickered between the
//   two extremes: they changed by 0.1 in luminance with their darker state
//   below 0.8, or by more than 20 in red value with a saturated red on one
//   side, either way, and no shift of the extreme's picture by up to two
//   cells explains their patch as motion. A texture sliding past is motion;
//   a pattern that swaps its bright and dark cells in place flashes.
// - A run that rises in one frame and fades over many is still two
//   transitions: only reversals of the distance end a run, not the size of
//   steps.
// A frame fails when its last second (the frame included) holds more than six
// transitions of one kind, and warns with four to six; warnings that fill at
// least four seconds of any five are extended flashing, a failure too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pixel/utils.h"
#include "pixel/viewing.h"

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
  explicit FlashAnalysis(std::uint32_t fps, const FlashViewing& viewing = fullScreenViewing());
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
