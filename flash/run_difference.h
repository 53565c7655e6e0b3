// glowtessera: how far a tamed run's picture strays from the default run's.
//
// Two runs of the same script, frame by frame: how many frames changed, by
// how much, and how many show a ghost. A ghost is an earlier picture showing
// through the current one, and it shows as cells whose order of brightness
// flips: a pair of cells is flipped when the default frame has A brighter
// than B by more than 4 levels of 8-bit luma (Rec. 601 weights on the 8-bit
// sRGB values) and the tamed frame has B brighter than A by more than 4. A
// frame is ghosted when more than 1 % of its pairs flip. Making a frame
// brighter, darker or flatter as a whole flips no pair.
#pragma once

#include <cstddef>
#include <vector>

#include "pixel/utils.h"

struct RunDifference {
  std::size_t frames = 0;
  std::size_t changed = 0;       // frames not byte for byte the same
  double channelChange = 0;      // summed |difference| of every colour channel, in levels
  std::size_t ghosted = 0;       // changed frames with more than 1 % of pairs flipped

  double changedShare() const;             // changed / frames
  double meanChangeOverRun() const;        // per channel, levels of 255, over every frame
  double meanChangeOverChanged() const;    // per channel, over the changed frames
  double ghostedShare() const;             // ghosted / changed
};

// Share of the frame's cell pairs whose order of brightness flips from plain to tamed.
double flippedPairShare(const Frame& plain, const Frame& tamed);
bool isGhosted(const Frame& plain, const Frame& tamed);

// The two runs frame by frame; the longer run's extra frames are left out.
RunDifference compareRuns(const std::vector<Frame>& plain, const std::vector<Frame>& tamed);
