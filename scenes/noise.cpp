// glowtessera: value noise and the noise screen.
#include "scenes/noise.h"

#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/narrow_math.h"

namespace {

// ---- Hash constants ----------------------------------------------------------

const std::uint32_t p_seed1 = 60493;
const std::uint32_t p_seed2 = 19990303;
const std::uint32_t p_seed3 = 1376312589;

// The value at lattice index n = trunc(x) + 57 * trunc(y).
float latticeValue(std::uint32_t n) {
  n = (n << 13) ^ n;
  const std::uint32_t nn = (n * (n * n * p_seed1 + p_seed2) + p_seed3) & 0x7FFFFFFFu;
  return 1.0f - static_cast<float>(nn) * (1.0f / 2147483648.0f);
}

// ---- Noise screen state ------------------------------------------------------

std::uint32_t nc1 = 0;
std::uint32_t nc2 = 0;
float ns = 0;
float nx = 0;
float ny = 0;
float dns = 0;
float dnx = 0;
float dny = 0;

}  // namespace

// ---- Noise -------------------------------------------------------------------

float noise2f(float x, float y) {
  // Negative coordinates wrap to unsigned before the sum.
  return latticeValue(truncToUint32(x) + 57u * truncToUint32(y));
}

float lerp(float a, float b, float f) { return a * (1.0f - f) + b * f; }

float noise2d(float x, float y) {
  // Floor, not truncation: -0.5 lies in the cell of -1.
  const float floorx = floorNarrow(x);
  const float floory = floorNarrow(y);
  // noise2f at the four corners, each coordinate truncated once.
  const std::uint32_t x0 = truncToUint32(floorx), x1 = truncToUint32(floorx + 1.0f);
  const std::uint32_t y0 = 57u * truncToUint32(floory), y1 = 57u * truncToUint32(floory + 1.0f);
  const float s = latticeValue(x0 + y0);
  const float t = latticeValue(x1 + y0);
  const float u = latticeValue(x0 + y1);
  const float v = latticeValue(x1 + y1);
  const float fx = x - floorx;
  const float fy = y - floory;
  const float int1 = lerp(s, t, fx);
  const float int2 = lerp(u, v, fx);
  return lerp(int1, int2, fy);
}

// ---- The field ---------------------------------------------------------------

void fadeInDarkNoise(float driftX) {
  nc1 = 0x505050;
  nc2 = 0x101010;
  nx = 0.0f;
  ny = 0.0f;
  ns = 0.2f;
  dnx = driftX;
  dny = 0.0f;
  dns = 0.0f;
  flash_maxint = 0.0f;
  fadeblack_intensity = 1.0f;
  fadeblack_delta = -0.0125f;
}

void setNoiseScale(float scale) { ns = scale; }

void setNoiseDrift(float x, float y, float scale) {
  dnx = x;
  dny = y;
  dns = scale;
}

// ---- Noise screen ------------------------------------------------------------

// Dark grey clouds drifting left, faded in from black.
void hz_noise() { fadeInDarkNoise(0.04f); }

// Paints the field and moves it; the drift is per call, not per music time.
void makenoise(std::int64_t, Frame& buffer) {
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      const float value = clampf(noise2d(static_cast<float>(j) * ns + nx, static_cast<float>(i) * ns + ny));
      buffer[i * 16 + j] = lerpRGB(nc1, nc2, value);
    }
  }
  nx += dnx;
  ny += dny;
  ns += dns;
}

void resetNoiseState() {
  nc1 = 0;
  nc2 = 0;
  ns = 0;
  nx = 0;
  ny = 0;
  dns = 0;
  dnx = 0;
  dny = 0;
}
