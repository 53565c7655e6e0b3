// glowtessera: the intro: flare train, band and name cards.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/assets.h"
#include "pixel/utils.h"
#include "scenes/flare.h"

void intro();
void intro_name1();
void intro_name2();
void intro_name3();
void intro_name4();
void intro_fadeout();
void intro_flares_only(std::int64_t frame, Frame& buffer);
void intro_frame(std::int64_t frame, Frame& buffer);
void intro_render_name(std::int64_t frame, Frame& buffer);

// The dark band with light edges over the middle rows, fading in per call.
void intro_tausta(Frame& buffer);
// Adds the name card sliding through the grid, fading in and out as it passes.
void intro_name(Frame& buffer);
// Starts a name card from its first column (what intro_name1 ... 4 do).
void showName(Picture picture);

// The 64-flare train; the first plane flight lays it out too.
std::array<Flare, 64>& flareTrain();

// Every variable of this file as a fresh start finds it (a together pass).
void resetIntroState();
