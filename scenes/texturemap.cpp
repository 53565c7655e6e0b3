// glowtessera: the texture lookup frame: texel arrays, lookup table, camera
// rotation and the grid of rays.
#include "scenes/texturemap.h"

#include <cmath>

#include "pixel/convert.h"
#include "scenes/narrow_math.h"

// --- State -----------------------------------------------------------------

Camera camera;
Texels texture{};
Texels stext1{};
Texels stext2{};
// One table shared by the mappings: castTmap overwrites it, so a lookup has to run before the next
// cast.
std::array<Tmap, 256> tmap{};

void startCamera(const Vec4& camDelta, const Vec3& camrot, const Vec3& camrotDelta) {
  camera.cam = Vec4{0, 0, 0, 1};
  camera.cam_delta = camDelta;
  camera.camrot = camrot;
  camera.camrot_delta = camrotDelta;
  // Across the 16 wide grid a distance of 64 shows about 7 degrees to either side; a smaller one
  // widens the view.
  camera.camdist = 64;
  camera.camdist_delta = 0;
  camera.camphase = 0;
}

// --- Textures and lookup ---------------------------------------------------

void unpackTexture(const Picture& picture, ChannelOrder order, Texels& texels) {
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The low byte of an opaque pixel's 16-bit channel is its 8-bit value.
      const Pixel16 p = picture.at(x, y);
      const std::uint32_t r = p.r & 0xFF, g = p.g & 0xFF, b = p.b & 0xFF;
      texels[static_cast<std::size_t>(y * 256 + x)] =
          order == ChannelOrder::rgb ? joinABGR(255, r, g, b) : joinABGR(255, b, g, r);
    }
  }
}

void loadTexture(const assets::Embedded& file, ChannelOrder order, Texels& texels) {
  unpackTexture(loadEmbed(file), order, texels);
}

// Truncates before shifting: 1005.7 with shift 3 becomes 1005, then 125. The result may exceed
// 255.
std::uint32_t tmapCoord(float x, unsigned shift) { return truncToUint32(x) >> shift; }

// Negative values pass through, so terrainHit has to zero upward rays itself.
float cap255(float z) { return z > 255.0f ? 255.0f : z; }

void texturemap(const Texels& tex, Frame& buffer) {
  for (std::size_t k = 0; k < buffer.size(); ++k) {
    const Tmap& e = tmap[k];
    // The masks make the texture repeat in both directions: u = 300, v = 2 reads entry 44 + 512 =
    // 556.
    const std::uint32_t texofs = (e.u & 0xFF) + 256 * (e.v & 0xFF);
    // z has to be 255 or less, as the shift drops higher bits: 256 would come out as 0.
    buffer[k] = (tex[texofs] & 0x00FFFFFF) | (e.z << 24);
  }
}

void renderOnBlack(void (*calc)(), Frame& buffer) {
  Frame local{};
  // calc has to fill tmap before texturemap reads it; the brightness in the top byte then serves
  // as alpha over black.
  calc();
  texturemap(texture, local);
  for (std::size_t k = 0; k < buffer.size(); ++k) buffer[k] = blendARGB(0, local[k]);
}

// --- Rays ------------------------------------------------------------------

Mat3 rotation(const Vec3& camrot) {
  const float sH = sinNarrow(camrot.x), cH = cosNarrow(camrot.x);
  const float sP = sinNarrow(camrot.y), cP = cosNarrow(camrot.y);
  const float sR = sinNarrow(camrot.z), cR = cosNarrow(camrot.z);
  // Turns about y by camrot.x first, then about x by camrot.y, then about z by camrot.z. Zero
  // angles give the identity.
  return Mat3{{
      {cR * cH - (sR * sP) * sH, -sR * cP, cR * sH + (sR * sP) * cH},
      {sR * cH + (cR * sP) * sH, cR * cP, sR * sH - (cR * sP) * cH},
      {-cP * sH, sP, cP * cH},
  }};
}

Vec4 rotate(const Mat3& m, const Vec4& v) {
  auto row = [&v](const std::array<float, 3>& r) { return (r[0] * v.x + r[1] * v.y) + r[2] * v.z; };
  return {row(m[0]), row(m[1]), row(m[2]), v.w};
}

Vec4 normalised(const Vec4& v) {
  const float len2 = (v.x * v.x + v.y * v.y) + v.z * v.z;
  // A zero vector has no direction and comes back unchanged, which avoids a division by 0.
  if (len2 == 0.0f || len2 == 1.0f) return v;
  const float inv = 1.0f / std::sqrt(len2);
  return {v.x * inv, v.y * inv, v.z * inv, v.w};
}

RayGrid rayGrid(const Vec3& camrot, float viewDist, int rows) {
  const Mat3 rot = rotation(camrot);
  auto corner = [&](float x, float y) { return normalised(rotate(rot, Vec4{x, y, viewDist, 1})); };
  // Just the corners are normalised; the rays between them are interpolated and come out slightly
  // short, about 0.985 at the centre for a distance of 64. A hit's t is therefore close to the
  // distance, not equal to it.
  const Vec4 dir_ll = corner(-8, -8), dir_lr = corner(8, -8);
  const Vec4 dir_ul = corner(-8, 8), dir_ur = corner(8, 8);
  const Vec4 step_l = (dir_ul - dir_ll) * 0.0625f;
  const Vec4 step_r = (dir_ur - dir_lr) * 0.0625f;
  Vec4 start_l = dir_ll, start_r = dir_lr;

  RayGrid grid{};
  for (int j = 0; j < rows; ++j) {
    const Vec4 step_x = (start_r - start_l) * 0.0625f;
    Vec4 dir = start_l;
    for (int i = 0; i < 16; ++i) {
      grid[static_cast<std::size_t>(j * 16 + i)] = dir;
      dir = dir + step_x;
    }
    // Each step is a sixteenth of the way between corners, so row 0 lies at y = -8 and row 15 at y
    // = 7. Larger row counts run on past the corners: row 23 lies at y = 15.
    start_l = start_l + step_l;
    start_r = start_r + step_r;
  }
  return grid;
}

float quadricHit(float a, float b, float c) {
  // With a already doubled, 2 * a is the usual factor 4 and the divisions by a need no further 2.
  // A ray that misses makes d negative, and the result is NaN.
  const float d = b * b - c * (2.0f * a);
  const float root = std::sqrt(d);
  const float t1 = (-b + root) / a;
  const float t2 = (-b - root) / a;
  // For an origin inside the surface t1 is the hit ahead and t2 lies behind.
  return t1 > 0.0f ? t1 : t2;
}

void castTmap(const Vec4& orig, float viewDist, Tmap (*hit)(const Vec4& orig, const Vec4& dir)) {
  // The orientation comes from the shared camera whatever orig is passed, so camera.camrot must be
  // set before the cast.
  const RayGrid dirs = rayGrid(camera.camrot, viewDist, gridRows);
  for (std::size_t k = 0; k < tmap.size(); ++k) tmap[k] = hit(orig, dirs[k]);
}

void resetTexturemapState() {
  camera = {};
  texture = {};
  stext1 = {};
  stext2 = {};
  tmap = {};
}
