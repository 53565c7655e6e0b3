// glowtessera: a rate of repeated or dropped sample frames from the heard error.
#include "playback/drift_corrector.h"

#include <algorithm>
#include <cmath>

#include "pixel/convert.h"
#include "timeline/timeline.h"

namespace {

constexpr double rate = sampleRate;
// The heard position jitters by a few ms with the server's bursts: half a
// second of smoothing leaves a few µs of it.
constexpr double filterFrames = 0.5 * rate;
// An error is caught up in about 2 s (500 ppm for each ms), and the device's
// own rate is learnt over about 8 s: critically damped, so what is heard
// settles without swinging past the target.
constexpr double ppmPerFrame = 1e6 / (2.0 * rate);
constexpr double integralFrames = 8.0 * rate;
// After a seek, what the server held still plays; then a little more, for the
// heard position to take up the new music.
constexpr std::uint64_t settleFrames = sampleRate / 4;

}  // namespace

std::int32_t DriftCorrector::rate(double ppm) const {
  const double bound = maxRatePpm;
  return truncToInt32(std::round(std::clamp(ppm, -bound, bound)));
}

DriftCorrector::Step DriftCorrector::next(std::int64_t error, std::uint64_t elapsed, std::uint64_t held) {
  if (holding_ > elapsed) {
    holding_ -= elapsed;
    return {false, rate(driftPpm_)};
  }
  const double measured = static_cast<double>(error);
  if (fresh_ || holding_ != 0) {
    filtered_ = measured;
  } else {
    filtered_ += (measured - filtered_) * std::min(1.0, static_cast<double>(elapsed) / filterFrames);
  }
  fresh_ = false;
  holding_ = 0;
  if (std::fabs(filtered_) >= static_cast<double>(seekFrames)) {
    holding_ = held + settleFrames;
    return {true, rate(driftPpm_)};
  }
  const double proportional = filtered_ * ppmPerFrame;
  const double wanted = proportional + driftPpm_;
  // The device's rate is learnt only while the rate is free to follow it, so
  // a long catch-up at the bound does not leave it wound up.
  if (std::fabs(wanted) < maxRatePpm)
    driftPpm_ += proportional * static_cast<double>(elapsed) / integralFrames;
  return {false, rate(proportional + driftPpm_)};
}

std::int64_t heardError(std::uint64_t heard, std::uint64_t target, std::uint64_t length) {
  if (length == 0) return static_cast<std::int64_t>(heard - target);
  const std::uint64_t ahead = (heard % length + length - target % length) % length;
  return ahead <= length / 2 ? static_cast<std::int64_t>(ahead) : static_cast<std::int64_t>(ahead) - static_cast<std::int64_t>(length);
}
