/*
 * Supplies the noise, scattered points and colour ramps that textures are painted with. Random
 * values come from latticeRandom, which hashes its arguments and holds no state, so pixels can be
 * computed in any order. Seams close in two ways: noise wraps its lattice indices, and distances
 * to seeds go through wrappedDelta.
 */
#include "tileable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace artgen {

namespace {

std::uint32_t mixBits(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The remainder of a negative number is negative in C++: -1 % 4 is -1, which becomes 3 here.
int wrap(int v, int period) { return ((v % period) + period) % period; }

double fade(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double latticeRandom(int x, int y, std::uint32_t seed) {
    const std::uint32_t h = mixBits(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^
                                    mixBits(static_cast<std::uint32_t>(y) * 0x85EBCA77U ^ seed));
    return (h >> 8) / 16777216.0;
}

double wrappedNoise(double x, double y, int cells, std::uint32_t seed) {
    const double cellSize = static_cast<double>(kTextureSize) / cells;
    const double gx = x / cellSize, gy = y / cellSize;
    const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
    const double fx = fade(gx - x0), fy = fade(gy - y0);
    auto at = [&](int i, int j) { return latticeRandom(wrap(i, cells), wrap(j, cells), seed); };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

double wrappedFractalNoise(double x, double y, int cells, int octaves, std::uint32_t seed) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Four cells and two octaves give lattices of 4 and 8 with weights 1 and 0.5, divided by
        // 1.5 at the end.
        sum += wrappedNoise(x, y, cells << o, seed + 977U * o) * weight;
        total += weight;
        weight *= 0.5;
    }
    return sum / total;
}

double wrappedDelta(double a, double b) {
    // fmod leaves less than one full turn, so a single correction is enough: 250 - 10 = 240
    // becomes -16.
    double d = std::fmod(a - b, kTextureSize);
    if (d > kTextureSize / 2) d -= kTextureSize;
    if (d < -kTextureSize / 2) d += kTextureSize;
    return d;
}

std::vector<Seed> scatterSeeds(int count, std::uint32_t seed) {
    std::vector<Seed> seeds;
    for (int i = 0; i < count; ++i)
        seeds.push_back({latticeRandom(i, 0, seed) * kTextureSize, latticeRandom(i, 1, seed) * kTextureSize,
                         latticeRandom(i, 2, seed)});
    return seeds;
}

// The result points into seeds, which must outlive it; an empty list leaves the pointer null.
Nearest nearestSeeds(const std::vector<Seed>& seeds, double x, double y) {
    Nearest n{nullptr, std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (const Seed& s : seeds) {
        const double d = std::hypot(wrappedDelta(x, s.x), wrappedDelta(y, s.y));
        if (d < n.first) {
            n.second = n.first;
            n.first = d;
            n.seed = &s;
        } else if (d < n.second) {
            n.second = d;
        }
    }
    return n;
}

Rgba ramp(const std::vector<Rgba>& stops, double t) {
    const double pos = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
    // Needs at least two stops. The cap lets t = 1 use the last pair with a fraction of 1.
    const std::size_t i = std::min(static_cast<std::size_t>(pos), stops.size() - 2);
    return mix(stops[i], stops[i + 1], pos - i);
}

Rgba cyclicRamp(const std::vector<Rgba>& stops, double t) {
    const double pos = (t - std::floor(t)) * stops.size();
    // A tiny negative t can round to a full turn; the cap then blends wholly into the first stop.
    const std::size_t i = std::min(static_cast<std::size_t>(pos), stops.size() - 1);
    return mix(stops[i], stops[(i + 1) % stops.size()], pos - i);
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return fade(t);
}

}  // namespace artgen
