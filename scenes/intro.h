// glowtessera: the intro: flare train, band and name cards.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void intro();
void intro_name1();
void intro_name2();
void intro_name3();
void intro_name4();
void intro_fadeout();
void intro_flares_only(std::int64_t frame, Frame& buffer);
void intro_frame(std::int64_t frame, Frame& buffer);
void intro_render_name(std::int64_t frame, Frame& buffer);

#include <array>

#include "scenes/flare.h"

// The 64-flare train; the first plane flight lays it out too.
std::array<Flare, 64>& flareTrain();
