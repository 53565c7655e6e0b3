// glowtessera: gentle mode's passes and its safety net.
#include "pixel/gentle.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "pixel/luminance.h"
#include "pixel/postprocess.h"
#include "pixel/transitions.h"

namespace {

// ---- Passes --------------------------------------------------------------------

// Each word as `whitened` draws it, but no channel brighter than the
// effect's picture by more than `light` of linear light.
void capWhite(Frame& buffer, const Frame& picture, float light, std::uint32_t (*whitened)(std::uint32_t, float),
              float level) {
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    buffer[i] = pixel_detail::mapChannels(whitened(buffer[i], level), picture[i], 0xFF,
                                          [light](std::uint32_t drawn, std::uint32_t c) {
                                            if (drawn == c) return c;  // nothing added: the common case
                                            return std::min(drawn, channelForLight(linearChannel(c) + light));
                                          });
  }
}

std::uint32_t flashed(std::uint32_t word, float intensity) { return addRGB_fade(word, 0xFFFFFF, flashWeight(intensity)); }

std::uint32_t fadedToWhite(std::uint32_t word, float level) { return lerpRGB(0xFFFFFF, word, level); }

// ---- Safety net ----------------------------------------------------------------

// Bisection steps toward the gain that fits.
constexpr int gainSteps = 16;

struct PictureMean {
  float luminance;
  float red;
};

PictureMean lastShown{0, 0};
bool haveLastShown = false;

// Swing allowed now. Unused allowance carries over, up to a little more than
// one byte of white: near white a one-byte step of every channel is larger
// than a frame's allowance at high frame rates.
PictureMean allowance{0, 0};
constexpr PictureMean allowanceCap{0.01f, 2.0f};

// The transitions of the shown frames, found as the flash analysis finds
// them, and the frames that ended those of the last second.
std::optional<TransitionFinder> generalTransitions;
std::optional<TransitionFinder> redTransitions;
std::deque<std::size_t> recentTransitions;
std::size_t shownFrames = 0;

PictureMean meanOf(const Frame& frame) {
  float luminance = 0;
  float red = 0;
  for (std::uint32_t word : frame) {
    const LinearRGB c = linearRGB(word);
    luminance += relativeLuminance(c);
    red += redValue(c);
  }
  return {luminance / 256.0f, red / 256.0f};
}

bool tooBright(const PictureMean& from, const PictureMean& to) {
  return to.luminance - from.luminance > allowance.luminance || to.red - from.red > allowance.red;
}

// A frame's worth more allowance, up to the cap (or one frame's, if larger).
void growAllowance(std::uint32_t fps) {
  const float rate = static_cast<float>(fps);
  const float luminance = gentleLuminancePerSecond / rate;
  const float red = gentleRedPerSecond / rate;
  allowance.luminance = std::min(allowance.luminance + luminance, std::max(allowanceCap.luminance, luminance));
  allowance.red = std::min(allowance.red + red, std::max(allowanceCap.red, red));
}

void spendAllowance(const PictureMean& from, const PictureMean& to) {
  allowance.luminance = std::max(0.0f, allowance.luminance - std::fabs(to.luminance - from.luminance));
  allowance.red = std::max(0.0f, allowance.red - std::fabs(to.red - from.red));
}

// Every colour channel's linear light times gain (at most 1).
Frame gained(const Frame& frame, float gain) {
  Frame out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = pixel_detail::mapChannels(frame[i], frame[i], frame[i] >> 24, [gain](std::uint32_t c, std::uint32_t) {
      return channelForLight(linearChannel(c) * gain);
    });
  }
  return out;
}

// The largest gain, at most 1, that keeps frame's mean from brightening
// beyond the allowance from `from`.
float fittingGain(const PictureMean& from, const Frame& frame) {
  float fitting = 0.0f;
  float failing = 1.0f;
  for (int step = 0; step < gainSteps; ++step) {
    const float middle = (fitting + failing) * 0.5f;
    if (tooBright(from, meanOf(gained(frame, middle))))
      failing = middle;
    else
      fitting = middle;
  }
  return fitting;
}

// Whether the shown frames of the last second already hold enough
// transitions, of either kind, that the net must hold the rate.
bool flashing(std::uint32_t fps) {
  while (!recentTransitions.empty() && recentTransitions.front() + fps <= shownFrames) recentTransitions.pop_front();
  return recentTransitions.size() >= gentleTransitionsPerSecond;
}

void noteTransitions(const Frame& shown) {
  const std::vector<LinearRGB> linear = linearCells(shown);
  for (TransitionFinder* finder : {&*generalTransitions, &*redTransitions}) {
    finder->add(shownFrames, linear);
    for (std::size_t end : finder->transitions()) recentTransitions.push_back(end);
    finder->forgetTransitions();
  }
}

void startShowing(const Frame& first) {
  lastShown = meanOf(first);
  haveLastShown = true;
  allowance = {0, 0};
  generalTransitions.emplace(generalFlash);
  redTransitions.emplace(redFlash);
  recentTransitions.clear();
  shownFrames = 0;
  noteTransitions(first);
}

}  // namespace

void gentlePasses(bool onBeat, Frame& buffer) {
  const Frame picture = buffer;
  capWhite(buffer, picture, gentleFlashLight, flashed, onBeat ? flash_maxint : flash_intensity);
  capWhite(buffer, picture, gentleFadeLight, fadedToWhite, fadewhite_intensity);
  fadeToward(0x000000, fadeblack_intensity, buffer);
}

void limitSwing(Frame& buffer, std::uint32_t fps) {
  if (!haveLastShown) {
    startShowing(buffer);
    return;
  }
  ++shownFrames;
  growAllowance(fps);
  const PictureMean from = lastShown;
  if (flashing(fps) && tooBright(from, meanOf(buffer))) buffer = gained(buffer, fittingGain(from, buffer));
  lastShown = meanOf(buffer);
  spendAllowance(from, lastShown);
  noteTransitions(buffer);
}

void forgetSwing() { haveLastShown = false; }
