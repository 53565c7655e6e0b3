// Pictures made of lettering: the four name cards, the title and the greetings strip.
#pragma once

#include <array>

#include "image.h"

namespace artgen {

// The four 64 x 16 credits cards, in intro order.
std::array<Image, 4> nameCards();

// 160 x 16 title strip.
Image titleStrip();

// 1024 x 16 greetings strip.
Image greetingsStrip();

}  // namespace artgen
