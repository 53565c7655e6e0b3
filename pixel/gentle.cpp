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

// Bisection steps toward the gain that fits.
constexpr int gainSteps = 8;

// The mean luminance and red value of every block of cells the size of the
// full-screen viewing's 10° field, in either orientation: the net holds the
// fastest brightening among them, where the analysis finds a flash.
struct FieldMeans {
  std::vector<float> luminance;
  std::vector<float> red;
};

// A change of the means, or the allowance for one.
struct Swing {
  float luminance;
  float red;
};

FieldMeans lastShown;
bool haveLastShown = false;

// Swing allowed now. Unused allowance carries over, up to a little more than
// one byte of white: near white a one-byte step of every channel is larger
// than a frame's allowance at high frame rates.
Swing allowance{0, 0};
constexpr Swing allowanceCap{0.01f, 2.0f};

// The transitions of the shown frames, found as the flash analysis finds
// them, and the frames that ended those of the last second.
std::optional<TransitionFinder> generalTransitions;
std::optional<TransitionFinder> redTransitions;
std::deque<std::size_t> recentTransitions;
std::size_t shownFrames = 0;

// Each block's mean of value, by prefix sums over the grid.
std::vector<float> blockMeans(const std::vector<LinearRGB>& linear, float (*value)(const LinearRGB&)) {
  constexpr int side = 16;
  const FieldBlock block = fieldBlock(fullScreenViewing());
  std::vector<float> sums((side + 1) * (side + 1), 0.0f);
  const auto at = [](int x, int y) { return static_cast<std::size_t>(y * (side + 1) + x); };
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      sums[at(x + 1, y + 1)] = sums[at(x, y + 1)] + sums[at(x + 1, y)] - sums[at(x, y)] +
                               value(linear[static_cast<std::size_t>(y * side + x)]);
  std::vector<float> means;
  for (const auto& [w, h] : {std::pair{block.width, block.height}, std::pair{block.height, block.width}})
    for (int y = 0; y + h <= side; ++y)
      for (int x = 0; x + w <= side; ++x)
        means.push_back((sums[at(x + w, y + h)] - sums[at(x, y + h)] - sums[at(x + w, y)] + sums[at(x, y)]) /
                        static_cast<float>(w * h));
  return means;
}

FieldMeans meansOf(const std::vector<LinearRGB>& linear) {
  return {blockMeans(linear, relativeLuminance), blockMeans(linear, redValue)};
}

// The largest rise of any block's means.
Swing largestRise(const FieldMeans& from, const FieldMeans& to) {
  Swing rise{0, 0};
  for (std::size_t i = 0; i < from.luminance.size(); ++i) {
    rise.luminance = std::max(rise.luminance, to.luminance[i] - from.luminance[i]);
    rise.red = std::max(rise.red, to.red[i] - from.red[i]);
  }
  return rise;
}

// Whether `frame` brightens some field's mean faster than the allowance, or
// enough cells of one by a transition's worth, from the last extreme, to make
// a flash (a darkening one the net cannot hold: it never lifts a frame).
bool tooBright(const FieldMeans& from, const std::vector<LinearRGB>& linear) {
  const Swing rise = largestRise(from, meansOf(linear));
  if (rise.luminance > allowance.luminance || rise.red > allowance.red) return true;
  return generalTransitions->brightensAFlash(linear) || redTransitions->brightensAFlash(linear);
}

// A frame's worth more allowance, up to the cap (or one frame's, if larger).
void growAllowance(std::uint32_t fps) {
  const float rate = static_cast<float>(fps);
  const float luminance = gentleLuminancePerSecond / rate;
  const float red = gentleRedPerSecond / rate;
  allowance.luminance = std::min(allowance.luminance + luminance, std::max(allowanceCap.luminance, luminance));
  allowance.red = std::min(allowance.red + red, std::max(allowanceCap.red, red));
}

// What the fastest-rising field took.
void spendAllowance(const FieldMeans& from, const FieldMeans& to) {
  const Swing change = largestRise(from, to);
  allowance.luminance = std::max(0.0f, allowance.luminance - change.luminance);
  allowance.red = std::max(0.0f, allowance.red - change.red);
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

// Every cell's linear light times gain.
std::vector<LinearRGB> scaled(std::vector<LinearRGB> linear, float gain) {
  for (LinearRGB& c : linear) c = {c.r * gain, c.g * gain, c.b * gain};
  return linear;
}

// The largest gain, at most 1, at which the frame is not too bright: sought
// on linear light, then checked on the bytes that will be shown, whose
// rounding may lift a cell a little.
float fittingGain(const FieldMeans& from, const Frame& frame) {
  const std::vector<LinearRGB> linear = linearCells(frame);
  float fitting = 0.0f;
  float failing = 1.0f;
  for (int step = 0; step < gainSteps; ++step) {
    const float middle = (fitting + failing) * 0.5f;
    (tooBright(from, scaled(linear, middle)) ? failing : fitting) = middle;
  }
  constexpr float roundingStep = 1.0f / 256.0f;
  while (fitting > 0.0f && tooBright(from, linearCells(gained(frame, fitting))))
    fitting = std::max(0.0f, fitting - roundingStep);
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
  lastShown = meansOf(linearCells(first));
  haveLastShown = true;
  allowance = {0, 0};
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
  if (!haveLastShown) {
    startShowing(buffer);
    return;
  }
  ++shownFrames;
  growAllowance(fps);
  const FieldMeans from = lastShown;
  if (flashing(fps) && tooBright(from, linearCells(buffer))) buffer = gained(buffer, fittingGain(from, buffer));
  lastShown = meansOf(linearCells(buffer));
  spendAllowance(from, lastShown);
  noteTransitions(buffer);
}

void forgetSwing() { haveLastShown = false; }
