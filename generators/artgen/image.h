// RGBA pictures in memory and the few colour operations the art needs.
#pragma once

#include <cstdint>
#include <vector>

namespace artgen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Opaque colour from 0xRRGGBB.
constexpr Rgba hex(std::uint32_t rgb) {
    return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
}

// Opaque grey of the given level.
constexpr Rgba grey(std::uint8_t level) { return Rgba{level, level, level, 255}; }

// Linear mix of two colours, t = 0 gives a, t = 1 gives b; rounds to nearest.
Rgba mix(Rgba a, Rgba b, double t);

// Colour scaled by a brightness factor, saturating at 255; alpha kept.
Rgba scaled(Rgba c, double factor);

// Channel-wise sum, saturating at 255; alpha of a kept.
Rgba added(Rgba a, Rgba b);

// Red and blue exchanged.
Rgba swapRedBlue(Rgba c);

class Image {
public:
    Image(int width, int height, Rgba fill = kBlack);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    const Rgba& at(int x, int y) const { return pixels_[index(x, y)]; }
    Rgba& at(int x, int y) { return pixels_[index(x, y)]; }

    // Writes a pixel; coordinates outside the picture are ignored, so shapes may hang over the edge.
    void plot(int x, int y, Rgba c);

    // Replaces every pixel by f(x, y).
    template <class F>
    void paint(F f) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) at(x, y) = f(x, y);
    }

    void fillRect(int x, int y, int w, int h, Rgba c);

    // Copies src with its top-left corner at (x, y), clipped.
    void blit(const Image& src, int x, int y);

    // Left-right mirror image.
    Image mirrored() const;

    // The 8-bit samples row after row: red, green, blue and, withAlpha, alpha.
    std::vector<std::uint8_t> samples(bool withAlpha) const;

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Picture drawn from rows of characters, one character per pixel, looked up in a small key.
struct PaletteEntry {
    char symbol;
    Rgba colour;
};
Image imageFromRows(const std::vector<const char*>& rows, const std::vector<PaletteEntry>& key);

}  // namespace artgen
