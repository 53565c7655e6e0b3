// glowtessera: two flights between a pair of textured planes.
#pragma once

#include <array>
#include <cstddef>

#include "scenes/flare.h"
#include "scenes/texturemap.h"

// Distance of each plane from the camera along y, and its change per frame.
extern float planealt;
extern float planealt_delta;

// The first flight's per-frame copies of the flares the camera has passed by
// at most 256 units, shrunk and raised with that distance; never drawn.
struct NearFlares {
  std::array<Flare, 64> fltmp;
  std::size_t count;
};
extern NearFlares nearFlares;

// A ray's hit on whichever plane lies in its direction: x and z pick the
// texel, the distance the brightness (falling with it in the first flight,
// with its square in the second).
Tmap planes2Hit(const Vec4& orig, const Vec4& dir);
Tmap planesHit(const Vec4& orig, const Vec4& dir);
void planes2_calc();
void planes_calc();

// Every variable of this file as a fresh start finds it (a together pass).
void resetPlanesState();
