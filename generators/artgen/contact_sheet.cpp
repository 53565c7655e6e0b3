#include "contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "pixel_font.h"

namespace artgen {

namespace {

constexpr int kSheetWidth = 1064;
constexpr int kMargin = 8;
constexpr int kGap = 10;
constexpr int kLabelHeight = kFontHeight + 3;
constexpr int kMaxScale = 8;
constexpr int kFrameScale = 4;      // the 62 worm frames stay small
constexpr int kChunkWidth = 256;    // wider strips are cut into pieces of this width
constexpr int kMinPanelHeight = 32;
constexpr Rgba kSheetBackground{18, 18, 24, 255};
constexpr Rgba kFrameColour{70, 70, 80, 255};
constexpr Rgba kLabelColour{170, 170, 180, 255};

// A piece of one picture as shown on the sheet.
struct Panel {
    std::string label;
    const Image* source;
    int left;   // first source column shown
    int width;  // source columns shown
    int scaleX, scaleY;
    int x = 0, y = 0;  // placement on the sheet
    int shownWidth() const { return width * scaleX; }
    int shownHeight() const { return source->height() * scaleY; }
};

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::vector<Panel> panelsFor(const Artwork& a) {
    const Image& im = a.image;
    const int cap = a.name.rfind("matokuva", 0) == 0 ? kFrameScale : kMaxScale;
    std::vector<Panel> panels;
    for (int left = 0; left < im.width(); left += kChunkWidth) {
        const int width = std::min(kChunkWidth, im.width() - left);
        const int scale = std::clamp(std::min((kSheetWidth - 2 * kMargin) / width, 128 / im.height()), 1, cap);
        const int scaleY = std::max(scale, kMinPanelHeight / im.height());
        std::string label = upper(a.name);
        if (im.width() > kChunkWidth) label += " " + std::to_string(left) + "-" + std::to_string(left + width - 1);
        panels.push_back({label, &im, left, width, scale, scaleY});
    }
    return panels;
}

// Flows panels left to right into rows; returns the sheet height needed.
int layOut(std::vector<Panel>& panels) {
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (Panel& p : panels) {
        const int w = std::max(p.shownWidth(), textWidth(p.label)) + 2;
        if (x > kMargin && x + w > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        p.x = x;
        p.y = y;
        x += w + kGap;
        rowHeight = std::max(rowHeight, kLabelHeight + p.shownHeight() + 2);
    }
    return y + rowHeight + kMargin;
}

// How a source pixel shows: transparent ones as a dark chequer, so they differ from black.
Rgba shownColour(const Image& im, int sx, int sy) {
    const Rgba p = im.at(sx, sy);
    if (p.a == 0) return (sx + sy) % 2 ? Rgba{40, 40, 48, 255} : Rgba{56, 56, 64, 255};
    return Rgba{p.r, p.g, p.b, 255};
}

// Pixel edges: the last row and column of each enlarged pixel, darkened (or lifted on black).
Rgba edgeColour(Rgba c) {
    return c.r + c.g + c.b > 3 * 48 ? scaled(c, 0.6) : Rgba{34, 34, 40, 255};
}

void drawPanel(Image& sheet, const Panel& p) {
    drawText(sheet, p.x + 1, p.y, p.label, kLabelColour);
    const int top = p.y + kLabelHeight;
    sheet.fillRect(p.x, top, p.shownWidth() + 2, p.shownHeight() + 2, kFrameColour);
    const bool edges = p.scaleX >= 4 && p.scaleY >= 4;
    for (int y = 0; y < p.shownHeight(); ++y) {
        for (int x = 0; x < p.shownWidth(); ++x) {
            const Rgba c = shownColour(*p.source, p.left + x / p.scaleX, y / p.scaleY);
            const bool onEdge = edges && (x % p.scaleX == p.scaleX - 1 || y % p.scaleY == p.scaleY - 1);
            sheet.plot(p.x + 1 + x, top + 1 + y, onEdge ? edgeColour(c) : c);
        }
    }
}

}  // namespace

Image contactSheet(const std::vector<Artwork>& art) {
    std::vector<Panel> panels;
    for (const Artwork& a : art) {
        std::vector<Panel> more = panelsFor(a);
        panels.insert(panels.end(), more.begin(), more.end());
    }
    Image sheet(kSheetWidth, layOut(panels), kSheetBackground);
    for (const Panel& p : panels) drawPanel(sheet, p);
    return sheet;
}

}  // namespace artgen
