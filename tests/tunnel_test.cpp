/*
 * Checks how a ray direction becomes a tmap entry in the round and the lobed tunnel, and what the
 * two scenes draw and do to the camera in their first frame. The hit functions are called directly
 * from a fixed origin, while the scene tests run set-up and then render, going through the shared
 * texture, tmap and camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/tunnel.h"

namespace {

const Vec4 origin{0, 0, 0, 1};

Vec4 direction(float x, float y, float z) { return Vec4{x, y, z, 1}; }

TEST(LobedTunnel, RadiusSwingsBetween24And40WithTheAngle) {
  const float pi = 3.1415927f;
  const struct {
    float degrees, radius;
  } cases[] = {{0, 24}, {36, 40}, {72, 24}, {108, 40}, {144, 24}, {180, 40}};
  for (const auto& c : cases) {
    for (float sign : {1.0f, -1.0f}) {
      const float a = sign * c.degrees * pi / 180;
      EXPECT_NEAR(lobedRadius(direction(std::cos(a), std::sin(a), 1)), c.radius, 1e-4) << sign * c.degrees;
    }
  }
}

struct HitCase {
  const char* name;
  Tmap (*hit)(const Vec4&, const Vec4&);
  Vec4 dir;
  std::uint32_t u, v, z;
};

TEST(TunnelMapping, DepthAngleAndNearness) {
  // Slope sets the depth: 0.0625 gives u = 307, and 0.25 meets the same wall four times nearer,
  // 307 / 4 = 76 after truncation. In the lobed tunnel, radius 24 at slope 0.0625 lies 24 / 0.0625
  // = 384 deep.
  const HitCase cases[] = {
      {"along the axis: no hit", tunnelHit, direction(0, 0, 1), 0, 0, 0},
      {"along the axis, lobed", tunnelHit2, direction(0, 0, 1), 0, 0, 0},
      {"backward along the axis", tunnelHit, direction(0, 0, -1), 0, 0, 0},
      {"far: dark", tunnelHit, direction(0.0625f, 0, 1), 307, 0, 156},
      {"near: capped", tunnelHit, direction(0, 0.25f, 1), 76, 128, 255},
      {"looking back: depth made positive", tunnelHit, direction(0, -0.25f, -1), 76, 128, 255},
      {"lobed at angle 0, radius 24, divided by 8", tunnelHit2, direction(0.0625f, 0, 1), 28, 0, 208},
      {"lobed straight up", tunnelHit2, direction(0, 0.1f, 1), 26, 16, 226},
  };
  for (const HitCase& c : cases) {
    const Tmap e = c.hit(origin, c.dir);
    EXPECT_EQ(e.u, c.u) << c.name;
    EXPECT_EQ(e.v, c.v) << c.name;
    EXPECT_EQ(e.z, c.z) << c.name;
  }
}

TEST(TunnelMapping, UpperAndLowerWallShowTheSameRows) {
  for (float theta : {0.3f, 1.0f, 2.0f, 3.0f}) {
    const Vec4 up = direction(0.1f * std::cos(theta), 0.1f * std::sin(theta), 1);
    // The angles lie between 0 and pi, so up has a positive y and this is its mirror image.
    const Vec4 down = direction(up.x, -up.y, 1);
    for (auto hit : {tunnelHit, tunnelHit2}) {
      EXPECT_EQ(hit(origin, up).v, hit(origin, down).v) << theta;
      EXPECT_EQ(hit(origin, up).u, hit(origin, down).u) << theta;
    }
  }
}

TEST(TunnelScene, FarEndIsDarkInTheFirstFrame) {
  tunnel();
  // White has to go in after the set-up, which loads its own picture; the frame then shows nothing
  // but each cell's weight.
  texture.fill(0xFFFFFFFF);
  Frame buffer{};
  tunnel_render(0, buffer);
  EXPECT_EQ(tmap[8 * 16 + 8].z, 0u) << "the ray at the centre runs down the axis";
  EXPECT_EQ(buffer[8 * 16 + 8], 0u);
  EXPECT_EQ(buffer[0], 0x00FEFEFEu) << "the corner sees the wall close by";
}

TEST(TunnelScene, SecondTunnelStartsLookingBackThenSways) {
  tunnel2();
  EXPECT_EQ(camera.camrot.y, 3.1415927f);
  Frame buffer{};
  tunnel2_render(0, buffer);
  EXPECT_EQ(camera.camrot.y, 0.0f) << "0.07 sin(0)";
  EXPECT_EQ(camera.cam.z, 16.0f);
  // Compared exactly, so the sum is written as the same float addition.
  EXPECT_EQ(camera.camrot.z, 0.3f + 0.02824f) << "keeps rolling";
}

}  // namespace
