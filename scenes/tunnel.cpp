// glowtessera: two flights down textured tunnels, round and lobed.
#include "scenes/narrow_math.h"
#include "scenes/tunnel.h"

#include <cmath>

#include "pixel/postprocess.h"

// --- State -----------------------------------------------------------------

float camflip = 0;
float camflip_delta = 0;

namespace {

constexpr float pi = 3.1415927f;

// A ray's hit on the cylinder of the given radius about the z axis; the
// texel coordinates are divided by 2^shift.
Tmap cylinderHit(const Vec4& o, const Vec4& d, float radius, unsigned shift) {
  const float a = 2.0f * (d.x * d.x + d.y * d.y);
  const float b = 2.0f * (o.x * d.x + o.y * d.y);
  const float c = (o.x * o.x + o.y * o.y) - radius * radius;
  const float t = quadricHit(a, b, c);
  const Vec4 inter = d * t + o;
  const float u = std::fabs(inter.z) * 0.6f;
  // The absolute value mirrors the upper and lower halves of the wall.
  const float v = std::fabs((atan2Narrow(inter.y, inter.x) * 256.0f) / pi);
  const float z = cap255(80000.0f / t);
  return {tmapCoord(u, shift), tmapCoord(v, shift), tmapCoord(z)};
}

// The textures show with red and blue exchanged, as the tunnels always have.
void startTunnel(const Vec4& camDelta, const Vec3& camrot, const Vec3& camrotDelta, const assets::Embedded& file) {
  startCamera(camDelta, camrot, camrotDelta);
  loadTexture(file, ChannelOrder::bgr, texture);
  flash_maxint = 0.2f;
  fadeblack_intensity = 1;
  fadeblack_delta = -0.06f;
}

void advance() {
  camera.cam = camera.cam + camera.cam_delta;
  camera.camrot = camera.camrot + camera.camrot_delta;
}

}  // namespace

// --- Mappings --------------------------------------------------------------

float lobedRadius(const Vec4& dir) {
  const float phi = std::fabs(atan2Narrow(dir.y, dir.x));
  return std::fabs(sinNarrow(2.5f * phi)) * 16.0f + 24.0f;
}

Tmap tunnelHit(const Vec4& orig, const Vec4& dir) { return cylinderHit(orig, dir, 32.0f, 0); }
Tmap tunnelHit2(const Vec4& orig, const Vec4& dir) { return cylinderHit(orig, dir, lobedRadius(dir), 3); }

void tunnel_calc() { castTmap(camera.cam, camera.camdist, tunnelHit); }
void tunnel_calc2() { castTmap(camera.cam, camera.camdist, tunnelHit2); }

// --- Set-ups ---------------------------------------------------------------

void tunnel() {
  camflip = 0;
  camflip_delta = 0;
  startTunnel(Vec4{0, 0, 9, 1}, Vec3{0, 0, 0.6f}, Vec3{0, 0, 0.01f}, assets::tunneltexture);
}

void tunnel2() {
  startTunnel(Vec4{0, 0, 16, 1}, Vec3{0, pi, 0.3f}, Vec3{0, 0, 0.02824f}, assets::tunnel2texture);
}

void tunnel_fadeout() { fadeblack_delta = 0.06f; }

// --- Effects ---------------------------------------------------------------

void tunnel_render(std::int64_t, Frame& buffer) {
  renderOnBlack(tunnel_calc, buffer);
  advance();
  camera.camrot.x = 0.04f * cosNarrow(camera.camphase);
  camera.camrot.y = cosLerp(0, pi, camflip) + 0.04f * sinNarrow(camera.camphase);
  camera.camphase = camera.camphase + 0.01f;
  camflip = clampf(camflip + camflip_delta);
}

void tunnel2_render(std::int64_t, Frame& buffer) {
  renderOnBlack(tunnel_calc2, buffer);
  advance();
  camera.camrot.x = 0.03f * cosNarrow(camera.camphase);
  camera.camrot.y = 0.07f * sinNarrow(camera.camphase);
  camera.camphase = camera.camphase + 0.016f;
}

void resetTunnelState() {
  camflip = 0;
  camflip_delta = 0;
}
