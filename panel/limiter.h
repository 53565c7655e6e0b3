// glowtessera panels: keeping a frame within the supply's current budget.
#pragma once

#include <cstdint>

#include "panel/protocols.h"

constexpr std::uint32_t defaultMilliampsPerChannel = 20;

struct CurrentLimit {
  std::uint32_t budget = 0;  // mA for the whole panel; 0: no limit
  std::uint32_t milliampsPerChannel = defaultMilliampsPerChannel;
};

// The estimated draw: each channel at level v takes v / 255 of its full
// current, in mA.
double estimatedMilliamps(const PanelPayload& payload, std::uint32_t milliampsPerChannel);

// A frame over the budget is scaled as a whole, every byte by the same
// factor budget / estimate (rounded down), so its proportions stay and its
// new estimate is within the budget. Frames within it are left alone.
// Returns the estimate before scaling.
double limitCurrent(PanelPayload& payload, const CurrentLimit& limit);
