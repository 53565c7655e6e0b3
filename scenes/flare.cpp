// glowtessera: soft light spots, round or rayed.
#include "scenes/flare.h"

#include <algorithm>
#include <cmath>

#include "pixel/convert.h"
#include "scenes/narrow_math.h"
#include "scenes/noise.h"

namespace {

// Offset of grid column (or row) i from a glow centred at 16 - centre.
float offset(float centre, int i) { return (centre - 8.0f) + static_cast<float>(i - 8); }

float distance(float dx, float dy) { return sqrtNarrow(dx * dx + dy * dy); }

// The smallest |offset| over the 16 columns (or rows); NaN stays NaN.
float nearestOffset(float centre) {
  float nearest = std::fabs(offset(centre, 0));
  for (int i = 1; i < 16; ++i) nearest = std::min(nearest, std::fabs(offset(centre, i)));
  return nearest;
}

// Whether gauss gives exactly 0 at every pixel. For k > 0 the exponent
// d * (-k * d) only falls as d grows, each rounding step being monotone, so
// the pixel nearest to the centre decides.
bool outOfReach(const Flare& f) {
  return f.scale > 0.0f && gauss(distance(nearestOffset(f.x), nearestOffset(f.y)), f.scale) == 0.0f;
}

// gauss is expNarrow of this.
float exponent(float x, float k) { return x * (-k * x); }

// Peak 255 * brightness; above 255 the blend saturates rather than clips here.
std::uint32_t weightOf(const Flare& f, float g) { return truncToUint32(g * 255.0f * f.brightness); }

// An exponent at or below which f's weight is 0, so that most of a glow's
// tail needs no exp. For a positive brightness the weight never falls as the
// exponent grows (expNarrow does not below -4, nor do the products and the
// truncation), so one exponent whose weight is 0 vouches for all below it.
// The guess sits just inside that edge and counts only once its own weight is
// checked; otherwise nothing is skipped.
float silentExponent(const Flare& f) {
  if (!(f.brightness > 0.0f && f.brightness <= 1e30f)) return -INFINITY;
  const float guess = static_cast<float>(std::log(0.99 / (255.0 * static_cast<double>(f.brightness))));
  if (!(guess <= -4.0f) || weightOf(f, expNarrow(guess)) != 0) return -INFINITY;
  return guess;
}

// Adds f's colour to every pixel, weighted by the gauss of exponentAt(dx, dy,
// d): the offsets of the pixel from the glow's centre and their length.
// Centres off the grid still reach it with their tails.
template <typename Exponent>
void addGlow(const Flare& f, Frame& buffer, Exponent exponentAt) {
  const float silent = silentExponent(f);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const float dx = offset(f.x, c);
      const float dy = offset(f.y, r);
      const float a = exponentAt(dx, dy, distance(dx, dy));
      std::uint32_t& word = buffer[r * 16 + c];
      word = addRGB_fade(word, f.color, a <= silent ? 0 : weightOf(f, expNarrow(a)));
    }
  }
}

}  // namespace

float gauss(float x, float k) { return expNarrow(exponent(x, k)); }

void render_flare(const Flare& f, Frame& buffer) {
  // Most of the intro's train lies far off the grid: every weight would be 0.
  if (outOfReach(f)) {
    for (std::uint32_t& word : buffer) word = addRGB_fade(word, f.color, 0);
    return;
  }
  addGlow(f, buffer, [&f](float, float, float d) { return exponent(d, f.scale); });
}

// Noise around the circle narrows the glow where it is high, leaving rays
// where it is low; delta_a turns the pattern, phi changes the narrowing.
void render_flare_beams(const Flare& f, float phi, float delta_a, Frame& buffer) {
  const float beamscale = 32.0f / (f.scale / 0.08f);
  addGlow(f, buffer, [&](float dx, float dy, float d) {
    const float a = atan2Narrow(dy, dx);
    const float u = (a + 3.1415927f) / 6.2831855f * beamscale + delta_a;
    const float n = noise2d(u, 0.0f);
    const float s = cosNarrow(5.4f * n + phi);
    const float k = ((s + 1.0f) * 0.5f * 0.2f + 0.8f) * n * 0.03f + f.scale;
    return exponent(d, k);
  });
}
