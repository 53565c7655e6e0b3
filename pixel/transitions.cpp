// glowtessera: transitions found frame by frame, as the flash analysis counts them.
#include "pixel/transitions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t quarterOfCells = 256 / 4;

bool luminanceChanged(const LinearRGB& from, const LinearRGB& to, int direction) {
  const float a = relativeLuminance(from);
  const float b = relativeLuminance(to);
  const float step = (b - a) * static_cast<float>(direction);
  return step >= 0.1f && std::min(a, b) < 0.8f;
}

bool redChanged(const LinearRGB& from, const LinearRGB& to, int direction) {
  const float step = (redValue(to) - redValue(from)) * static_cast<float>(direction);
  return step > 20.0f && (isSaturatedRed(from) || isSaturatedRed(to));
}

float meanOf(const std::vector<LinearRGB>& linear, float (*value)(const LinearRGB&)) {
  float sum = 0;
  for (const LinearRGB& c : linear) sum += value(c);
  return sum / static_cast<float>(linear.size());
}

}  // namespace

const TransitionMeasure generalFlash{relativeLuminance, luminanceChanged, 0.01f};
const TransitionMeasure redFlash{redValue, redChanged, 2.0f};

std::vector<LinearRGB> linearCells(const Frame& frame) {
  std::vector<LinearRGB> linear(frame.size());
  std::transform(frame.begin(), frame.end(), linear.begin(), linearRGB);
  return linear;
}

void TransitionFinder::add(std::size_t index, const std::vector<LinearRGB>& linear) {
  Sample sample{index, meanOf(linear, measure_.cellValue), linear};
  if (!started_) {
    extreme_ = peak_ = std::move(sample);
    started_ = true;
  } else if (direction_ == 0) {
    startRun(std::move(sample));
  } else if ((sample.mean - peak_.mean) * static_cast<float>(direction_) > 0.0f) {
    peak_ = std::move(sample);
  } else if ((peak_.mean - sample.mean) * static_cast<float>(direction_) >= measure_.hysteresis) {
    endRun();
    extreme_ = std::move(peak_);
    direction_ = -direction_;
    peak_ = std::move(sample);
  }
}

void TransitionFinder::finish() {
  if (direction_ != 0) endRun();
  direction_ = 0;
}

float TransitionFinder::changedArea(const std::vector<LinearRGB>& linear) const {
  if (!started_) return 0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < linear.size(); ++i)
    if (measure_.changed(extreme_.cells[i], linear[i], 1) || measure_.changed(extreme_.cells[i], linear[i], -1))
      ++changed;
  return static_cast<float>(changed) / static_cast<float>(linear.size());
}

void TransitionFinder::startRun(Sample sample) {
  const float change = sample.mean - extreme_.mean;
  if (std::fabs(change) < measure_.hysteresis) return;
  direction_ = change > 0 ? 1 : -1;
  peak_ = std::move(sample);
}

// Cells that moved against the run (a texture sliding past) cancel as many
// that moved with it: only a change of the area as a whole counts.
void TransitionFinder::endRun() {
  std::size_t with = 0;
  std::size_t against = 0;
  for (std::size_t i = 0; i < extreme_.cells.size(); ++i) {
    if (measure_.changed(extreme_.cells[i], peak_.cells[i], direction_)) ++with;
    if (measure_.changed(extreme_.cells[i], peak_.cells[i], -direction_)) ++against;
  }
  if (with >= against + quarterOfCells) transitions_.push_back(peak_.index);
}
