// glowtessera: transitions found frame by frame, as the flash analysis counts them.
#include "pixel/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int gridSide = 16;
constexpr std::size_t gridCells = gridSide * gridSide;
// Motion is looked for this many cells each way, and matched on the patch
// of cells this far around each cell; a shift explains a patch when at least
// leastSupport of its cells have their counterpart on the grid, and all of
// those match.
constexpr int shiftReach = 2;
constexpr int patchReach = 2;
constexpr int leastSupport = 3;

using Cells = std::array<CellState, gridCells>;

bool changedBy(const TransitionMeasure& measure, const CellState& a, const CellState& b) {
  const float step = std::fabs(b.value - a.value);
  return (measure.stepExceeded ? step > measure.step : step >= measure.step) &&
         std::min(a.value, b.value) < measure.darkerBelow && (!measure.needsSaturated || a.saturated || b.saturated);
}

std::size_t cellAt(int x, int y) { return static_cast<std::size_t>(y * gridSide + x); }

bool onGrid(int x, int y) { return x >= 0 && x < gridSide && y >= 0 && y < gridSide; }

using Flags = std::array<int, gridCells>;

// How many flags are set over any rectangle of the grid, from prefix sums.
class FlagSums {
 public:
  explicit FlagSums(const Flags& flags) {
    for (int y = 0; y < gridSide; ++y)
      for (int x = 0; x < gridSide; ++x)
        sums_[at(x + 1, y + 1)] = sums_[at(x, y + 1)] + sums_[at(x + 1, y)] - sums_[at(x, y)] + flags[cellAt(x, y)];
  }
  // Cells [x0, x1) x [y0, y1), clipped to the grid.
  int over(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, gridSide);
    y0 = std::clamp(y0, 0, gridSide);
    x1 = std::clamp(x1, 0, gridSide);
    y1 = std::clamp(y1, 0, gridSide);
    return sums_[at(x1, y1)] - sums_[at(x0, y1)] - sums_[at(x1, y0)] + sums_[at(x0, y0)];
  }

 private:
  static std::size_t at(int x, int y) { return static_cast<std::size_t>(y * (gridSide + 1) + x); }
  std::array<int, (gridSide + 1) * (gridSide + 1)> sums_{};
};

int mostInAnyBlock(const Flags& cells, const FieldBlock& block) {
  const FlagSums sums(cells);
  int most = 0;
  for (const auto& [w, h] : {std::pair{block.width, block.height}, std::pair{block.height, block.width}})
    for (int y = 0; y + h <= gridSide; ++y)
      for (int x = 0; x + w <= gridSide; ++x) most = std::max(most, sums.over(x, y, x + w, y + h));
  return most;
}

Flags changedCells(const TransitionMeasure& measure, const Cells& from, const Cells& to) {
  Flags changed{};
  for (std::size_t i = 0; i < gridCells; ++i) changed[i] = changedBy(measure, from[i], to[i]) ? 1 : 0;
  return changed;
}

// Whether the patch around (x, y) of `to` is `from` moved by (dx, dy): every
// cell of it whose counterpart lies on the grid matches it, and enough have
// one. The cell itself is looked at first: most shifts fail there. A cell
// whose counterpart lies beyond the grid's edge needs a matching neighbour
// that visibly changed in place (by a quarter of a transition's worth): else
// a band along the edge that vanishes into a plain picture would pass for
// that picture sliding in.
bool matchesMoved(const TransitionMeasure& measure, const Cells& from, const Cells& to, int x, int y, int dx, int dy) {
  const bool sourced = onGrid(x - dx, y - dy);
  if (sourced && changedBy(measure, from[cellAt(x - dx, y - dy)], to[cellAt(x, y)])) return false;
  int support = 0;
  bool movedWithIt = sourced;
  for (int py = std::max(0, y - patchReach); py <= std::min(gridSide - 1, y + patchReach); ++py)
    for (int px = std::max(0, x - patchReach); px <= std::min(gridSide - 1, x + patchReach); ++px) {
      if (!onGrid(px - dx, py - dy)) continue;
      const std::size_t cell = cellAt(px, py);
      if (changedBy(measure, from[cellAt(px - dx, py - dy)], to[cell])) return false;
      ++support;
      movedWithIt = movedWithIt || std::fabs(to[cell].value - from[cell].value) >= measure.step * 0.25f;
    }
  return support >= leastSupport && movedWithIt;
}

