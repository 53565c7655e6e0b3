#include "lettering.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixel_font.h"

namespace artgen {

namespace {

constexpr Rgba kMidGrey = grey(90);
constexpr int kTextTop = 4;  // cards and greetings put the 7-row font in rows 4 to 10

// A run of text in one colour.
struct Span {
    std::string text;
    Rgba colour;
};

int spansWidth(const std::vector<Span>& spans) {
    int width = 0;
    for (const Span& s : spans) width += textWidth(s.text) + 1;
    return spans.empty() ? 0 : width - 1;
}

void drawSpans(Image& image, int x, int y, const std::vector<Span>& spans) {
    for (const Span& s : spans) x = drawText(image, x, y, s.text, s.colour);
}

// A credits card: the role in grey, then the handle in white.
Image nameCard(const std::string& role, const std::string& handle) {
    const std::vector<Span> spans{{role + " ", kMidGrey}, {handle, kWhite}};
    Image card(64, 16);
    // The intro brightens a card along half a sine as it slides, brightest when picture column
    // ~40 passes the middle of the grid; centre the lettering there, keeping it inside the card.
    const int width = spansWidth(spans);
    const int x = std::clamp(40 - width / 2, 1, card.width() - width);
    drawSpans(card, x, kTextTop, spans);
    return card;
}

// Title colours from top to bottom of the lettering: warm for GLOW, cool for TESSERA.
Rgba titleColour(bool warm, double depth) {
    const Rgba top = warm ? hex(0xFFE95A) : hex(0x8CF4FF);
    const Rgba middle = warm ? hex(0xFF8A1E) : hex(0x3C8CFF);
    const Rgba bottom = warm ? hex(0xD8285A) : hex(0x8A3CE0);
    return depth < 0.5 ? mix(top, middle, depth * 2) : mix(middle, bottom, depth * 2 - 1);
}

}  // namespace

std::array<Image, 4> nameCards() {
    return {nameCard("CODE", "WORM"), nameCard("GFX", "ALPAKA"), nameCard("MUSIC", "SINE"),
            nameCard("SYNC", "FLARE")};
}

Image titleStrip() {
    constexpr int kScale = 2;
    constexpr int kLeft = 12;  // the first letter slides in from the right edge of the grid
    constexpr int kTop = 1;
    const Mask warm = textMask("GLOW", kScale);
    const Mask cool = textMask("TESSERA", kScale);
    const int coolLeft = kLeft + warm.width() + kScale;  // one font column of spacing, scaled

    Image title(160, 16);
    const Rgba shadow = hex(0x2A1040);
    stamp(title, warm, kLeft + 1, kTop + 1, shadow);
    stamp(title, cool, coolLeft + 1, kTop + 1, shadow);
    const double rows = warm.height() - 1;
    stamp(title, warm, kLeft, kTop, [&](int, int j) { return titleColour(true, j / rows); });
    stamp(title, cool, coolLeft, kTop, [&](int, int j) { return titleColour(false, j / rows); });
    return title;
}

Image greetingsStrip() {
    // The scene shows picture columns up to about 585 at 0.66 columns a frame; the line starts
    // after a short black lead-in and must end before the scene does.
    constexpr int kFirstColumn = 24;
    constexpr int kLastColumn = 564;
    const Rgba dim = kMidGrey;
    const std::vector<Span> spans{
        {"GREETINGS TO", dim}, {"DEMO MAKERS", kWhite}, {"*", dim}, {"PIXEL ARTISTS", kWhite},
        {"*", dim},            {"MUSICIANS", kWhite},   {"*", dim}, {"THANKS", dim},
        {"SDL", kWhite},       {"*", dim},              {"LIBSPNG", kWhite}, {"*", dim},
        {"MPG123", kWhite},    {"*", dim},
        {"GOOGLETEST", kWhite},
    };
    std::vector<Span> spaced;
    for (const Span& s : spans) spaced.push_back({s.text + " ", s.colour});
    spaced.back().text.pop_back();
    if (kFirstColumn + spansWidth(spaced) - 1 > kLastColumn)
        throw std::logic_error("greetings line too long: " + std::to_string(spansWidth(spaced)));

    Image strip(1024, 16);
    drawSpans(strip, kFirstColumn, kTextTop, spaced);
    return strip;
}

}  // namespace artgen
