// glowtessera: gentle mode, the picture with its flashing tamed.
//
// Beat flashes, fades through white and pulsing scenes swing the whole
// picture's brightness several times a second. In gentle mode the white the
// post-processing passes add is capped where it is made (gentlePasses), on a
// copy of the effect's picture, while the script and its levels run on
// exactly as in the default run, and saturated reds are kept just short of
// saturated, so that no red flash can form. A last safety net (limitSwing)
// dims whatever still brightens too fast while the picture is flashing, in
// the 10° field of full screen on a 16:9 display (the strictest common
// viewing), by a gain on the whole frame in linear light: the frame grows
// darker as a whole, and no earlier picture shows through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/utils.h"

// Linear light the beat flash may add to a channel: its strong first frames
// are capped there, its faint tail is the default run's. A flash then moves
// no cell by more than 0.03 in luminance, a mark on the beat well under the
// 0.1 that makes a transition, and takes at most 0.06 from a cell's red
// excess (19 in red value, under the 20 that counts).
constexpr float gentleFlashLight = 0.03f;
// The same for the flash and the fade to white together: a fade through
// white becomes a light brightening, under the 0.1 that makes a transition.
// Fades to black are drawn as in the default run.
constexpr float gentleFadeLight = 0.08f;

// The safety net holds the rate only while the shown frames of the last
// second already hold this many transitions: a single fade or cut, or a
// scene that moves without flashing, passes as the script draws it.
constexpr std::size_t gentleTransitionsPerSecond = 2;
// The rate it then holds each field's mean to, per second. Allowance a
// frame leaves unused carries over up to 0.01 (2 in red).
constexpr float gentleLuminancePerSecond = 0.2f;
constexpr float gentleRedPerSecond = 40.0f;

// The beat flash and the two fades as gentle mode draws them, on buffer (the
// effect's picture), with the levels the passes are about to use: call before
// flashOnBeat, fadeWhite and fadeBlack, which then move the levels.
void gentlePasses(bool onBeat, Frame& buffer);

// While the frames this net passed hold flashing, dims buffer by a gain in
// linear light so that no field of it brightens faster than the rate, at fps
// frames a second, nor enough of its cells by a transition's worth to make a
// flash; remembers the result. A darkening frame passes: no gain lifts
// black, and a lifting gain that saturates a channel would turn colours'
// order of brightness.
void limitSwing(Frame& buffer, std::uint32_t fps);
// The next frame passes as it is: a new run starts.
void forgetSwing();
