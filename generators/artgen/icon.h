// The desktop icon: the demo's 16 x 16 grid of cells, glowing from the middle.
#pragma once

#include "image.h"

namespace artgen {

// 128 x 128 with rounded, transparent corners; every cell is an 8 x 8 square.
Image appIcon();

}  // namespace artgen
