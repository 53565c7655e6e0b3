// glowtessera: the end logos over the noise.
#pragma once

#include <cstdint>

#include "catalogue/assets.h"
#include "pixel/utils.h"

void end_logo1();
void end_logo_fade();
void end_logo2();
void outro_fadeout();
void end_logo_overlay(std::int64_t frame, Frame& buffer);

// Replaces the logo by picture and starts its fade-in (what end_logo1 and 2 do).
void showEndLogo(Picture picture);

// Every variable of this file as a fresh start finds it (a together pass).
void resetOutroState();
