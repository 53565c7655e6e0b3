// glowtessera: the gentle mode's limiter on how fast the picture may swing.
#include "pixel/gentle.h"

#include <algorithm>
#include <cmath>

#include "pixel/convert.h"
#include "pixel/luminance.h"

namespace {

// Bisection steps toward the largest blend that fits.
constexpr int blendSteps = 16;

struct PictureMean {
  float luminance;
  float red;
};

Frame lastShown{};
bool haveLastShown = false;

// Swing allowed now. Unused allowance carries over, up to a little more than
// one byte of white: near white a one-byte step of every channel is larger
// than a frame's allowance at high frame rates, and without the carry a fade
// down from white would never start.
PictureMean allowance{0, 0};
constexpr PictureMean allowanceCap{0.01f, 2.0f};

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

bool fits(const PictureMean& from, const PictureMean& to) {
  return std::fabs(to.luminance - from.luminance) <= allowance.luminance &&
         std::fabs(to.red - from.red) <= allowance.red;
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

// Each channel moved from `from` toward `to` by share, truncated toward `from`.
Frame blendToward(const Frame& from, const Frame& to, float share) {
  Frame out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = pixel_detail::mapChannels(from[i], to[i], 0xFF, [share](std::uint32_t a, std::uint32_t b) {
      const float step = (static_cast<float>(b) - static_cast<float>(a)) * share;
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(a) + truncToInt32(step));
    });
  }
  return out;
}

}  // namespace

void limitSwing(Frame& buffer, std::uint32_t fps) {
  if (!haveLastShown) {
    lastShown = buffer;
    haveLastShown = true;
    allowance = {0, 0};
    return;
  }
  growAllowance(fps);
  const PictureMean from = meanOf(lastShown);
  if (!fits(from, meanOf(buffer))) {
    float fitting = 0.0f;
    float tooFar = 1.0f;
    for (int step = 0; step < blendSteps; ++step) {
      const float middle = (fitting + tooFar) * 0.5f;
      if (fits(from, meanOf(blendToward(lastShown, buffer, middle))))
        fitting = middle;
      else
        tooFar = middle;
    }
    buffer = blendToward(lastShown, buffer, fitting);
  }
  spendAllowance(from, meanOf(buffer));
  lastShown = buffer;
}

void forgetSwing() { haveLastShown = false; }
