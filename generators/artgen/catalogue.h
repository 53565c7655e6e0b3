// Every picture the demo embeds, with its file name and PNG colour type.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "pngwrite/png.h"

namespace artgen {

struct Artwork {
    std::string name;  // file name without ".png"
    PngColour colour;
    Image image;
};

// All 80 pictures, worm frames first.
std::vector<Artwork> allArtwork();

}  // namespace artgen
