// glowtessera: transitions, flashes and verdicts over a run of frames.
#include "flash/flash_analysis.h"

#include <algorithm>
#include <cmath>

#include "pixel/luminance.h"

namespace {

constexpr std::size_t cells = 256;
constexpr std::size_t quarterOfCells = cells / 4;
constexpr int maxTransitionsPerSecond = 6;
constexpr int warnTransitionsPerSecond = 4;

// One kind of transition: what a cell measures, and when a cell's change
// between two extremes is a transition's worth in the run's direction.
struct Measure {
  float (*cellValue)(const LinearRGB&);
  bool (*changed)(const LinearRGB& from, const LinearRGB& to, int direction);
  float hysteresis;  // reversal of the picture's mean that ends a run
};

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

const Measure generalFlash{relativeLuminance, luminanceChanged, 0.01f};
const Measure redFlash{redValue, redChanged, 2.0f};

// A frame as the finders remember it.
struct Sample {
  std::size_t index = 0;
  float mean = 0;
  std::vector<LinearRGB> cells;
};

float meanOf(const std::vector<LinearRGB>& linear, float (*value)(const LinearRGB&)) {
  float sum = 0;
  for (const LinearRGB& c : linear) sum += value(c);
  return sum / static_cast<float>(linear.size());
}

// Finds the transitions of one measure, frame by frame.
class TransitionFinder {
 public:
  explicit TransitionFinder(const Measure& measure) : measure_(measure) {}

  void add(std::size_t index, const std::vector<LinearRGB>& linear) {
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

  // The run still open at the end counts once it is long enough.
  void finish() {
    if (direction_ != 0) endRun();
    direction_ = 0;
  }

  // Share of cells a transition's worth from the last extreme, either way.
  float changedArea(const std::vector<LinearRGB>& linear) const {
    if (!started_) return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < cells; ++i)
      if (measure_.changed(extreme_.cells[i], linear[i], 1) || measure_.changed(extreme_.cells[i], linear[i], -1))
        ++changed;
    return static_cast<float>(changed) / static_cast<float>(cells);
  }

  const std::vector<std::size_t>& transitions() const { return transitions_; }

 private:
  void startRun(Sample sample) {
    const float change = sample.mean - extreme_.mean;
    if (std::fabs(change) < measure_.hysteresis) return;
    direction_ = change > 0 ? 1 : -1;
    peak_ = std::move(sample);
  }

  // Cells that moved against the run (a texture sliding past) cancel as
  // many that moved with it: only a change of the area as a whole counts.
  void endRun() {
    std::size_t with = 0;
    std::size_t against = 0;
    for (std::size_t i = 0; i < cells; ++i) {
      if (measure_.changed(extreme_.cells[i], peak_.cells[i], direction_)) ++with;
      if (measure_.changed(extreme_.cells[i], peak_.cells[i], -direction_)) ++against;
    }
    if (with >= against + quarterOfCells) transitions_.push_back(peak_.index);
  }

  const Measure& measure_;
  bool started_ = false;
  int direction_ = 0;
  Sample extreme_;
  Sample peak_;
  std::vector<std::size_t> transitions_;
};

// For every frame, how many transitions end within its last second.
void countPerSecond(const std::vector<std::size_t>& ends, std::size_t window, std::vector<FlashFrame>& frames,
                    int FlashFrame::*count) {
  std::size_t begin = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    while (end < ends.size() && ends[end] <= i) ++end;
    while (begin < end && ends[begin] + window <= i) ++begin;
    frames[i].*count = static_cast<int>(end - begin);
  }
}

FlashVerdict secondVerdict(const FlashFrame& frame) {
  const int most = std::max(frame.transitions, frame.redTransitions);
  if (most > maxTransitionsPerSecond) return FlashVerdict::Fail;
  if (most >= warnTransitionsPerSecond) return FlashVerdict::Warn;
  return FlashVerdict::Pass;
}

// Warnings (and failures) that fill four seconds of any five make every
// warning in those five seconds extended flashing.
void markExtended(std::vector<FlashFrame>& frames, std::size_t fps) {
  const std::size_t span = 5 * fps;
  const std::size_t needed = 4 * fps;
  std::vector<std::size_t> flashing(frames.size() + 1, 0);
  for (std::size_t i = 0; i < frames.size(); ++i)
    flashing[i + 1] = flashing[i] + (frames[i].verdict != FlashVerdict::Pass ? 1 : 0);
  std::vector<int> cover(frames.size() + 1, 0);
  for (std::size_t last = 0; last < frames.size(); ++last) {
    const std::size_t first = last + 1 >= span ? last + 1 - span : 0;
    if (flashing[last + 1] - flashing[first] < needed) continue;
    ++cover[first];
    --cover[last + 1];
  }
  int covered = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    covered += cover[i];
    if (covered > 0 && frames[i].verdict == FlashVerdict::Warn) frames[i].verdict = FlashVerdict::Extended;
  }
}

}  // namespace

struct FlashAnalysis::State {
  explicit State(std::uint32_t fps) : fps(fps) {}

  std::size_t fps;
  TransitionFinder general{generalFlash};
  TransitionFinder red{redFlash};
  std::vector<FlashFrame> frames;
};

FlashAnalysis::FlashAnalysis(std::uint32_t fps) : state_(std::make_unique<State>(fps)) {}

FlashAnalysis::~FlashAnalysis() = default;

void FlashAnalysis::add(const Frame& frame) {
  std::vector<LinearRGB> linear(cells);
  std::transform(frame.begin(), frame.end(), linear.begin(), linearRGB);
  FlashFrame measured;
  measured.luminance = meanOf(linear, relativeLuminance);
  measured.red = meanOf(linear, redValue);
  measured.changedArea = state_->general.changedArea(linear);
  const std::size_t index = state_->frames.size();
  state_->general.add(index, linear);
  state_->red.add(index, linear);
  state_->frames.push_back(measured);
}

std::vector<FlashFrame> FlashAnalysis::finish() {
  state_->general.finish();
  state_->red.finish();
  std::vector<FlashFrame> frames = std::move(state_->frames);
  countPerSecond(state_->general.transitions(), state_->fps, frames, &FlashFrame::transitions);
  countPerSecond(state_->red.transitions(), state_->fps, frames, &FlashFrame::redTransitions);
  for (FlashFrame& frame : frames) frame.verdict = secondVerdict(frame);
  markExtended(frames, state_->fps);
  return frames;
}

const char* verdictName(FlashVerdict verdict) {
  switch (verdict) {
    case FlashVerdict::Pass: return "pass";
    case FlashVerdict::Warn: return "warn";
    case FlashVerdict::Extended: return "extended";
    case FlashVerdict::Fail: return "fail";
  }
  return "pass";
}

std::vector<FrameStretch> stretchesOf(const std::vector<FlashFrame>& frames, std::vector<FlashVerdict> verdicts) {
  std::vector<FrameStretch> stretches;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (std::find(verdicts.begin(), verdicts.end(), frames[i].verdict) == verdicts.end()) continue;
    if (!stretches.empty() && stretches.back().last + 1 == i)
      stretches.back().last = i;
    else
      stretches.push_back({i, i});
  }
  return stretches;
}

const char* runVerdict(const std::vector<FlashFrame>& frames) {
  bool warned = false;
  for (const FlashFrame& frame : frames) {
    if (frame.verdict == FlashVerdict::Fail || frame.verdict == FlashVerdict::Extended) return "fail";
    warned = warned || frame.verdict == FlashVerdict::Warn;
  }
  return warned ? "warn" : "pass";
}
