// glowtessera: two flights down textured tunnels, round and lobed.
#pragma once

#include "scenes/texturemap.h"

// Pitch blend toward a half turn (first tunnel only; never moves here).
extern float camflip;
extern float camflip_delta;

// Radius of the lobed tunnel in a ray's direction: 24 to 40 by its angle
// around the axis.
float lobedRadius(const Vec4& dir);
// Depth along the axis, angle around it and nearness of a ray's hit on the
// round tunnel of radius 32 and on the lobed one.
Tmap tunnelHit(const Vec4& orig, const Vec4& dir);
Tmap tunnelHit2(const Vec4& orig, const Vec4& dir);
void tunnel_calc();
void tunnel_calc2();

// Every variable of this file as a fresh start finds it (a together pass).
void resetTunnelState();
