// glowtessera: how bright a colour word looks, for the flash analysis and
// gentle mode.
//
// Channels are linearised as sRGB prescribes; relative luminance weighs them
// as the eye does, and the red value measures how far a colour is saturated red.
#pragma once

#include <cstdint>

// One colour byte (0 to 255) as linear light, 0 to 1.
float linearChannel(std::uint32_t byte);
// The byte whose linear light is nearest to light (clamped to 0 to 1): the
// inverse of linearChannel, exact on its values.
std::uint32_t channelForLight(float light);

// The three colour channels of a word as linear light.
struct LinearRGB {
  float r, g, b;
};
LinearRGB linearRGB(std::uint32_t color);

// 0.2126 R + 0.7152 G + 0.0722 B on linear light: 0 (black) to 1 (white).
float relativeLuminance(const LinearRGB& c);
// max(0, R - G - B) x 320 on linear light: 0 to 320.
float redValue(const LinearRGB& c);
// R / (R + G + B) >= 0.8 on linear light; black is not red.
bool isSaturatedRed(const LinearRGB& c);
