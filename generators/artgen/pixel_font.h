// A 7-row proportional pixel font for the names, the title, the greetings and the sheet labels.
#pragma once

#include <string_view>
#include <vector>

#include "image.h"

namespace artgen {

constexpr int kFontHeight = 7;

// One-bit picture of lettering.
class Mask {
public:
    Mask(int width, int height) : width_(width), height_(height), bits_(width * height, false) {}
    int width() const { return width_; }
    int height() const { return height_; }
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[y * width_ + x]; }
    void set(int x, int y) { bits_[y * width_ + x] = true; }

private:
    int width_;
    int height_;
    std::vector<bool> bits_;
};

// Width in pixels of the text at scale 1: glyph widths plus one column between glyphs.
// Letters are upper case; lower case is drawn as upper case; unknown characters throw.
int textWidth(std::string_view text);

// The text's lettering, each font pixel drawn as a scale x scale block; 7 x scale rows tall.
Mask textMask(std::string_view text, int scale = 1);

// Paints colourAt(i, j) at (x + i, y + j) for every set bit (i, j) of the mask.
template <class ColourAt>
void stamp(Image& image, const Mask& mask, int x, int y, ColourAt colourAt) {
    for (int j = 0; j < mask.height(); ++j)
        for (int i = 0; i < mask.width(); ++i)
            if (mask.at(i, j)) image.plot(x + i, y + j, colourAt(i, j));
}

inline void stamp(Image& image, const Mask& mask, int x, int y, Rgba colour) {
    stamp(image, mask, x, y, [colour](int, int) { return colour; });
}

// Draws text in one colour with its top-left corner at (x, y); returns the x after the text.
int drawText(Image& image, int x, int y, std::string_view text, Rgba colour);

}  // namespace artgen
