// glowtessera: a texture seen through a rippling lens.
#pragma once

#include <cstdint>

#include "scenes/texturemap.h"

// Animation angle of the two ripple centres and of the wave strengths.
extern float angle;
// The scene's own frame count, which slides the field of view.
extern std::int64_t wobbleframe;

// Every variable of this file as a fresh start finds it (a together pass).
void resetWobbleState();
