// glowtessera: a texture seen through a rippling lens.
#include "scenes/narrow_math.h"
#include "scenes/wobble.h"

#include <cmath>

#include "pixel/postprocess.h"

// --- State -----------------------------------------------------------------

float angle = 0;
std::int64_t wobbleframe = 0;

namespace {

// The sines that move the view and the ripple centres in this frame.
struct Waves {
  float s0, a, b, c, e, f, g;
};

Waves currentWaves() {
  return {sinNarrow(static_cast<float>(wobbleframe) * 0.00390625f),
          sinNarrow(5.0f * angle),
          cosNarrow(2.3f * angle),
          sinNarrow(3.0f * angle),
          cosNarrow(1.4f * angle),
          sinNarrow(0.6f * angle),
          cosNarrow(0.5f * angle)};
}

float distance(float dx, float dy) { return std::sqrt(dy * dy + dx * dx); }

// Cell (i, j): the texel column follows the distance to the first centre, the
// row the distance to the second. 3.1425 is the demo's own constant, not pi.
Tmap ripple(const Waves& w, int i, int j) {
  const float x = (static_cast<float>(i) * 0.7f + 36.0f) + w.s0 * 64.0f;
  const float y = static_cast<float>(j) * 0.5f + 19.0f;
  const float xx_xdist = x - (w.a * 16.0f + 16.0f);
  const float xx_ydist = y - (w.b * 12.0f + 24.0f);
  const float yy_xdist = x - (w.c * 15.0f + 20.0f);
  const float yy_ydist = y - (w.e * 12.0f + 12.0f);
  const float p = (0.015625f * y) * w.g +
                  ((((w.f * 4.0f + 4.0f) * 0.017453292f) * distance(xx_xdist, xx_ydist)) * 3.1425f) * 0.25f;
  const float q = ((distance(yy_xdist, yy_ydist) * 3.1425f) * 2.0f) / 35.0f + x / 35.0f;
  return {tmapCoord(sinNarrow(p) * 512.0f, 1), tmapCoord(sinNarrow(q) * 128.0f, 1), 255};
}

}  // namespace

// --- Set-ups ---------------------------------------------------------------

void wobble() {
  angle = 0.564f;
  wobbleframe = 0;
  loadTexture(assets::wobble1texture, ChannelOrder::rgb, texture);
  fadewhite_intensity = 0;
  fadeblack_intensity = 1;
  fadeblack_delta = -0.06f;
}

void wobble_fadeout() { fadeblack_delta = 0.06f; }

// --- Effect ----------------------------------------------------------------

void wobble3(std::int64_t, Frame& buffer) {
  const Waves w = currentWaves();
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) tmap[static_cast<std::size_t>(j * 16 + i)] = ripple(w, i, j);
  texturemap(texture, buffer);
  angle = angle + 0.004f;
  wobbleframe = wobbleframe + 1;
}

void resetWobbleState() {
  angle = 0;
  wobbleframe = 0;
}
