#include "icon.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr int kCells = 16;
constexpr int kCellSize = 8;

// Night blue through violet and ember to a pale yellow core.
Rgba glowColour(double t) {
    const Rgba stops[] = {hex(0x0b0830), hex(0x3a1370), hex(0xa41e6e), hex(0xf0642a), hex(0xffd65c), hex(0xfff6d8)};
    constexpr int kLast = static_cast<int>(sizeof(stops) / sizeof(stops[0])) - 1;
    const double scaledT = std::clamp(t, 0.0, 1.0) * kLast;
    const int i = std::min(static_cast<int>(scaledT), kLast - 1);
    return mix(stops[i], stops[i + 1], scaledT - i);
}

// Brightness of a cell: a radial glow crossed by a slow spiral, so the rings
// read as light moving outwards.
double cellGlow(int cx, int cy) {
    const double dx = cx - 7.5;
    const double dy = cy - 7.5;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double spiral = 0.5 + 0.5 * std::sin(distance * 1.3 - std::atan2(dy, dx) * 2.0);
    const double core = std::max(0.0, 1.0 - distance / 9.0);
    return core * core * 0.85 + spiral * core * 0.35 + spiral * 0.12;
}

// Cells outside a rounded square stay transparent.
bool insideRoundedSquare(int cx, int cy) {
    const int fromEdgeX = std::min(cx, kCells - 1 - cx);
    const int fromEdgeY = std::min(cy, kCells - 1 - cy);
    return fromEdgeX + fromEdgeY >= 2;
}

}  // namespace

Image appIcon() {
    Image icon(kCells * kCellSize, kCells * kCellSize, kClear);
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            if (!insideRoundedSquare(cx, cy)) continue;
            const Rgba colour = glowColour(cellGlow(cx, cy));
            icon.fillRect(cx * kCellSize, cy * kCellSize, kCellSize, kCellSize, scaled(colour, 0.7));
            icon.fillRect(cx * kCellSize, cy * kCellSize, kCellSize - 1, kCellSize - 1, colour);
        }
    }
    return icon;
}

}  // namespace artgen
