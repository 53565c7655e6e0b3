// glowtessera: the texture lookup frame shared by the sphere, tunnels, wobble,
// planes and the landscape: texel arrays, the lookup table, the camera and the
// grid of rays it casts.
//
// Every number here is single precision and evaluated in the order written;
// two builds of the demo must agree bit for bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "catalogue/assets.h"
#include "pixel/utils.h"

// ---------------------------------------------------------------------------
// Vectors. Positions and directions carry w = 1; arithmetic touches x, y, z.

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 1;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec4 operator+(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline Vec4 operator-(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
inline Vec4 operator*(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w}; }
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// ---------------------------------------------------------------------------
// Camera, shared by the texture scenes and the landscape; each set-up writes
// the values it needs.

struct Camera {
  Vec4 cam;                // ray origin
  Vec4 cam_delta;          // added to cam once per frame
  Vec3 camrot;             // head (about y), pitch (about x), roll (about z)
  Vec3 camrot_delta;       // per-frame change some renders add
  float camphase = 0;      // animation phase fed to sines
  float camdist = 64;      // view-plane distance: larger is narrower
  float camdist_delta = 0; // per-frame change of camdist
};

extern Camera camera;

// The starting camera of the texture scenes: at the origin, phase 0, view
// plane at 64.
void startCamera(const Vec4& camDelta, const Vec3& camrot, const Vec3& camrotDelta);

// ---------------------------------------------------------------------------
// Textures and the lookup table.

// 256 x 256 texels, index y * 256 + x.
using Texels = std::array<std::uint32_t, 65536>;

extern Texels texture;  // the current tunnel, planes or wobble texture
extern Texels stext1;   // the sphere's two layers
extern Texels stext2;

// One screen cell's texel column, row (low 8 bits used) and brightness.
struct Tmap {
  std::uint32_t u, v, z;
};

extern std::array<Tmap, 256> tmap;

// Which source channel goes to which byte of a texel.
enum class ChannelOrder {
  rgb,  // 0xFF, red, green, blue: shows as drawn
  bgr,  // 0xFF, blue, green, red: the tunnels, shown with red and blue exchanged
};

void unpackTexture(const Picture& picture, ChannelOrder order, Texels& texels);
void loadTexture(const assets::Embedded& file, ChannelOrder order, Texels& texels);

// A float bound for a Tmap field: truncated to 64 bits, NaN / infinity / out
// of range as 0, the low 32 bits kept, then divided by 2^shift as a logical
// shift, so negative coordinates wrap around the texture.
std::uint32_t tmapCoord(float x, unsigned shift = 0);

// Caps a brightness at 255; NaN passes through (and converts to 0).
float cap255(float z);

// Fills buffer from tex through tmap; z becomes each pixel's alpha.
void texturemap(const Texels& tex, Frame& buffer);

// Runs calc to fill tmap, maps texture, and weights each texel by its z on
// black (alpha 0).
void renderOnBlack(void (*calc)(), Frame& buffer);

// ---------------------------------------------------------------------------
// Rays.

using Mat3 = std::array<std::array<float, 3>, 3>;

// Head about y first, then pitch about x, then roll about z.
Mat3 rotation(const Vec3& camrot);
Vec4 rotate(const Mat3& m, const Vec4& v);
// Unit length, except that lengths of exactly 0 or 1 are left alone.
Vec4 normalised(const Vec4& v);

constexpr int gridRows = 16;
constexpr int terrainRows = 24;
using RayGrid = std::array<Vec4, terrainRows * 16>;

// One direction per cell, row-major from the top-left corner ray, rows
// continuing past the bottom edge when rows > 16. Interpolated rays are not
// normalised again.
RayGrid rayGrid(const Vec3& camrot, float viewDist, int rows);

// Nearest hit of a ray on a quadric with coefficients a, b, c: the far root
// when it lies ahead (not NaN), else the near one.
float quadricHit(float a, float b, float c);

// Fills all of tmap by casting a ray per cell from orig with the current
// camrot and mapping each with hit.
void castTmap(const Vec4& orig, float viewDist, Tmap (*hit)(const Vec4& orig, const Vec4& dir));

// ---------------------------------------------------------------------------
// The scenes' timeline entry points.

void sphere();
void sphere_fadeout();
void sphere_render(std::int64_t frame, Frame& buffer);

void tunnel();
void tunnel_fadeout();
void tunnel2();
void tunnel_render(std::int64_t frame, Frame& buffer);
void tunnel2_render(std::int64_t frame, Frame& buffer);

void wobble();
void wobble_fadeout();
void wobble3(std::int64_t frame, Frame& buffer);

void planes2();
void planes_whiteout();
void planes();
void planes_fov_out();
void planes_fadeout();
void planes2_render(std::int64_t frame, Frame& buffer);
void planes_render(std::int64_t frame, Frame& buffer);

// Every variable of this file as a fresh start finds it (a together pass).
void resetTexturemapState();
