// glowtessera: gentle mode's passes and its safety net.
#include "pixel/gentle.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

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

// ---- Reds ----------------------------------------------------------------------

// The share of red a cell keeps at most: short of the 0.8 that makes a
// saturated red, with a margin for the bytes' rounding.
constexpr float gentleRedShare = 0.79f;
// Linear red taken off for each unit of green and blue added, half each,
// that keeps a cell's relative luminance: (0.7152 + 0.0722) / 2 / 0.2126.
constexpr float redForGreenAndBlue = 1.8518f;

std::uint32_t wordOf(float r, float g, float b) {
  return 0xFF000000u | channelForLight(r) << 16 | channelForLight(g) << 8 | channelForLight(b);
}

// A saturated red made just short of saturated, as bright as it was: green
// and blue raised together, red lowered to keep the luminance. The deepest
// reds become a slightly muted red. Where bytes are too coarse for that
// (the darkest reds), green and blue rise a byte at a time.
std::uint32_t unsaturated(std::uint32_t word) {
  LinearRGB c = linearRGB(word);
  if (!isSaturatedRed(c)) return word;
  const float greenAndBlueForRed = gentleRedShare / (1.0f - gentleRedShare);
  const float lift = (c.r - greenAndBlueForRed * (c.g + c.b)) / (redForGreenAndBlue + greenAndBlueForRed);
  std::uint32_t out = wordOf(c.r - redForGreenAndBlue * lift, c.g + lift * 0.5f, c.b + lift * 0.5f);
  while (isSaturatedRed(linearRGB(out))) out = addRGB_fade(out, 0x000101, 256);
  return (word & 0xFF000000u) | (out & 0xFFFFFFu);
}

void keepRedsUnsaturated(Frame& buffer) { std::transform(buffer.begin(), buffer.end(), buffer.begin(), unsaturated); }

// ---- Safety net ----------------------------------------------------------------

// The gains tried, in steps of 1 / gainSteps of the range.
constexpr int gainSteps = 16;

// The gain on the shown frames: it falls at once, and rises no faster than
// gentleGainRecoveryPerSecond.
float gain = 1.0f;
bool showing = false;

// The transitions of the shown frames, found as the flash analysis finds
// them, and the frames that ended those of the last second.
std::optional<TransitionFinder> generalTransitions;
std::optional<TransitionFinder> redTransitions;
std::deque<std::size_t> recentTransitions;
std::size_t shownFrames = 0;

// Whether `frame` lies a transition's worth from the last extreme in enough
// cells of some field to make a flash: either way, or only brighter.
bool makesAFlash(const Frame& frame, bool brighterOnly) {
  const std::vector<LinearRGB> linear = linearCells(frame);
  return generalTransitions->wouldFlash(linear, brighterOnly) || redTransitions->wouldFlash(linear, brighterOnly);
}

// Every colour channel's linear light times gain (at most 1); the bytes'
// rounding may not make a red saturated.
Frame gained(const Frame& frame, float gain) {
  Frame out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = unsaturated(pixel_detail::mapChannels(frame[i], frame[i], frame[i] >> 24, [gain](std::uint32_t c, std::uint32_t) {
      return channelForLight(linearChannel(c) * gain);
    }));
  }
  return out;
}

// The gain for a frame while the picture flashes: the largest, at most
// `ceiling`, at which it makes no flash; else the smallest above it, up to 1
// (the picture darkened, and a gain nearer 1 holds it); else the largest at
// which it at least brightens none (a darkening cannot be held).
float fittingGain(const Frame& frame, float ceiling) {
  const auto fits = [&frame](float tried, bool brighterOnly) { return !makesAFlash(gained(frame, tried), brighterOnly); };
  const auto step = [](float from, float to, int i) { return from + (to - from) * static_cast<float>(i) / gainSteps; };
  for (int i = gainSteps; i >= 0; --i)
    if (fits(step(0.0f, ceiling, i), false)) return step(0.0f, ceiling, i);
  for (int i = 1; i <= gainSteps; ++i)
    if (fits(step(ceiling, 1.0f, i), false)) return step(ceiling, 1.0f, i);
  if (fits(ceiling, true)) return ceiling;
  float fitting = 0.0f;
  float failing = ceiling;
  for (int i = 0; i < gainSteps; ++i) {
    const float middle = (fitting + failing) * 0.5f;
    (fits(middle, true) ? fitting : failing) = middle;
  }
  return fitting;
}

// Whether the shown frames of the last second already hold enough
// transitions, of either kind, that the net must step in.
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
  showing = true;
  gain = 1.0f;
  generalTransitions.emplace(generalFlash, fullScreenViewing());
  redTransitions.emplace(redFlash, fullScreenViewing());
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
  keepRedsUnsaturated(buffer);
}

void limitSwing(Frame& buffer, std::uint32_t fps) {
  if (!showing) {
    startShowing(buffer);
    return;
  }
  ++shownFrames;
  const float recovered = std::min(1.0f, gain + gentleGainRecoveryPerSecond / static_cast<float>(fps));
  gain = flashing(fps) ? fittingGain(buffer, recovered) : recovered;
  if (gain < 1.0f) buffer = gained(buffer, gain);
  noteTransitions(buffer);
}

void forgetSwing() { showing = false; }
