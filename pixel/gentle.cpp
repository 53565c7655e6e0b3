// glowtessera: the gentle mode's limiter on how fast the picture may swing.
#include "pixel/gentle.h"

#include <cmath>

#include "pixel/convert.h"
#include "pixel/luminance.h"

namespace {

Frame lastShown{};
bool haveLastShown = false;

// Bisection steps toward the largest blend that fits.
constexpr int blendSteps = 16;

struct PictureMean {
  float luminance;
  float red;
};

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

bool fits(const PictureMean& from, const PictureMean& to, std::uint32_t fps) {
  const float rate = static_cast<float>(fps);
  return std::fabs(to.luminance - from.luminance) <= gentleLuminancePerSecond / rate &&
         std::fabs(to.red - from.red) <= gentleRedPerSecond / rate;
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
    return;
  }
  const PictureMean from = meanOf(lastShown);
  if (!fits(from, meanOf(buffer), fps)) {
    float fitting = 0.0f;
    float tooFar = 1.0f;
    for (int step = 0; step < blendSteps; ++step) {
      const float middle = (fitting + tooFar) * 0.5f;
      if (fits(from, meanOf(blendToward(lastShown, buffer, middle)), fps))
        fitting = middle;
      else
        tooFar = middle;
    }
    buffer = blendToward(lastShown, buffer, fitting);
  }
  lastShown = buffer;
}

void forgetSwing() { haveLastShown = false; }
