/*
 * Tests the two flights between textured planes: how a ray maps to a texel and a brightness, how
 * the camera distance and plane height move from frame to frame, and how the flares are laid out
 * and gathered. The mapping cases call the hit functions directly, while the scene cases run a
 * set-up and then render into a buffer. Camera, plane height, texture and flares are globals that
 * outlast a test, so each test first sets the ones it depends on.
 */
#include <gtest/gtest.h>

#include "pixel/postprocess.h"
#include "scenes/intro.h"
#include "scenes/planes.h"

namespace {

Vec4 at(float x, float z) { return Vec4{x, 0, z, 1}; }
Vec4 direction(float x, float y, float z) { return Vec4{x, y, z, 1}; }

struct PlaneCase {
  const char* name;
  Tmap (*hit)(const Vec4&, const Vec4&);
  Vec4 orig, dir;
  std::uint32_t column, row, z;  // column and row as sampled (low 8 bits)
};

TEST(PlanesMapping, HitsWrapToTexelsAndDarkenWithDistance) {
  // A ray straight down keeps its x and z, so the origin alone picks the texel. The coordinate is
  // cut to an integer and then divided rounding down: -0.9 becomes 0 and stays in column 0, but -1
  // / 4 rounds down to -1, whose low 8 bits are 255.
  const Vec4 down = direction(0, -1, 0);
  const PlaneCase cases[] = {
      {"second flight: -0.9 is column 0", planesHit, at(-0.9f, 0), down, 0, 0, 255},
      {"second flight: 3.9 is column 0", planesHit, at(3.9f, 0), down, 0, 0, 255},
      {"second flight: 4 is column 1", planesHit, at(4, 0), down, 1, 0, 255},
      {"second flight: -1 is column 255", planesHit, at(-1, 0), down, 255, 0, 255},
      {"second flight: -5 is column 254", planesHit, at(-5, 0), down, 254, 0, 255},
      {"second flight: rows of 16", planesHit, at(0, -17), down, 0, 254, 255},
      {"first flight: columns of 2", planes2Hit, at(-1, 0), down, 255, 0, 255},
      {"first flight: 2 is column 1", planes2Hit, at(2, 0), down, 1, 0, 255},
      {"first flight: rows of 8", planes2Hit, at(0, -9), down, 0, 254, 255},
      {"upper plane: same pattern", planes2Hit, at(2, -9), direction(0, 1, 0), 1, 254, 255},
      {"first flight: falls with the distance", planes2Hit, at(0, 0), direction(0, -0.03125f, 1), 0, 48, 208},
      {"second flight: with its square", planesHit, at(0, 0), direction(0, -0.03125f, 1), 0, 24, 88},
      {"parallel to the planes", planes2Hit, at(3, 3), direction(1, 0, 1), 0, 0, 0},
      {"parallel, negative zero", planesHit, at(3, 3), direction(1, -0.0f, 1), 0, 0, 0},
  };
  // The slanted cases rely on this height: a fall of 0.03125 per unit of z reaches the plane at 12
  // / 0.03125 = 384, which is row 384 / 8 = 48 in the first flight and 384 / 16 = 24 in the
  // second.
  planealt = 12;
  for (const PlaneCase& c : cases) {
    const Tmap e = c.hit(c.orig, c.dir);
    EXPECT_EQ(e.u & 0xFF, c.column) << c.name;
    EXPECT_EQ(e.v & 0xFF, c.row) << c.name;
    EXPECT_EQ(e.z, c.z) << c.name;
  }
}

TEST(PlanesScene, ViewPlaneNeverClosesBelowAThousandth) {
  for (auto [setUp, render] : {std::pair{planes2, planes2_render}, std::pair{planes, planes_render}}) {
    setUp();
    // Set after the set-up so that the set-up cannot replace it. A step of -100 would take the
    // distance far below zero in one frame; the second render shows that the floor holds again.
    camera.camdist_delta = -100;
    Frame buffer{};
    render(0, buffer);
    EXPECT_EQ(camera.camdist, 0.001f);
    render(0, buffer);
    EXPECT_EQ(camera.camdist, 0.001f);
  }
}

TEST(PlanesScene, FovOutWidensThePlanesAndNarrowsTheView) {
  planes();
  Frame buffer{};
  planes_render(0, buffer);
  planes_fov_out();
  planes_render(0, buffer);
  planes_render(0, buffer);
  // Two renders follow the call, so two steps are due. They are added one at a time because 64 +
  // 1.8f could round differently from the float sums in the scene.
  EXPECT_EQ(camera.camdist, (64 + 0.9f) + 0.9f);
  EXPECT_EQ(planealt, (12 + 0.35f) + 0.35f);
  EXPECT_EQ(flash_maxint, 0.0f);
}

TEST(PlanesScene, FirstFlightLaysOutFlaresAndDrawsNone) {
  planes2();
  const std::array<Flare, 64>& fl = flareTrain();
  for (std::size_t i = 0; i < fl.size(); ++i) {
    EXPECT_EQ(fl[i].z, 128.0f * static_cast<float>(i));
    EXPECT_EQ(fl[i].color, 0xFFFFFFu);
    EXPECT_EQ(fl[i].brightness, 1.0f);
    EXPECT_EQ(fl[i].scale, 1.2f);
    EXPECT_TRUE(fl[i].x >= 0 && fl[i].x <= 16);
    EXPECT_TRUE(fl[i].y >= 10 && fl[i].y <= 14);
  }

  // With black planes, any non-zero word in the buffer could only come from a flare.
  texture.fill(0xFF000000);
  camera.cam.z = 300;  // flares 1 and 2 lie 172 and 44 units behind it
  Frame buffer{};
  planes2_render(0, buffer);
  for (std::uint32_t word : buffer) ASSERT_EQ(word, 0u) << "black texture and no flare";
  // Flare 0 lies 300 units behind the camera, past the 280 at which 1 - distance / 280 reaches
  // zero, and flare 3 at 384 is still ahead. The count has to be right before the entries are
  // read.
  ASSERT_EQ(nearFlares.count, 2u);
  EXPECT_EQ(nearFlares.fltmp[0].z, 128.0f);
  EXPECT_EQ(nearFlares.fltmp[0].scale, 1.0f - 172.0f / 280.0f);
  EXPECT_EQ(nearFlares.fltmp[0].y, fl[1].y + (172.0f * 172.0f) / 65536.0f);
  EXPECT_EQ(nearFlares.fltmp[1].z, 256.0f);
  EXPECT_EQ(fl[1].scale, 1.2f) << "the train itself is left alone";
}

}  // namespace
