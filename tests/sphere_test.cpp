/*
 * Checks the sphere scene at two levels: sphereHit alone on hand-picked rays, then whole frames
 * from sphere_render, compared with the tmap table behind them. The fixture reruns sphere() and
 * replaces both textures before each test, so a pixel's colour tells which texel it came from.
 * Camera and fades are globals, so a test sets its own values after SetUp and before it renders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pixel/postprocess.h"
#include "scenes/sphere.h"

namespace {

Vec4 direction(float x, float y, float z) { return Vec4{x, y, z, 1}; }

// Direction in the x-z plane at longitude theta about the y axis.
Vec4 longitude(float theta) { return direction(std::cos(theta), 0, std::sin(theta)); }

struct SphereCase {
  const char* name;
  Vec4 dir;
  std::uint32_t u, v, z;
};

TEST(SphereMapping, LatitudeLongitudeAndNearnessToTheAxis) {
  const float pi = 3.1415927f;
  // Row v counts 256 per half turn, truncated toward zero and stored unsigned: the ray behind, at
  // -pi/2, gives -128, which is 0xFFFFFF80.
  const SphereCase cases[] = {
      {"straight ahead", direction(0, 0, 1), 128, 128, 255},
      {"along x: dz = 0 gives z = 0", direction(1, 0, 0), 128, 0, 0},
      {"along -x: half a turn is row 256", direction(-1, 0, 0), 128, 256, 0},
      {"pole wraps past the texture", direction(0, 1, 0), 329, 0, 0},
      {"behind: negative longitude", direction(0, 0, -1), 128, 0xFFFFFF80, 255},
      {"short interpolated ray", direction(0, 0, 0.5f), 128, 128, 255},
      {"just below longitude 0 truncates to row 0", longitude(-0.9f * pi / 256), 128, 0, 3},
      {"longitude -1.5 rows gives -1", longitude(-1.5f * pi / 256), 128, 0xFFFFFFFF, 6},
  };
  for (const SphereCase& c : cases) {
    const Tmap e = sphereHit(Vec4{0, 0, 0, 1}, c.dir);
    EXPECT_EQ(e.u, c.u) << c.name;
    EXPECT_EQ(e.v, c.v) << c.name;
    EXPECT_EQ(e.z, c.z) << c.name;
  }
}

class SphereScene : public ::testing::Test {
 protected:
  // Layer 1 shows each texel's own coordinates, layer 2 is flat dark grey.
  void SetUp() override {
    sphere();
    // The texel at u = 5, v = 2 has index 517 and so the colour 0x000205.
    for (std::uint32_t k = 0; k < stext1.size(); ++k) stext1[k] = 0xFF000000 | k;
    stext2.fill(0xFF404040);
  }

  // The layer 1 colour of cell k under the table the last frame used.
  static std::uint32_t layerOne(std::size_t k) {
    // The masks wrap coordinates that leave the texture: u = 329 reads column 73 and v = 256 reads
    // row 0.
    return stext1[(tmap[k].u & 0xFF) + 256 * (tmap[k].v & 0xFF)] & 0xFFFFFF;
  }
};

// Adds n to each colour channel, saturating.
std::uint32_t brighten(std::uint32_t color, std::uint32_t n) {
  // Alpha is left out of the result, so compare it only with the low 24 bits of a pixel.
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) out |= std::min(((color >> shift) & 0xFF) + n, 255u) << shift;
  return out;
}

TEST_F(SphereScene, FirstFrameShowsLayerOneAlone) {
  Frame buffer{};
  sphere_render(0, buffer);
  for (std::size_t k = 0; k < buffer.size(); ++k) {
    ASSERT_EQ(buffer[k] & 0xFFFFFF, layerOne(k)) << k;
    ASSERT_EQ(buffer[k] >> 24, tmap[k].z) << k;
  }
  EXPECT_EQ(fadeblack_intensity, 1.0f) << "fades in from black";
  EXPECT_EQ(flash_maxint, 0.0f);
}

TEST_F(SphereScene, LayerTwoGrowsInWithThePhaseWeightedByZ) {
  camera.camphase = 40;  // scene weight 255
  Frame buffer{};
  sphere_render(0, buffer);
  int atFullWeight = 0;
  for (std::size_t k = 0; k < buffer.size(); ++k) {
    const std::uint32_t z = buffer[k] >> 24;
    if (z == 0) {
      EXPECT_EQ(buffer[k] & 0xFFFFFF, layerOne(k)) << k;
    }
    if (z != 255) continue;
    // 64 * 255 / 256 truncates to 63, and the second weighting to 62, which is 0x3E.
    EXPECT_EQ(buffer[k] & 0xFFFFFF, brighten(layerOne(k), 0x3E)) << "0x40 weighted twice by 255/256";
    ++atFullWeight;
  }
  // Without a pixel at z 255 the colour check above would pass without testing anything.
  EXPECT_GT(atFullWeight, 0);
}

TEST_F(SphereScene, SecondCameraMovesButNoMappingReadsIt) {
  Frame first{};
  sphere_render(0, first);
  EXPECT_NE(cam2rot.z, 0.7f) << "advanced with the first camera";

  // Puts the first camera back to its start, so that the second camera is the only difference
  // between the two frames.
  SetUp();
  cam2 = Vec4{100, -50, 7, 1};
  cam2rot = Vec3{1, 2, 3};
  Frame second{};
  sphere_render(0, second);
  EXPECT_EQ(first, second);
}

TEST_F(SphereScene, FadeOutChangesOnlyTheFade) {
  Frame buffer{};
  // Three frames move the camera off its starting values, so a fade-out that restarted the scene
  // would show.
  for (int i = 0; i < 3; ++i) sphere_render(0, buffer);
  const Camera before = camera;
  const float intensity = fadeblack_intensity;
  sphere_fadeout();
  EXPECT_EQ(fadeblack_delta, 0.0023f);
  EXPECT_EQ(fadeblack_intensity, intensity);
  EXPECT_EQ(camera.camphase, before.camphase);
  EXPECT_EQ(camera.camrot.z, before.camrot.z);
}

}  // namespace
