// glowtessera: sine layers and the greetings.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void greets();
void sinewave_nokick();
void sinewave_snarehit();
void sinewave_fadewhite();
void fill_sine_layers(std::int64_t frame, Frame& buffer);
