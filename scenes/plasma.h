// glowtessera: the sine plasma and the noise plasma.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void iso_plasma();
void plasma_fadewhite();
void perlin_plasma();
void plasma_fadeblack();
void plasma(std::int64_t frame, Frame& buffer);
void noiseplasma(std::int64_t frame, Frame& buffer);

// Every variable of this file as a fresh start finds it (a together pass).
void resetPlasmaState();
