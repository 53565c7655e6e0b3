// Building blocks for textures that tile: everything here repeats every 256 texels both ways,
// and all randomness comes from a fixed hash, so the art is the same on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "image.h"

namespace artgen {

constexpr int kTextureSize = 256;

// Repeatable pseudo-random value in [0, 1) for a lattice point and a seed.
double latticeRandom(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1] on a lattice of `cells` x `cells` over the texture; `cells` must
// divide 256 so the lattice wraps with the texture.
double wrappedNoise(double x, double y, int cells, std::uint32_t seed);

// Sum of `octaves` noise layers, each of twice the lattice density and half the weight; in [0, 1].
double wrappedFractalNoise(double x, double y, int cells, int octaves, std::uint32_t seed);

// Shortest signed difference a - b on the 256-texel ring.
double wrappedDelta(double a, double b);

// Random points on the texture, used as centres of tiles and glows.
struct Seed {
    double x, y;
    double value;  // a per-point random number in [0, 1) for colour choices
};
std::vector<Seed> scatterSeeds(int count, std::uint32_t seed);

// Distances from (x, y) to the nearest and second-nearest seed on the wrapped texture.
struct Nearest {
    const Seed* seed;
    double first;
    double second;
};
Nearest nearestSeeds(const std::vector<Seed>& seeds, double x, double y);

// Colour along a list of evenly spaced stops; t outside [0, 1] is clamped.
Rgba ramp(const std::vector<Rgba>& stops, double t);

// Colour along evenly spaced stops that loop back to the first; t wraps.
Rgba cyclicRamp(const std::vector<Rgba>& stops, double t);

// 0 at edge0, 1 at edge1, smooth in between (Hermite).
double smoothstep(double edge0, double edge1, double x);

}  // namespace artgen
