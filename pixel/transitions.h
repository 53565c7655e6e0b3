// glowtessera: the transitions of a run of frames, found as they come.
//
// Shared by the flash analysis (flash/) and gentle mode's safety net, so
// that the net counts flashes exactly as the analysis does.
//
// Each cell is compared with the last extreme's picture, carried along as
// the picture moves: where a small shift of it (up to two cells) matches the
// patch around a cell both ways, the cell took its neighbour's place, and its
// extreme moves with it. What no shift explains changed in place.
//
// Extremes are found on the picture's distance from that extreme (the mean
// of the cells' distances), so that a picture whose cells swap their bright
// and dark places, with its mean unmoved, still makes runs; a small
// hysteresis keeps the wobble of moving pictures from splitting one rise into
// many. The run from one extreme to the next is a transition when, in some
// block of cells the size of the viewing's 10° field, enough cells changed a
// transition's worth, either way.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "pixel/luminance.h"
#include "pixel/utils.h"
#include "pixel/viewing.h"

// What a transition looks at in one cell.
struct CellState {
  float value;     // relative luminance, or red value
  bool saturated;  // a saturated red
};

// One kind of transition: what a cell measures, and when a cell's change
// between two extremes is a transition's worth, either way.
struct TransitionMeasure {
  float (*cellValue)(const LinearRGB&);
  float step;            // the change that counts: at least this much
  bool stepExceeded;     // or more than this much
  float darkerBelow;     // the darker state must lie below this
  bool needsSaturated;   // one of the two states must be a saturated red
  float hysteresis;      // fall of the distance from the last extreme that ends a run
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
  TransitionFinder(const TransitionMeasure& measure, const FlashViewing& viewing)
      : measure_(measure), block_(fieldBlock(viewing)) {}

  void add(std::size_t index, const std::vector<LinearRGB>& linear);
  // The run still open at the end counts once it is long enough.
  void finish();
  // Share of cells a transition's worth from the last extreme, either way.
  float changedArea(const std::vector<LinearRGB>& linear) const;
  // Whether enough cells of some block are brighter by a transition's worth
  // than the last extreme or the run's peak, whichever is darker, to make
  // one: what gentle mode's net dims.
  bool brightensAFlash(const std::vector<LinearRGB>& linear) const;
  // The index of the frame that ended each transition, in order.
  const std::vector<std::size_t>& transitions() const { return transitions_; }
  // Lets a finder that runs for ever drop the transitions it has reported.
  void forgetTransitions() { transitions_.clear(); }

 private:
  using Cells = std::array<CellState, 256>;

  Cells statesOf(const std::vector<LinearRGB>& linear) const;
  void endRun();

  const TransitionMeasure& measure_;
  FieldBlock block_;
  bool started_ = false;
  Cells extreme_;         // carried along to the latest frame
  Cells extremeAtPeak_;   // as it was carried to the peak
  Cells peak_;
  std::size_t peakIndex_ = 0;
  float peakDistance_ = 0;
  std::vector<std::size_t> transitions_;
};
