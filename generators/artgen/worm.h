// The opening flip-book: a worm crawls in, finds a diamond-shaped morsel, eats it and rests.
#pragma once

#include <vector>

#include "image.h"

namespace artgen {

constexpr int kWormFrameCount = 62;

// The 62 16 x 16 frames in playing order; pixels are opaque white or transparent black.
std::vector<Image> wormFrames();

}  // namespace artgen
