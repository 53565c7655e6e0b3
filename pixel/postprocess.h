// glowtessera: the three passes every frame goes through after its effect.
//
// Scenes never call these; their set-ups steer them through the levels and
// deltas below. Each pass uses the current level and moves it afterwards.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

extern float flash_intensity;
extern float flash_maxint;
extern std::int64_t flash_fadeframes;
extern float fadewhite_intensity;
extern float fadewhite_delta;
extern float fadeblack_intensity;
extern float fadeblack_delta;

// A flash of color that starts again whenever onBeat (the frame a beat
// begins), dying away over flash_fadeframes frames.
void flashOnBeat(bool onBeat, std::uint32_t color, Frame& buffer);
// Blends toward white by fadewhite_intensity.
void fadeWhite(Frame& buffer);
// Blends toward black by fadeblack_intensity.
void fadeBlack(Frame& buffer);

// The pieces of the passes that leave the levels alone, for gentle mode's
// own passes (pixel/gentle.h): the flash's weight in 256ths of its colour,
// and a blend of every word toward target by level.
std::uint32_t flashWeight(float intensity);
void fadeToward(std::uint32_t target, float level, Frame& buffer);

// The levels and deltas as a fresh start finds them (a together pass).
void resetPostprocessState();
