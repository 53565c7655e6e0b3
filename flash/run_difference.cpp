// glowtessera: changed frames, their change and their ghosts, tamed against default.
#include "flash/run_difference.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Luma in thousandths of a level: 299 R + 587 G + 114 B, exact in integers.
constexpr int lumaScale = 1000;
// Both tests against this margin are strict, so a pair exactly 4 levels apart does not count as
// ordered.
constexpr int flipMargin = 4 * lumaScale;
constexpr double ghostedAbove = 0.01;
// Unordered pairs of 256 cells: 32640. One percent is 326.4, so a frame needs 327 flipped pairs to
// count as ghosted.
constexpr std::size_t cellPairs = 256 * 255 / 2;

int channel(std::uint32_t word, int shift) { return static_cast<int>((word >> shift) & 0xFF); }

std::array<int, 256> lumaOf(const Frame& frame) {
  std::array<int, 256> luma{};
  for (std::size_t i = 0; i < frame.size(); ++i)
    luma[i] = 299 * channel(frame[i], 16) + 587 * channel(frame[i], 8) + 114 * channel(frame[i], 0);
  return luma;
}

// Sums over the bytes at shifts 0, 8 and 16; the top byte of a word adds nothing to the change.
double channelChangeOf(const Frame& plain, const Frame& tamed) {
  double sum = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    for (int shift = 0; shift <= 16; shift += 8) sum += std::abs(channel(plain[i], shift) - channel(tamed[i], shift));
  return sum;
}

}  // namespace

double RunDifference::changedShare() const { return frames ? static_cast<double>(changed) / static_cast<double>(frames) : 0; }

// 768 is 256 cells times 3 channels. A run without frames gives 0 instead of dividing by zero.
double RunDifference::meanChangeOverRun() const {
  return frames ? channelChange / (768.0 * static_cast<double>(frames)) : 0;
}

double RunDifference::meanChangeOverChanged() const {
  return changed ? channelChange / (768.0 * static_cast<double>(changed)) : 0;
}

double RunDifference::ghostedShare() const { return changed ? static_cast<double>(ghosted) / static_cast<double>(changed) : 0; }

double flippedPairShare(const Frame& plain, const Frame& tamed) {
  const std::array<int, 256> before = lumaOf(plain);
  const std::array<int, 256> after = lumaOf(tamed);
  std::size_t flipped = 0;
  for (std::size_t a = 0; a < before.size(); ++a) {
    // Starting at a + 1 visits each pair once and skips a cell against itself, which is what
    // cellPairs counts.
    for (std::size_t b = a + 1; b < before.size(); ++b) {
      const int was = before[a] - before[b];
      const int is = after[a] - after[b];
      // A difference going from 5000 to -4500 flips; from 5000 to -3000 it does not, since the new
      // order is within the margin.
      if ((was > flipMargin && is < -flipMargin) || (was < -flipMargin && is > flipMargin)) ++flipped;
    }
  }
  return static_cast<double>(flipped) / static_cast<double>(cellPairs);
}

bool isGhosted(const Frame& plain, const Frame& tamed) { return flippedPairShare(plain, tamed) > ghostedAbove; }

RunDifference compareRuns(const std::vector<Frame>& plain, const std::vector<Frame>& tamed) {
  RunDifference result;
  result.frames = std::min(plain.size(), tamed.size());
  for (std::size_t f = 0; f < result.frames; ++f) {
    // Equal frames leave before the pair loop, so ghosted cannot exceed changed.
    if (plain[f] == tamed[f]) continue;
    ++result.changed;
    result.channelChange += channelChangeOf(plain[f], tamed[f]);
    if (isGhosted(plain[f], tamed[f])) ++result.ghosted;
  }
  return result;
}