// The shifts within reach, nearest first.
const std::vector<std::pair<int, int>>& shiftsNearestFirst() {
  static const std::vector<std::pair<int, int>> shifts = [] {
    std::vector<std::pair<int, int>> all;
    for (int dy = -shiftReach; dy <= shiftReach; ++dy)
      for (int dx = -shiftReach; dx <= shiftReach; ++dx)
        if (dx != 0 || dy != 0) all.push_back({dx, dy});
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return std::abs(a.first) + std::abs(a.second) < std::abs(b.first) + std::abs(b.second);
    });
    return all;
  }();
  return shifts;
}

// `extreme` carried along to `now`: each cell that changed a transition's
// worth, and that the nearest shift to do so explains both ways (the patch
// around it in `now` is `extreme`'s moved, and `extreme`'s patch is found
// moved in `now`), takes the extreme of the cell it came from. Both ways, so
// that a flash that vanishes is not taken for the dark around it sliding in.
// A cell that came in over the grid's edge starts from what it shows.
Cells carried(const TransitionMeasure& measure, const Cells& extreme, const Cells& now) {
  Cells out = extreme;
  for (int y = 0; y < gridSide; ++y)
    for (int x = 0; x < gridSide; ++x) {
      const std::size_t cell = cellAt(x, y);
      if (!changedBy(measure, extreme[cell], now[cell])) continue;
      for (const auto& [dx, dy] : shiftsNearestFirst()) {
        if (!matchesMoved(measure, extreme, now, x, y, dx, dy) || !matchesMoved(measure, now, extreme, x, y, -dx, -dy))
          continue;
        out[cell] = onGrid(x - dx, y - dy) ? extreme[cellAt(x - dx, y - dy)] : now[cell];
        break;
      }
    }
  return out;
}

float meanDistance(const Cells& a, const Cells& b) {
  float sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i].value - b[i].value);
  return sum / static_cast<float>(a.size());
}

}  // namespace

const TransitionMeasure generalFlash{relativeLuminance, 0.1f, false, 0.8f, false, 0.01f};
const TransitionMeasure redFlash{redValue, 20.0f, true, std::numeric_limits<float>::infinity(), true, 2.0f};

std::vector<LinearRGB> linearCells(const Frame& frame) {
  std::vector<LinearRGB> linear(frame.size());
  std::transform(frame.begin(), frame.end(), linear.begin(), linearRGB);
  return linear;
}

TransitionFinder::Cells TransitionFinder::statesOf(const std::vector<LinearRGB>& linear) const {
  Cells cells{};
  std::transform(linear.begin(), linear.end(), cells.begin(), [this](const LinearRGB& c) {
    return CellState{measure_.cellValue(c), isSaturatedRed(c)};
  });
  return cells;
}

void TransitionFinder::add(std::size_t index, const std::vector<LinearRGB>& linear) {
  Cells now = statesOf(linear);
  if (!started_) {
    extreme_ = extremeAtPeak_ = peak_ = std::move(now);
    peakIndex_ = index;
    started_ = true;
    return;
  }
  extreme_ = carried(measure_, extreme_, now);
  const float distance = meanDistance(extreme_, now);
  if (distance > peakDistance_) {
    extremeAtPeak_ = extreme_;
    peak_ = std::move(now);
    peakIndex_ = index;
    peakDistance_ = distance;
  } else if (peakDistance_ - distance >= measure_.hysteresis) {
    endRun();
    extreme_ = carried(measure_, peak_, now);
    extremeAtPeak_ = extreme_;
    peakDistance_ = meanDistance(extreme_, now);
    peak_ = std::move(now);
    peakIndex_ = index;
  }
}

void TransitionFinder::finish() {
  if (peakDistance_ >= measure_.hysteresis) endRun();
  peakDistance_ = 0;
}

float TransitionFinder::changedArea(const std::vector<LinearRGB>& linear) const {
  if (!started_) return 0;
  const Flags changed = changedCells(measure_, extreme_, statesOf(linear));
  return static_cast<float>(std::count(changed.begin(), changed.end(), 1)) / static_cast<float>(linear.size());
}

bool TransitionFinder::brightensAFlash(const std::vector<LinearRGB>& linear) const {
  if (!started_) return false;
  const Cells now = statesOf(linear);
  Flags brighter{};
  for (std::size_t i = 0; i < gridCells; ++i) {
    const CellState& darker = peak_[i].value < extreme_[i].value ? peak_[i] : extreme_[i];
    brighter[i] = now[i].value > darker.value && changedBy(measure_, darker, now[i]) ? 1 : 0;
  }
  return mostInAnyBlock(brighter, block_) >= block_.cells;
}

void TransitionFinder::endRun() {
  if (mostInAnyBlock(changedCells(measure_, extremeAtPeak_, peak_), block_) >= block_.cells)
    transitions_.push_back(peakIndex_);
}
