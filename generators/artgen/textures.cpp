#include "textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tileable.h"

namespace artgen {

namespace {

Image texture() { return Image(kTextureSize, kTextureSize); }

// Distance in texels from (lx, ly) to the nearest edge of a w x h rectangle it lies in.
double edgeDistance(int lx, int ly, int w, int h) {
    return std::min({lx + 0.5, w - lx - 0.5, ly + 0.5, h - ly - 0.5});
}

Image storedForTunnel(Image designed) {
    designed.paint([&designed](int x, int y) { return swapRedBlue(designed.at(x, y)); });
    return designed;
}

// Whether (x, y) lies in an odd square of a chequer of tileU x tileV tiles.
bool inOddTile(int x, int y, int tileU, int tileV) { return ((x / tileU) + (y / tileV)) % 2 != 0; }

// Chequer of glowing tiles: alternate squares take the two colours, each lit from its centre.
Rgba glowingChequer(int x, int y, int tileU, int tileV, Rgba first, Rgba second, Rgba grout) {
    const bool odd = inOddTile(x, y, tileU, tileV);
    const double edge = edgeDistance(x % tileU, y % tileV, tileU, tileV);
    const double reach = std::min(tileU, tileV) / 2.0;
    const double glow = 0.5 + 0.5 * smoothstep(1, reach, edge);
    return mix(grout, scaled(odd ? second : first, glow), smoothstep(0.5, reach / 6 + 1, edge));
}

}  // namespace

Image tunnelTexture() {
    // Tiles 64 texels along the tunnel and 64 around it: near the rim of the screen a tile
    // spans several cells, and only about two rings resolve before the depth compresses.
    Image t = texture();
    t.paint([](int x, int y) { return glowingChequer(x, y, 64, 64, hex(0xFF3C8C), hex(0xFFAA32), hex(0x280818)); });
    return storedForTunnel(t);
}

Image tunnel2Texture() {
    // Seen only through rows 0 to 32 (a half turn round the lobed tunnel) and columns that
    // scroll 1.2 a frame, eight times magnified: small tiles here are big on screen.
    Image t = texture();
    t.paint([](int x, int y) { return glowingChequer(x, y, 16, 8, hex(0x28DCFF), hex(0x465AFF), hex(0x060A28)); });
    return storedForTunnel(t);
}

Image planes1Texture() {
    // A chequered floor, four texels a square (16 x 64 world units), colours drifting along
    // the flight.
    constexpr int kSquare = 4;
    const std::vector<Rgba> warm{hex(0xFF7828), hex(0xFF3C64), hex(0xC83CC8), hex(0xFFB428)};
    Image t = texture();
    t.paint([&](int x, int y) {
        const bool light = !inOddTile(x, y, kSquare, kSquare);
        const Rgba c = cyclicRamp(warm, y / 256.0 + (light ? 0.0 : 0.5));
        return light ? c : scaled(c, 0.3);
    });
    return t;
}

Image planes2Texture() {
    // Wall panels 32 texels high and 64 long, with a bright bar across every panel's start.
    constexpr int kPanelU = 32, kPanelV = 64;
    Image t = texture();
    t.paint([&](int x, int y) {
        const int lx = x % kPanelU, ly = y % kPanelV;
        const bool even = !inOddTile(x, y, kPanelU, kPanelV);
        const Rgba panel = even ? hex(0x1E8CA0) : hex(0x3246C8);
        const double edge = edgeDistance(lx, ly, kPanelU, kPanelV);
        Rgba c = mix(hex(0x0A0E28), scaled(panel, 0.6 + 0.4 * smoothstep(2, 12, edge)), smoothstep(1, 4, edge));
        const double bar = 1 - smoothstep(2, 8, std::abs(ly - 4.0));
        return mix(c, hex(0xFF64DC), bar);
    });
    return t;
}

Image sphereTexture1() {
    // Irregular mosaic tiles in slowly changing colours: a dome of tesserae.
    const std::vector<Seed> seeds = scatterSeeds(420, 21);
    const std::vector<Rgba> palette{hex(0x1E1464), hex(0x5A28A0), hex(0xC83C8C), hex(0xFF9646), hex(0xFFDC78)};
    Image t = texture();
    t.paint([&](int x, int y) {
        const Nearest n = nearestSeeds(seeds, x + 0.5, y + 0.5);
        const double field = wrappedFractalNoise(n.seed->x, n.seed->y, 4, 2, 5);
        const Rgba tile = ramp(palette, field * 1.2 + n.seed->value * 0.35 - 0.3);
        const double grout = smoothstep(0.5, 2.5, n.second - n.first);
        return scaled(tile, 0.55 + 0.45 * grout);
    });
    return t;
}

Image sphereTexture2() {
    // Scattered soft lights; layer 2 is added on top of layer 1, so it stays dark between them.
    const std::vector<Seed> seeds = scatterSeeds(140, 37);
    Image t = texture();
    t.paint([&](int x, int y) {
        const Nearest n = nearestSeeds(seeds, x + 0.5, y + 0.5);
        const double glow = std::exp(-(n.first * n.first) / 40.0);
        const Rgba light = n.seed->value < 0.5 ? hex(0x30D0FF) : hex(0xFF50B0);
        return scaled(light, 0.75 * glow);
    });
    return t;
}

Image wobbleTexture() {
    // The wobble sweeps all columns and rows 192 to 64 (wrapping through 0), moving up to ~20
    // columns and ~9 rows between neighbouring cells: chequers 64 wide and 32 high, their hue
    // running round the width, so the bends show as curving bands of colour.
    const std::vector<Rgba> hues{hex(0xFF4678), hex(0xFFC83C), hex(0x3CDCB4), hex(0x6450FF)};
    Image t = texture();
    t.paint([&](int x, int y) {
        const Rgba c = cyclicRamp(hues, x / 256.0);
        const bool light = !inOddTile(x, y, 64, 32);
        return light ? c : scaled(c, 0.3);
    });
    return t;
}

}  // namespace artgen
