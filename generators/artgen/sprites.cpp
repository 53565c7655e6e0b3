#include "sprites.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace artgen {

namespace {

constexpr Rgba kLogoWhite = grey(255);
constexpr Rgba kLogoGrey = grey(103);
constexpr Rgba kLogoShadow = grey(51);

// Draws 5-row capitals from a tiny table holding only the letters the end logo needs.
void drawTinyText(Image& image, int x, int y, std::string_view text, Rgba colour) {
    struct TinyGlyph {
        char symbol;
        const char* rows[5];
    };
    static const TinyGlyph kTiny[] = {
        {'T', {"###", ".#.", ".#.", ".#.", ".#."}},      {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
        {'E', {"###", "#..", "##.", "#..", "###"}},      {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
        {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    };
    for (char c : text) {
        const auto* g = std::find_if(std::begin(kTiny), std::end(kTiny), [c](const TinyGlyph& t) { return t.symbol == c; });
        if (g == std::end(kTiny)) throw std::logic_error("no tiny glyph");
        const int width = static_cast<int>(std::strlen(g->rows[0]));
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < width; ++i)
                if (g->rows[j][i] == '#') image.plot(x + i, y + j, colour);
        x += width + 1;
    }
}

}  // namespace

Image alpacaFace() {
    // clang-format off
    return imageFromRows({
        "..oo.......oo...",
        ".oWpo.ooo.oWpo..",
        ".oWpooffWooWpo..",
        "..oWfffWffWWo...",
        "..oWWfWWWfWWo...",
        ".oWWWWWWWWWWWo..",
        ".oWkkWWWWWkkWo..",
        ".oWkhWWWWWkhWo..",
        ".ocWmWWWWWWmco..",
        "..ocWWWWWWWco...",
        "..oWWcnnncWWo...",
        "..oWcnnknncWo...",
        "..oWcnnmnncWo...",
        "...oWcmnmcWo....",
        "...oWWcccWWo....",
        "...oWWWWWWWo....",
    }, {
        {'.', kClear},
        {'o', hex(0x4A2E22)},  // outline, so the face stands out on the busy sphere
        {'W', hex(0xF6ECD6)},  // wool
        {'f', hex(0xFFFFF6)},  // fluffy top-knot
        {'c', hex(0xCDBD91)},  // shaded wool
        {'p', hex(0xE8A0A0)},  // inside of the ears
        {'m', hex(0xF0AAA0)},  // cheeks
        {'k', hex(0x140E0C)},  // eyes
        {'h', hex(0xFFFFFF)},  // catch-light, on the same side in both eyes
        {'n', hex(0x7A5A46)},  // muzzle
    });
    // clang-format on
}

Image endLogoTiles() {
    // A diamond cut into four diamond tiles by its two diagonals: the mosaic the name is about.
    Image logo(16, 16);
    logo.paint([](int x, int y) {
        const double cx = x - 7.5, cy = y - 7.5;
        if (std::abs(cx) + std::abs(cy) > 7.5 || x == y || x + y == 15) return kBlack;
        const bool upright = std::abs(cy) > std::abs(cx);  // top and bottom tiles
        return upright ? kLogoWhite : kLogoGrey;
    });
    return logo;
}

Image endLogoTheEnd() {
    Image logo(16, 16);
    drawTinyText(logo, 3, 3, "THE", kLogoGrey);
    drawTinyText(logo, 3, 10, "END", kLogoShadow);
    drawTinyText(logo, 2, 9, "END", kLogoWhite);
    return logo;
}

}  // namespace artgen
