/*
 * Implements colour arithmetic on 8-bit channels and a picture stored as one row-major vector of
 * pixels. Mixed, scaled and added channels saturate instead of wrapping. Rectangles and copies go
 * through plot, which drops pixels outside the picture, while at does no check and needs
 * coordinates known to be inside. Finished pictures leave as a flat run of samples for the PNG
 * encoder.
 */
#include "image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace artgen {

namespace {

// Clamps before narrowing, so 300 gives 255 and -5 gives 0; a plain cast would wrap.
std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

Rgba mix(Rgba a, Rgba b, double t) {
    // q - p is an int and may be negative: 200 to 100 at t = 0.25 gives 175.
    auto ch = [t](std::uint8_t p, std::uint8_t q) { return toByte(p + (q - p) * t); };
    return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Rgba scaled(Rgba c, double factor) {
    return Rgba{toByte(c.r * factor), toByte(c.g * factor), toByte(c.b * factor), c.a};
}

Rgba added(Rgba a, Rgba b) {
    auto ch = [](int p, int q) { return static_cast<std::uint8_t>(std::min(p + q, 255)); };
    return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), a.a};
}

Rgba swapRedBlue(Rgba c) { return Rgba{c.b, c.g, c.r, c.a}; }

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Image::plot(int x, int y, Rgba c) {
    if (contains(x, y)) at(x, y) = c;
}

void Image::fillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) plot(i, j, c);
}

// Pixels replace what is there, alpha included; clear source pixels overwrite too, with no
// blending.
void Image::blit(const Image& src, int x, int y) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) plot(x + i, y + j, src.at(i, j));
}

Image Image::mirrored() const {
    Image out(width_, height_);
    out.paint([this](int x, int y) { return at(width_ - 1 - x, y); });
    return out;
}

std::vector<std::uint8_t> Image::samples(bool withAlpha) const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * (withAlpha ? 4 : 3));
    for (const Rgba& p : pixels_) {
        out.insert(out.end(), {p.r, p.g, p.b});
        if (withAlpha) out.push_back(p.a);
    }
    return out;
}

Image imageFromRows(const std::vector<const char*>& rows, const std::vector<PaletteEntry>& key) {
    const int height = static_cast<int>(rows.size());
    // The first row sets the width; an empty list gives a 0 x 0 picture.
    const int width = height ? static_cast<int>(std::strlen(rows[0])) : 0;
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        if (static_cast<int>(std::strlen(rows[y])) != width)
            throw std::logic_error("picture rows differ in length");
        for (int x = 0; x < width; ++x) {
            // If a symbol is listed twice, the first entry wins.
            auto entry = std::find_if(key.begin(), key.end(),
                                      [&](const PaletteEntry& e) { return e.symbol == rows[y][x]; });
            if (entry == key.end()) throw std::logic_error("picture uses a symbol missing from its key");
            out.at(x, y) = entry->colour;
        }
    }
    return out;
}

}  // namespace artgen
