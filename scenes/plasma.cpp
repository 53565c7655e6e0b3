// glowtessera: the sine plasma and the noise plasma.
//
// Both are three layers whose phases run on circles of radius pi/2 at their
// own speeds, driven by plasmaframe, one step per drawn frame.
#include "scenes/plasma.h"

#include <array>

#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/narrow_math.h"
#include "scenes/noise.h"

namespace {

// ---- State -------------------------------------------------------------------

float s1 = 0, s2 = 0, s3 = 0;  // spatial frequency per layer, radians per pixel
float v1 = 0, v2 = 0, v3 = 0;  // phase speed per layer, radians per frame
std::int64_t plasmaframe = 0;
std::uint32_t lc1 = 0, lc2 = 0, lc3 = 0;  // noise plasma layer colours

// ---- Helpers -----------------------------------------------------------------

// One layer's frequency and phase for the current frame.
struct Layer {
  float s;
  float px, py;
};

std::array<Layer, 3> layers() {
  const float pf = static_cast<float>(plasmaframe);
  auto layer = [pf](float s, float v) {
    return Layer{s, cosNarrow(pf * v) * 1.5707964f, sinNarrow(pf * v) * 1.5707964f};
  };
  return {layer(s1, v1), layer(s2, v2), layer(s3, v3)};
}

std::uint32_t channelByte(float value) { return truncToUint32(value) & 0xFF; }

std::uint32_t opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return 0xFF000000u | red << 16 | green << 8 | blue;
}

// A layer's sine factors for one frame, taken once for every column or row
// they serve; `column` runs past 15 for the noise plasma's sheared columns.
struct LayerWaves {
  std::array<float, 19> column;
  std::array<float, 16> row;
};

template <typename Wave>
LayerWaves layerWaves(const Layer& l, Wave columnWave, Wave rowWave) {
  LayerWaves w;
  for (std::size_t x = 0; x < w.column.size(); ++x) w.column[x] = columnWave(l.s * static_cast<float>(x) + l.px);
  for (std::size_t y = 0; y < w.row.size(); ++y) w.row[y] = rowWave(l.s * static_cast<float>(y) + l.py);
  return w;
}

// Sine plasma channel: product of a column and a row wave, in [0, 224].
std::uint32_t sineChannel(const LayerWaves& w, int x, int y) {
  return channelByte((w.row[y] * w.column[x]) * 112.0f + 112.0f);
}

// Noise plasma layer value of one channel: its colour byte times the
// channel's noise, scaled by the layer's two sine factors.
float layerValue(std::uint32_t colour, int shift, float n, float fa, float fb) {
  const float cb = static_cast<float>((colour >> shift) & 0xFF);
  return clampf8(((cb * n) * fa) * fb);
}

// Noise plasma at row i, column j. Each channel has its own noise sample
// (following layer 1, 2 or 3's phase for red, green and blue), which all three
// layers share; only the final channel values are truncated.
std::uint32_t noisePixel(const std::array<Layer, 3>& l, const std::array<LayerWaves, 3>& waves, int i, int j) {
  const float y = static_cast<float>(i);
  float n[3];
  for (int k = 0; k < 3; ++k) n[k] = noise2d(static_cast<float>(j) * 0.1f + l[k].px, y * 0.1f + l[k].py);
  // Layer 1 shears the columns by row / 8, layers 2 and 3 by row / 4.
  const int xs[3] = {j + i / 8, j + i / 4, j + i / 4};
  const std::uint32_t colours[3] = {lc1, lc2, lc3};
  std::uint32_t channel[3];  // red, green, blue
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
      sum += layerValue(colours[k], shift, n[c], waves[k].column[xs[k]], waves[k].row[i]) * 0.5f;
    channel[c] = channelByte(clampf8(sum));
  }
  return opaque(channel[0], channel[1], channel[2]);
}

}  // namespace

// ---- Set-ups -----------------------------------------------------------------

void iso_plasma() {
  s1 = 0.09f;
  s2 = 0.13f;
  s3 = 0.23f;
  v1 = 0.013f;
  v2 = 0.015f;
  v3 = 0.0017f;
  plasmaframe = 578;
  flash_maxint = 0.2f;
  fadewhite_intensity = 1.0f;
  fadewhite_delta = -0.06f;
}

void perlin_plasma() {
  s1 = 0.13f;
  s2 = 0.19f;
  s3 = 0.19f;
  v1 = 0.02f;
  v2 = 0.01f;
  v3 = 0.017f;
  plasmaframe = 0;
  lc1 = lerpRGB(0xA237FF, 0x000000, 0.8f);
  lc2 = lerpRGB(0xD5C076, 0x000000, 0.8f);
  lc3 = lerpRGB(0x78A2E0, 0x000000, 0.8f);
  flash_maxint = 0.2f;
  fadewhite_intensity = 1.0f;
  fadewhite_delta = -0.06f;
}

void plasma_fadewhite() {
  fadewhite_intensity = 0.0f;
  fadewhite_delta = 0.06f;
}

void plasma_fadeblack() {
  fadeblack_intensity = 0.0f;
  fadeblack_delta = 0.06f;
}

// ---- Effects -----------------------------------------------------------------

// Layer 1 gives blue, layer 2 green, layer 3 red.
void plasma(std::int64_t, Frame& buffer) {
  const std::array<Layer, 3> l = layers();
  std::array<LayerWaves, 3> w;
  for (std::size_t k = 0; k < 3; ++k) w[k] = layerWaves(l[k], cosNarrow, sinNarrow);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      buffer[i * 16 + j] = opaque(sineChannel(w[2], j, i), sineChannel(w[1], j, i), sineChannel(w[0], j, i));
  ++plasmaframe;
}

void noiseplasma(std::int64_t, Frame& buffer) {
  const std::array<Layer, 3> l = layers();
  // sin(...) * 0.5 + 1 for the sheared columns and the rows.
  const auto factor = [](float a) { return sinNarrow(a) * 0.5f + 1.0f; };
  std::array<LayerWaves, 3> w;
  for (std::size_t k = 0; k < 3; ++k) w[k] = layerWaves(l[k], factor, factor);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) buffer[i * 16 + j] = noisePixel(l, w, i, j);
  ++plasmaframe;
}

void resetPlasmaState() {
  s1 = s2 = s3 = 0;
  v1 = v2 = v3 = 0;
  plasmaframe = 0;
  lc1 = lc2 = lc3 = 0;
}
