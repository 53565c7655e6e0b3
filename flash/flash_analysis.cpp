// glowtessera: transitions, flashes and verdicts over a run of frames.
#include "flash/flash_analysis.h"

#include <algorithm>
#include <cmath>

#include "pixel/luminance.h"
#include "pixel/transitions.h"

namespace {

// Measures each frame as it arrives and judges the whole run at the end. add turns a frame into
// linear cells, records its means and changed area, and feeds the cells to two TransitionFinders,
// one general and one red. finish counts the transitions of both over a sliding second, gives each
// frame a verdict from its counts, and then lets markExtended raise warnings; each step reads the
// results of the one before, so their order matters. stretchesOf and runVerdict sum up the
// finished frames.
constexpr int maxTransitionsPerSecond = 6;
constexpr int warnTransitionsPerSecond = 4;

float meanOf(const std::vector<LinearRGB>& linear, float (*value)(const LinearRGB&)) {
  float sum = 0;
  for (const LinearRGB& c : linear) sum += value(c);
  return sum / static_cast<float>(linear.size());
}

// For every frame, how many transitions end within its last second.
void countPerSecond(const std::vector<std::size_t>& ends, std::size_t window, std::vector<FlashFrame>& frames,
                    int FlashFrame::*count) {
  // begin and end bound the transitions inside the window and only move forward, which needs ends
  // in ascending order. With a window of 60, a transition ending at frame 10 counts for frames 10
  // to 69.
  std::size_t begin = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    while (end < ends.size() && ends[end] <= i) ++end;
    while (begin < end && ends[begin] + window <= i) ++begin;
    frames[i].*count = static_cast<int>(end - begin);
  }
}

FlashVerdict secondVerdict(const FlashFrame& frame) {
  // The two kinds are not added up: 4 general and 3 red transitions count as 4, a warning, while 7
  // of one kind fail.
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
  // Running totals: flashing[b] - flashing[a] is how many frames from a up to, but not including,
  // b warn or fail.
  std::vector<std::size_t> flashing(frames.size() + 1, 0);
  for (std::size_t i = 0; i < frames.size(); ++i)
    flashing[i + 1] = flashing[i] + (frames[i].verdict != FlashVerdict::Pass ? 1 : 0);
  // Gets +1 where a flashing span starts and -1 just past its end, so a running sum tells whether
  // a span covers a frame. The extra element takes the -1 that falls after the last frame.
  std::vector<int> cover(frames.size() + 1, 0);
  for (std::size_t last = 0; last < frames.size(); ++last) {
    // Near the start the span is cut at frame 0 but needed stays the same: at 60 fps, 240 flashing
    // frames are enough even before 300 have passed.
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
  State(std::uint32_t fps, const FlashViewing& viewing)
      : fps(fps), general(generalFlash, viewing), red(redFlash, viewing) {}

  std::size_t fps;
  TransitionFinder general;
  TransitionFinder red;
  std::vector<FlashFrame> frames;
};

FlashAnalysis::FlashAnalysis(std::uint32_t fps, const FlashViewing& viewing)
    : state_(std::make_unique<State>(fps, viewing)) {}

FlashAnalysis::~FlashAnalysis() = default;

void FlashAnalysis::add(const Frame& frame) {
  const std::vector<LinearRGB> linear = linearCells(frame);
  FlashFrame measured;
  measured.luminance = meanOf(linear, relativeLuminance);
  measured.red = meanOf(linear, redValue);
  // Asked before general.add, so the frame is compared with what the earlier frames left.
  measured.changedArea = state_->general.changedArea(linear);
  const std::size_t index = state_->frames.size();
  state_->general.add(index, linear);
  state_->red.add(index, linear);
  state_->frames.push_back(measured);
}

std::vector<FlashFrame> FlashAnalysis::finish() {
  state_->general.finish();
  state_->red.finish();
  // Moves the frames out of the state, so finish serves one run only.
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
    // Matching frames 3, 4, 5 and 9 give two stretches, 3 to 5 and 9 to 9.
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
