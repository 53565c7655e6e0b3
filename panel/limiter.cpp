// glowtessera panels: keeping a frame within the supply's current budget.
#include "panel/limiter.h"

namespace {

std::uint64_t levelSum(const PanelPayload& payload) {
  std::uint64_t sum = 0;
  for (const std::uint8_t level : payload) sum += level;
  return sum;
}

}  // namespace

double estimatedMilliamps(const PanelPayload& payload, std::uint32_t milliampsPerChannel) {
  return static_cast<double>(levelSum(payload) * milliampsPerChannel) / 255.0;
}

// In whole numbers: the estimate sum * mA / 255 is over the budget when
// sum * mA > budget * 255, and each level v becomes
// v * budget * 255 / (sum * mA), rounded down, so the new sum is at most
// budget * 255 / mA.
double limitCurrent(PanelPayload& payload, const CurrentLimit& limit) {
  const std::uint64_t sum = levelSum(payload);
  const std::uint64_t demand = sum * limit.milliampsPerChannel;
  const std::uint64_t allowed = static_cast<std::uint64_t>(limit.budget) * 255;
  if (limit.budget != 0 && demand > allowed)
    for (std::uint8_t& level : payload) level = static_cast<std::uint8_t>(level * allowed / demand);
  return static_cast<double>(demand) / 255.0;
}
