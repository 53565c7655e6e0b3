// glowtessera: sine layers and the greetings.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/utils.h"

void greets();
void sinewave_nokick();
void sinewave_snarehit();
void sinewave_fadewhite();
void fill_sine_layers(std::int64_t frame, Frame& buffer);

// One rolling sine hill; rows grow downward.
struct Sinewave {
  float scale_y;   // amplitude in rows
  float scale_x;   // radians per column
  float offset_y;  // rest height
  float actual_y;  // current height
  float velocity;  // roll speed
  float phase;     // accumulated roll
};

// Whether column i, row j lies strictly below the wave's surface.
bool wavetest(const Sinewave& w, int i, int j);
// Fills every pixel below the wave with color.
void draw_sinewave(const Sinewave& w, std::uint32_t color, Frame& buffer);

// The four layers as the last frame left them.
const std::array<Sinewave, 4>& sineWaves();

// Every variable of this file as a fresh start finds it (a together pass).
void resetSineState();
