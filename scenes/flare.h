// glowtessera: soft light spots, round or rayed.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

struct Flare {
  float x;           // centred on column 16 - x
  float y;           // centred on row 16 - y
  float z;           // depth, carried along
  std::uint32_t color;
  float brightness;  // peak weight 255 * brightness
  float scale;       // falloff k of exp(-k * d^2)
};

// exp(-k * x^2)
float gauss(float x, float k);
void render_flare(const Flare& f, Frame& buffer);
void render_flare_beams(const Flare& f, float phi, float delta_a, Frame& buffer);
