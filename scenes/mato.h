// glowtessera: the worm flip-book that opens the demo.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void mato_init();
void mato_play();
void matorender(std::int64_t frame, Frame& buffer);

// Lowers the worm's strength over the background by step, not below 0.
void fadeMatoAlpha(float step);

// Every variable of this file as a fresh start finds it (a together pass).
void resetMatoState();
