// The small pictures: the alpaca and the two end logos.
#pragma once

#include "image.h"

namespace artgen {

// 16 x 16 alpaca face; transparent pixels are (0, 0, 0, 0). Looks slightly to one side, so that
// its mirror image, shown half way through its scene, visibly turns.
Image alpacaFace();

// 16 x 16 grey logos on black: a diamond of four tiles (white and grey 103), then "THE END"
// (white, grey 103 and a grey 51 shadow).
Image endLogoTiles();
Image endLogoTheEnd();

}  // namespace artgen
