// glowtessera: the flight over the noise landscape and the sunrise.
#include "scenes/narrow_math.h"
#include "scenes/terrain.h"

#include <algorithm>
#include <cmath>

#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/kuva.h"
#include "scenes/noise.h"

// --- State -----------------------------------------------------------------

std::array<Terramap, terrainRows * 16> terramap{};
std::array<std::uint32_t, 256> palette{};
std::array<std::uint32_t, 128> haze{};
float hazeoffset = 0;
float terrain_luminosity = 0;
Flare bfl{};
float beams_phi = 0;
float beams_da = 0;

// --- Tables ----------------------------------------------------------------

void fillPalette(const Picture& paletti) {
  // The ramp has 255 columns: the last entry reads past it as black.
  for (std::size_t x = 0; x < palette.size(); ++x) {
    const Pixel16 p = paletti.at(static_cast<int>(x), 0);
    palette[x] = 0xFF000000 | (p.r & 0xFF) << 16 | (p.g & 0xFF) << 8 | (p.b & 0xFF);
  }
}

void fillHaze(const Picture& hazePicture) {
  for (std::size_t x = 0; x < haze.size(); ++x) {
    // Each picture row is one keyframe: entry 37 comes from column 5 of row 2.
    const Pixel16 p = hazePicture.at(static_cast<int>(x % 16), static_cast<int>(x / 16));
    haze[x] = 0xFF000000 | (p.r >> 8) << 16 | (p.g >> 8) << 8 | (p.b >> 8);
  }
}

// --- Landscape -------------------------------------------------------------

float terrain_height(std::int32_t i, std::int32_t j) {
  float fr = 0.004f, amp = 1.0f, maxv = 0.0f, v = 0.0f;
  for (int oct = 0; oct < 2; ++oct) {
    // The noise runs 3.2 times faster along i than along j, which draws the hills out along z.
    // Dividing by the summed weights, 1 + 1.25, keeps the result in the noise's own range: samples
    // of 0.4 and 0.8 give 1.4 / 2.25, about 0.62.
    v = noise2d((static_cast<float>(i) * fr) * 3.2f, static_cast<float>(j) * fr) * amp + v;
    maxv += amp;
    amp *= 1.25f;
    fr += fr;
  }
  return v / maxv;
}

std::uint32_t haze_color(std::uint32_t y, float phase) {
  // Phase 0.3 gives 2.4: keyframe 2, and 0.4 of the way to keyframe 3. Phase 1 gives 8, which the
  // cap below turns into keyframe 7 with f = 1.
  float f = 8.0f * phase;
  float i = floorNarrow(f);
  if (i > 7.0f) i = 7.0f;
  f = f - i;
  const std::uint32_t keyframe = truncToUint32(i);
  // Rows 0 to 7 take the even columns 0 to 14; the rows below them share column 15.
  const std::uint32_t index = std::min(2 * y, 15u) + 16 * keyframe;
  const std::uint32_t color1 = haze[index];
  // Keyframe 7 has no successor in the table, so it blends with itself instead of reading past
  // entry 127.
  const std::uint32_t color2 = keyframe < 7 ? haze[index + 16] : color1;
  return lerpRGB(color1, color2, 1.0f - f);
}

Terramap terrainHit(const Vec4& orig, const Vec4& dir) {
  const float t = (static_cast<float>(TERRAIN_ALT) - orig.y) / dir.y;
  const Vec4 inter = dir * t + orig;
  // Beyond 32 bits a coordinate counts as 0, as in the texture lookup.
  const std::int32_t u = truncToInt32(inter.x) / 2;
  const std::int32_t v = truncToInt32(inter.z) / 2;
  // The ground is opaque up to a t of about 470; t = 2400 gives 50, so far ground sinks into the
  // sky.
  float nearness = cap255(120000.0f / t);
  if (dir.y < 0.0f) nearness = 0;  // the ray points up, into the sky
  return {u, v, truncToUint32(nearness)};
}

void terrain_calc() {
  // A bar reaches up at most eight rows, so ray rows 16 to 23 start below the screen and can still
  // rise into it. The view distance is fixed at 64; camera.camdist has no effect here.
  const RayGrid dirs = rayGrid(camera.camrot, 64.0f, terrainRows);
  for (std::size_t k = 0; k < terramap.size(); ++k) terramap[k] = terrainHit(camera.cam, dirs[k]);
}

