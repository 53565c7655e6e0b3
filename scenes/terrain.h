// glowtessera: the flight over the noise landscape and the sunrise.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/utils.h"
#include "scenes/flare.h"
#include "scenes/texturemap.h"

void terrain();
void terrain_sunrise();
void terrain_sunrise_fadeout();
void terrain_render(std::int64_t frame, Frame& buffer);
void terrain_sunrise_render(std::int64_t frame, Frame& buffer);

// The ground plane's depth below the camera (screen-down is +y).
constexpr int TERRAIN_ALT = 48;

// One ray on the ground: landscape coordinates (world halved) and nearness.
struct Terramap {
  std::int32_t u, v;
  std::uint32_t z;  // 0..255: opacity of the landscape against the sky
};

extern std::array<Terramap, terrainRows * 16> terramap;
extern std::array<std::uint32_t, 256> palette;  // colour by height
extern std::array<std::uint32_t, 128> haze;     // 8 sky keyframes x 16 columns
extern float hazeoffset;                        // 0..1 through the keyframes
extern float terrain_luminosity;
extern Flare bfl;  // the sun
extern float beams_phi;
extern float beams_da;

// Landscape height in [0, 1]: a coarse and a heavier fine octave of noise,
// stretched along the flight.
float terrain_height(std::int32_t i, std::int32_t j);
// Sky colour of screen row y at time phase (0..1) in the keyframes.
std::uint32_t haze_color(std::uint32_t y, float phase);

// The palette from a picture's low channel bytes, the sky from the high ones.
void fillPalette(const Picture& paletti);
void fillHaze(const Picture& hazePicture);

Terramap terrainHit(const Vec4& orig, const Vec4& dir);
// 24 rows of rays from the camera onto the ground into terramap.
void terrain_calc();
// Paints a bar for a hit of height ht from ray row r up into column c.
void paintBar(Frame& buffer, int r, int c, float ht, std::uint32_t color);
// Paints terramap as bars, nearer rows over farther ones. The texture is
// passed along by the caller and not read.
void terrain_map(const Texels& tex, Frame& buffer);

// Every variable of this file as a fresh start finds it (a together pass).
void resetTerrainState();
