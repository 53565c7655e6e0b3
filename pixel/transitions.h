// glowtessera: the transitions of a run of frames, found as they come.
//
// Shared by the flash analysis (flash/) and gentle mode's safety net, so
// that the net counts flashes exactly as the analysis does.
//
// Extremes are found on the picture's mean (relative luminance, or red
// value), with a small hysteresis so that the wobble of moving pictures does
// not split one rise into many. The run from one extreme to the next is a
// transition when at least a quarter of the cells moved the run's way by a
// transition's worth between the two extremes, more than moved the other way.
#pragma once

#include <cstddef>
#include <vector>

#include "pixel/luminance.h"
#include "pixel/utils.h"

// One kind of transition: what a cell measures, and when a cell's change
// between two extremes is a transition's worth in the run's direction.
struct TransitionMeasure {
  float (*cellValue)(const LinearRGB&);
  bool (*changed)(const LinearRGB& from, const LinearRGB& to, int direction);
  float hysteresis;  // reversal of the picture's mean that ends a run
};

// By 0.1 in luminance with the darker state below 0.8.
extern const TransitionMeasure generalFlash;
// By more than 20 in red value with a saturated red on one side.
extern const TransitionMeasure redFlash;

// The 256 cells of a frame as linear light.
std::vector<LinearRGB> linearCells(const Frame& frame);

// Finds the transitions of one measure, frame by frame.
class TransitionFinder {
 public:
  explicit TransitionFinder(const TransitionMeasure& measure) : measure_(measure) {}

  void add(std::size_t index, const std::vector<LinearRGB>& linear);
  // The run still open at the end counts once it is long enough.
  void finish();
  // Share of cells a transition's worth from the last extreme, either way.
  float changedArea(const std::vector<LinearRGB>& linear) const;
  // The index of the frame that ended each transition, in order.
  const std::vector<std::size_t>& transitions() const { return transitions_; }
  // Lets a finder that runs for ever drop the transitions it has reported.
  void forgetTransitions() { transitions_.clear(); }

 private:
  struct Sample {
    std::size_t index = 0;
    float mean = 0;
    std::vector<LinearRGB> cells;
  };

  void startRun(Sample sample);
  void endRun();

  const TransitionMeasure& measure_;
  bool started_ = false;
  int direction_ = 0;
  Sample extreme_;
  Sample peak_;
  std::vector<std::size_t> transitions_;
};
