// glowtessera: the inside of a textured sphere, two layers, slowly rolling.
#include "scenes/narrow_math.h"
#include "scenes/sphere.h"

#include <cmath>

#include "pixel/convert.h"
#include "pixel/postprocess.h"

// --- State -----------------------------------------------------------------

Vec4 cam2;
Vec4 cam2_delta;
Vec3 cam2rot;
Vec3 cam2rot_delta;

namespace {

// The camera must stay inside the sphere. The factor 0.03125 in sphereHit is 1 / radius and has to
// change with it.
constexpr float radius = 32.0f;
constexpr float pi = 3.1415927f;

// Moves both cameras one frame on; the phase last, after both used it.
void advanceCameras() {
  camera.cam = camera.cam + camera.cam_delta;
  camera.camrot = camera.camrot + camera.camrot_delta;
  camera.camrot.y = camera.camrot.y + 0.003f * cosNarrow(0.35f * camera.camphase);
  // Added to the steady 0.03 per frame of camrot_delta, this swings the roll rate between 0.013
  // and 0.047, so the first camera never rolls back.
  camera.camrot.z = camera.camrot.z + 0.017f * sinNarrow(camera.camphase);
  cam2 = cam2 + cam2_delta;
  cam2rot = cam2rot + cam2rot_delta;
  cam2rot.y = cam2rot.y + 0.001f * cosNarrow(0.25f * camera.camphase);
  cam2rot.z = cam2rot.z + 0.013f * sinNarrow(camera.camphase);
  camera.camphase = camera.camphase + 0.02f;
}

}  // namespace

// --- Mapping ---------------------------------------------------------------

Tmap sphereHit(const Vec4& o, const Vec4& d) {
  // a holds twice the squared ray length, as quadricHit expects. From the centre with a unit ray,
  // a = 2, b = 0 and c = -1024 give t = 32.
  const float a = 2.0f * ((d.x * d.x + d.y * d.y) + d.z * d.z);
  const float b = 2.0f * ((o.x * d.x + o.y * d.y) + o.z * d.z);
  const float c = ((o.x * o.x + o.y * o.y) + o.z * o.z) - radius * radius;
  const Vec4 inter = d * quadricHit(a, b, c) + o;
  const float len = std::sqrt((inter.x * inter.x + inter.y * inter.y) + inter.z * inter.z);
  // The equator gives 128; the pole at y = 32 gives 329, which texturemap wraps to 73.
  const float u = asinNarrow(inter.y / len) * 128.0f + 128.0f;
  // A full turn about the y axis spans 512 texels, so the texture goes round twice.
  const float v = (atan2Narrow(inter.z, inter.x) * 256.0f) / pi;
  // Brightness is full from |z| of about 22.7 outward; |z| = 8 gives 90 and z = 0 gives 0.
  const float z = cap255((std::fabs(inter.z) * 0.03125f) * 360.0f);
  return {tmapCoord(u), tmapCoord(v), tmapCoord(z)};
}

// campos moves the ray origin alone; castTmap takes the orientation from camera.camrot.
void sphere_calc(const Vec4& campos, float camd) { castTmap(campos, camd, sphereHit); }

// --- Set-ups ---------------------------------------------------------------

void sphere() {
  startCamera(Vec4{0, 0, 0, 1}, Vec3{0, 0, 0.3f}, Vec3{0.0003f, 0.0005f, 0.03f});
  cam2 = Vec4{0, 0, 0, 1};
  cam2_delta = Vec4{0, 0, 0, 1};
  cam2rot = Vec3{0, 0, 0.7f};
  cam2rot_delta = Vec3{0.0005f, 0.0007f, 0.0073f};
  loadTexture(assets::spheretexture1, ChannelOrder::rgb, stext1);
  loadTexture(assets::spheretexture2, ChannelOrder::rgb, stext2);
  fadeblack_intensity = 1;
  fadeblack_delta = -0.06f;
  flash_maxint = 0;
}

void sphere_fadeout() { fadeblack_delta = 0.0023f; }

// --- Effect ----------------------------------------------------------------

void sphere_render(std::int64_t, Frame& buffer) {
  // Both layers use the same table: one cast serves them.
  sphere_calc(camera.cam, camera.camdist);
  texturemap(stext1, buffer);
  Frame buf2{};
  texturemap(stext2, buf2);
  // Layer 2 grows in with the phase, weighted before this frame's step.
  const std::uint32_t weight = truncToUint32(clampf8(7.0f * camera.camphase));
  // The phase grows by 0.02 a frame and the weight by 0.14, so layer 2 is absent at first, gets
  // weight 1 at the ninth frame and needs some 1800 frames to reach 255.
  blendAdditive_fade(buffer, buf2, weight);
  advanceCameras();
}

// The first camera and both textures are cleared by resetTexturemapState instead.
void resetSphereState() {
  cam2 = {};
  cam2_delta = {};
  cam2rot = {};
  cam2rot_delta = {};
}
