// glowtessera: two flights between a pair of textured planes.
#include "scenes/narrow_math.h"
#include "scenes/planes.h"

#include "pixel/postprocess.h"
#include "scenes/intro.h"
#include "scenes/noise.h"

// --- State -----------------------------------------------------------------

float planealt = 12;
float planealt_delta = 0;
NearFlares nearFlares{};

namespace {

// Distance along the ray to the plane it points at; infinite when parallel.
float planeDistance(const Vec4& dir) { return dir.y < 0.0f ? -planealt / dir.y : planealt / dir.y; }

// Both set-ups begin here. planes_fov_out leaves the view distance and the plane distance
// drifting, so startCamera and the two lines after it put them back, and a flight starts 12 units
// from each plane whatever ran before.
void startFlight(const Vec3& camrot, const assets::Embedded& file) {
  startCamera(Vec4{0, 0, 8, 1}, camrot, Vec3{0, 0, 0});
  planealt = 12;
  planealt_delta = 0;
  loadTexture(file, ChannelOrder::rgb, texture);
  flash_maxint = 0.2f;
  fadewhite_intensity = 1;
  fadewhite_delta = -0.06f;
}

// A train of 64 flares along the first flight's path.
void layOutFlares() {
  std::array<Flare, 64>& fl = flareTrain();
  for (std::size_t i = 0; i < fl.size(); ++i) {
    // Flares stand 128 units apart; at 8 units a frame the camera passes one about every 16
    // frames.
    const float fz = static_cast<float>(i) * 128.0f;
    const float fx = noise2f(fz, fz) * 16.0f;
    fl[i] = Flare{fx, noise2f(fx, fz) * 4.0f + 10.0f, fz, 0xFFFFFF, 1.0f, 1.2f};
  }
}

void copyNearFlares() {
  nearFlares.count = 0;
  for (const Flare& f : flareTrain()) {
    // Measured before the camera moves, so d belongs to the position just drawn. With flares 128
    // apart at most three qualify, for instance d = 0, 128 and 256.
    const float d = camera.cam.z - f.z;
    if (!(d >= 0.0f && d <= 256.0f)) continue;
    Flare copy = f;
    // Dividing by 280 rather than 256 keeps the scale above zero at the far limit: d = 256 gives
    // about 0.086, and adds 1 to y.
    copy.scale = 1.0f - d / 280.0f;
    copy.y = copy.y + (d * d) / 65536.0f;
    nearFlares.fltmp[nearFlares.count++] = copy;
  }
}

// Camera steps both flights end with; the view plane never closes below 0.001.
void advanceFlight() {
  camera.camphase = camera.camphase + 0.02f;
  camera.camdist = camera.camdist + camera.camdist_delta;
  if (camera.camdist < 0.001f) camera.camdist = 0.001f;
  planealt = planealt + planealt_delta;
}

}  // namespace

// --- Mappings --------------------------------------------------------------

Tmap planes2Hit(const Vec4& orig, const Vec4& dir) {
  // A ray parallel to the planes gets an infinite t, so its brightness is 0 and its texel does not
  // matter. Brightness is full up to a t of about 313 and falls after that: t = 800 gives 100.
  const float t = planeDistance(dir);
  const Vec4 inter = dir * t + orig;
  return {tmapCoord(inter.x, 1), tmapCoord(inter.z, 3), tmapCoord(cap255(80000.0f / t))};
}

Tmap planesHit(const Vec4& orig, const Vec4& dir) {
  const float t = planeDistance(dir);
  const Vec4 inter = dir * t + orig;
  // Full brightness ends at a t of about 225 here; t = 1000 gives 13.
  return {tmapCoord(inter.x, 2), tmapCoord(inter.z, 4), tmapCoord(cap255(13000000.0f / (t * t)))};
}

void planes2_calc() { castTmap(camera.cam, camera.camdist, planes2Hit); }
void planes_calc() { castTmap(camera.cam, camera.camdist, planesHit); }

// --- Set-ups ---------------------------------------------------------------

void planes2() {
  // Rolled a quarter turn: the planes stand as walls.
  startFlight(Vec3{0, 0, 1.5707964f}, assets::planes2texture);
  layOutFlares();
}

// The 0.3 roll lasts for the first frame; planes_render then sets the roll from the phase, which
// starts at 0.
void planes() { startFlight(Vec3{0, 0, 0.3f}, assets::planes1texture); }

void planes_whiteout() { fadewhite_delta = 0.06f; }

// A growing view distance narrows the view while the planes move apart: after 100 frames 64 has
// become 154 and 12 has become 47.
void planes_fov_out() {
  flash_maxint = 0;
  camera.camdist_delta = 0.9f;
  planealt_delta = 0.35f;
}

void planes_fadeout() { fadeblack_delta = 0.06f; }

// --- Effects ---------------------------------------------------------------

void planes2_render(std::int64_t, Frame& buffer) {
  renderOnBlack(planes2_calc, buffer);
  copyNearFlares();
  camera.cam = camera.cam + camera.cam_delta;
  camera.camrot.x = 0.1f * sinNarrow(camera.camphase);
  camera.camrot.z = 1.5707964f + 0.4f * sinNarrow(0.3f * camera.camphase);
  advanceFlight();
}

void planes_render(std::int64_t, Frame& buffer) {
  renderOnBlack(planes_calc, buffer);
  camera.cam = camera.cam + camera.cam_delta;
  // Set after the camera has moved, so this sideways drift takes effect in the next frame.
  camera.cam_delta.x = 0.3f * cosNarrow(0.7f * camera.camphase);
  camera.camrot.y = 0.04f * cosNarrow(0.35f * camera.camphase);
  camera.camrot.z = 0.2f * sinNarrow(camera.camphase);
  advanceFlight();
}

void resetPlanesState() {
  planealt = 12;
  planealt_delta = 0;
  nearFlares = {};
}
