/*
 * Builds the list of pictures by calling the drawing functions one after another and pairing each
 * result with a file name and a colour type. The order of the calls is the order of the list,
 * which the contact sheet and the file writer follow. The colour type decides whether alpha
 * reaches the PNG.
 */
#include "catalogue.h"

#include <string>

#include "lettering.h"
#include "ramps.h"
#include "sprites.h"
#include "textures.h"
#include "worm.h"

namespace artgen {

std::vector<Artwork> allArtwork() {
    std::vector<Artwork> art;
    const std::vector<Image> worm = wormFrames();
    for (std::size_t i = 0; i < worm.size(); ++i) {
        const std::string number = std::to_string(i);
        // Pads to two digits, 7 giving matokuva07; the index must stay below 100, because 2 - size
        // is unsigned and would wrap.
        art.push_back({"matokuva" + std::string(2 - number.size(), '0') + number, PngColour::Rgba, worm[i]});
    }
    const auto cards = nameCards();
    // Card names count from 1: cards[0] becomes n_name1.
    for (std::size_t i = 0; i < cards.size(); ++i)
        art.push_back({"n_name" + std::to_string(i + 1), PngColour::Rgb, cards[i]});
    art.push_back({"title", PngColour::Rgb, titleStrip()});
    art.push_back({"alpakka", PngColour::Rgba, alpacaFace()});
    art.push_back({"greets", PngColour::Rgb, greetingsStrip()});
    art.push_back({"haze", PngColour::Rgb, hazeTable()});
    art.push_back({"paletti", PngColour::Rgb, heightRamp()});
    art.push_back({"tunneltexture", PngColour::Rgba, tunnelTexture()});
    art.push_back({"tunnel2texture", PngColour::Rgba, tunnel2Texture()});
    art.push_back({"planes1texture", PngColour::Rgba, planes1Texture()});
    art.push_back({"planes2texture", PngColour::Rgba, planes2Texture()});
    art.push_back({"spheretexture1", PngColour::Rgba, sphereTexture1()});
    art.push_back({"spheretexture2", PngColour::Rgb, sphereTexture2()});
    art.push_back({"wobble1texture", PngColour::Rgb, wobbleTexture()});
    art.push_back({"endlogo_a", PngColour::Rgb, endLogoTiles()});
    art.push_back({"endlogo_b", PngColour::Rgb, endLogoTheEnd()});
    return art;
}

}  // namespace artgen
