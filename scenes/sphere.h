// glowtessera: the inside of a textured sphere, two layers, slowly rolling.
#pragma once

#include "scenes/texturemap.h"

// A second camera, set up and advanced with the first; no mapping reads it.
extern Vec4 cam2;
extern Vec4 cam2_delta;
extern Vec3 cam2rot;
extern Vec3 cam2rot_delta;

// Latitude, longitude and nearness to the z axis of a ray's hit on the
// sphere of radius 32 about the world origin.
Tmap sphereHit(const Vec4& orig, const Vec4& dir);
// Fills tmap for a camera at campos with view-plane distance camd.
void sphere_calc(const Vec4& campos, float camd);

// Every variable of this file as a fresh start finds it (a together pass).
void resetSphereState();
