// The 256 x 256 textures of the tunnels, planes, sphere and wobble. Each tiles seamlessly both
// ways and keeps its shapes large, since a scene samples only 256 texels a frame.
#pragma once

#include "image.h"

namespace artgen {

// The tunnels show their textures with red and blue exchanged: these two are stored that way,
// so that they appear in the colours designed here.
Image tunnelTexture();
Image tunnel2Texture();

Image planes1Texture();  // floor and ceiling of the second flight
Image planes2Texture();  // the walls of the first flight

Image sphereTexture1();
Image sphereTexture2();  // added on top of the first, so dark and sparse

Image wobbleTexture();

}  // namespace artgen
