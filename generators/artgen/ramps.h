// The landscape's colour tables: the sky gradients and the height ramp.
#pragma once

#include "image.h"

namespace artgen {

// 16 x 8: one sky gradient per row, night to day; columns 0, 7 and 15 are fixed colours.
Image hazeTable();

// 255 x 1: green to olive brown, red rising and green falling by at most one per column.
Image heightRamp();

}  // namespace artgen