void paintBar(Frame& buffer, int r, int c, float ht, std::uint32_t color) {
  // Row 20 with height 0.75 gives top = 14, so rows 14 and 15 are painted. Height 0 still paints
  // the ray's own row if that is on screen.
  const int top = r - truncToInt32(8.0f * ht);
  for (int row = std::max(top, 0); row <= std::min(r, 15); ++row)
    buffer[static_cast<std::size_t>(row * 16 + c)] = color;
}

void terrain_map(const Texels&, Frame& buffer) {
  // Rows must run from far to near: later bars overwrite earlier ones, which is what hides the
  // ground behind a hill.
  for (int r = 0; r < terrainRows; ++r) {
    for (int c = 0; c < 16; ++c) {
      const Terramap& e = terramap[static_cast<std::size_t>(r * 16 + c)];
      const float ht = terrain_height(e.u, e.v);
      const std::uint32_t ramp = palette[clamp8(truncToUint32(255.0f * ht))];
      // The top byte carries the nearness as opacity for the blend with the sky in terrain_render.
      const std::uint32_t color = (lerpRGB(ramp & 0xFFFFFF, 0x000000, terrain_luminosity) & 0xFFFFFF) | e.z << 24;
      paintBar(buffer, r, c, ht, color);
    }
  }
}

// --- Set-ups ---------------------------------------------------------------

void terrain() {
  camera.cam = Vec4{0, 0, 0, 1};
  camera.cam_delta = Vec4{0, 0, 8, 1};
  // The pitch of -0.02 shifts the view down by 0.02 * 64 = 1.28 rows, so at the start the ground
  // begins at ray row 7 instead of row 9.
  camera.camrot = Vec3{0, -0.02f, 0};
  camera.camrot_delta = Vec3{0, 0, 0};
  // Both pictures pass through the scroller's picture, which keeps the last.
  fillPalette(loadScrollerPicture(assets::paletti_png));
  fillHaze(loadScrollerPicture(assets::haze_png));
  fadewhite_intensity = 0;
  fadewhite_delta = 0;
  fadeblack_intensity = 1.0f;
  fadeblack_delta = -0.03f;
  terrain_luminosity = 0.75f;
  hazeoffset = 0;
}

// Leaves the camera, sky phase and luminosity alone, so the flight carries on under the flash.
void terrain_sunrise() {
  fadewhite_intensity = 0.6f;
  fadewhite_delta = -0.005f;
  bfl = Flare{8, 12, 0, 0xFAF6B7, 1.0f, 0.2f};
}

void terrain_sunrise_fadeout() { fadeblack_delta = 0.06f; }

// --- Effects ---------------------------------------------------------------

void terrain_render(std::int64_t frame, Frame& buffer) {
  Frame planebuf{};
  terrain_calc();
  terrain_map(texture, planebuf);
  std::array<std::uint32_t, 16> sky;  // one colour per row
  for (std::uint32_t y = 0; y < sky.size(); ++y) sky[y] = haze_color(y, hazeoffset);
  for (std::size_t k = 0; k < buffer.size(); ++k) {
    const std::uint32_t p = planebuf[k];
    const float a = clampf(static_cast<float>(p >> 24) / 255.0f);
    buffer[k] = lerpRGB(sky[k / 16], p, 1.0f - a);
  }
  camera.cam = camera.cam + camera.cam_delta;
  // The heading sways with the key's frame number, not per call.
  camera.camrot.x = sinNarrow(static_cast<float>(frame) / 100.0f) * 0.1f;
  // At this step the sky takes 2000 calls to pass through the keyframes, 250 for each.
  hazeoffset = clampf(0.0005f + hazeoffset);
  terrain_luminosity = clampf(0.001f + terrain_luminosity);
}

void terrain_sunrise_render(std::int64_t frame, Frame& buffer) {
  terrain_render(frame, buffer);
  render_flare_beams(bfl, beams_phi, beams_da, buffer);
  beams_phi += 0.2f;
  beams_da += 0.01f;
  bfl.scale = bfl.scale / 1.0025f;
  // terrain_render has already added 0.001 in this call, so the land brightens twice as fast
  // during the sunrise.
  terrain_luminosity = clampf(0.001f + terrain_luminosity);
}

void resetTerrainState() {
  terramap = {};
  palette = {};
  haze = {};
  hazeoffset = 0;
  terrain_luminosity = 0;
  bfl = {};
  beams_phi = 0;
  beams_da = 0;
}
