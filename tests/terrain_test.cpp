/*
 * Checks the terrain scene from its parts up to whole frames: where rays meet the ground, the
 * palette and haze tables, the blending of sky colours, the painting of bars, and then what
 * successive render calls change. Camera, tables and fades are globals shared by all of these, so
 * a test runs the set-up or fills the table it depends on before it looks at results. Many
 * comparisons are exact, so expected floats are built with the same additions as the scene's.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "pixel/postprocess.h"
#include "scenes/noise.h"
#include "scenes/terrain.h"
#include "synthetic_picture.h"

namespace {

class TerrainFirstFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    terrain();
    // Called directly, without a render, so the table is the one for the camera as the set-up
    // leaves it.
    terrain_calc();
  }
  static const Terramap& hit(int row, int column) { return terramap[static_cast<std::size_t>(row * 16 + column)]; }
};

TEST_F(TerrainFirstFrame, NearnessPerRayRow) {
  // Nearness is 0 through row 6, climbs by 38 or 39 per row to 241 at row 13, and is capped at 255
  // from row 14 on.
  const std::uint32_t want[terrainRows] = {0,   0,   0,   0,   0,   0,   0,   10,  49,  87,  126, 164,
                                           203, 241, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  for (int r = 0; r < terrainRows; ++r)
    for (int c = 0; c < 16; ++c) ASSERT_EQ(hit(r, c).z, want[r]) << "row " << r << ", column " << c;
}

TEST_F(TerrainFirstFrame, LandscapeCoordinatesOfTheHits) {
  for (int c = 0; c < 16; ++c) EXPECT_EQ(hit(15, c).v, 185) << c;
  EXPECT_EQ(hit(15, 0).u, -23);
  EXPECT_EQ(hit(15, 15).u, 20);
  EXPECT_EQ(hit(23, 8).u, 0) << "just below 0 truncates to 0";
  EXPECT_EQ(hit(23, 8).v, 93) << "187 halved toward zero";
}

// The cases place the ground 48 along y from an origin at y = 0. With dy = 0.0625 the ray runs 48
// / 0.0625 = 768 along z, halved to 384; with dy = -1 the same division gives -48, halved to -24,
// and z = 0 marks it as no ground.
TEST(TerrainHit, ConvertsToInt32ThenHalvesTowardZero) {
  const struct {
    const char* name;
    Vec4 orig, dir;
    std::int32_t u, v;
    std::uint32_t z;
  } cases[] = {
      {"-3.5 gives -3, halved to -1", {-3.5f, 0, 7, 1}, {0, 1, 0, 1}, -1, 3, 255},
      {"far: beyond 32 bits counts as 0", {0, 0, 0, 1}, {0.5f, 1e-9f, 1, 1}, 0, 0, 0},
      {"pointing up: no ground", {0, 0, 0, 1}, {0, -1, 1, 1}, 0, -24, 0},
      {"parallel to the ground", {0, 0, 0, 1}, {0, 0, 1, 1}, 0, 0, 0},
      {"nearness below the cap", {0, 0, 0, 1}, {0, 0.0625f, 1, 1}, 0, 384, 156},
  };
  for (const auto& c : cases) {
    const Terramap e = terrainHit(c.orig, c.dir);
    EXPECT_EQ(e.u, c.u) << c.name;
    EXPECT_EQ(e.v, c.v) << c.name;
    EXPECT_EQ(e.z, c.z) << c.name;
  }
}

TEST(TerrainTables, LastPaletteEntryIsBlack) {
  terrain();
  EXPECT_EQ(palette[255], 0xFF000000u) << "read beyond the ramp's 255 columns";
}

TEST(TerrainTables, PaletteKeepsLowBytesAndHazeHighBytes) {
  // Half-transparent pixels have 16-bit channels whose two bytes differ.
  const Picture picture = syntheticPicture(16, 8, [](int x, int y) {
    return std::array<std::uint8_t, 4>{100, std::uint8_t(x * 16), std::uint8_t(y * 32), 128};
  });
  fillPalette(picture);
  fillHaze(picture);
  // Green at x = 3 is 48, which at half alpha becomes 0x1830: the palette keeps the low byte,
  // 0x30, whereas the haze table takes high bytes.
  EXPECT_EQ(palette[3], 0xFF643000u) << "red 100 reads 0x3264";
  EXPECT_EQ(haze[2 * 16 + 5], 0xFF322820u) << "(100, 80, 64) at half alpha";
  EXPECT_EQ(haze[3] & 0xFF0000, 0x320000u);
}

// Keyframe k, column c of the synthetic sky: red k, green c.
void fillSyntheticHaze() {
  for (std::uint32_t x = 0; x < haze.size(); ++x) haze[x] = 0xFF000000 | (x / 16) << 16 | (x % 16) << 8;
}

TEST(HazeColor, PicksKeyframeAndColumn) {
  fillSyntheticHaze();
  for (std::uint32_t y = 0; y < 16; ++y) {
    // Each screen row moves two columns down the keyframe, stopping at the last one: row 7 reads
    // column 14, and rows 8 to 15 all read column 15.
    const std::uint32_t column = std::min(2 * y, 15u);
    // The keyframe position is the phase times 8, so 0.5 lands exactly on 4, while 1.0 would give
    // 8 and is held at the last keyframe, 7.
    EXPECT_EQ(haze_color(y, 0.5f), 0xFF040000 | column << 8) << "keyframe 4, row " << y;
    EXPECT_EQ(haze_color(y, 1.0f), 0xFF070000 | column << 8) << "keyframe 7, row " << y;
  }
  for (float phase : {0.0f, 0.3f, 0.77f, 1.0f}) EXPECT_EQ(haze_color(9, phase), haze_color(15, phase)) << phase;
}

TEST(HazeColor, BlendsBetweenKeyframes) {
  // Only red varies, by 0x20 per keyframe, which reaches 0xE0 at keyframe 7 and still fits its
  // byte. Phase 0.5625 is position 4.5.
  for (std::uint32_t x = 0; x < haze.size(); ++x) haze[x] = 0xFF000000 | (x / 16) * 0x200000;
  EXPECT_EQ(haze_color(0, 0.5625f), 0xFF900000u) << "half way from 0x80 to 0xA0";
  EXPECT_EQ(haze_color(0, 0.0f), 0xFF000000u);
}

TEST(TerrainBars, RiseFromTheirRowByHeight) {
  // A bar covers 1 + (height * 8, truncated) rows, counted upward from its own row and then cut to
  // the screen. Height 0.99 gives 1 + 7 = 8 rows, so from row 10 it reaches row 3; at row 23 with
  // height 0.5 its 5 rows end at 19, below the screen.
  const struct {
    const char* name;
    int row;
    float height;
    int top, bottom;  // painted screen rows, top > bottom when none
  } cases[] = {
      {"height 0.99: 8 rows", 10, 0.99f, 3, 10},
      {"below 0.125: its own row", 10, 0.1f, 10, 10},
      {"height 1: 9 rows", 10, 1.0f, 2, 10},
      {"clipped at the top", 2, 0.99f, 0, 2},
      {"below the screen: the part reaching row 15", 20, 1.0f, 12, 15},
      {"below the screen, too low", 23, 0.5f, 1, 0},
  };
  for (const auto& c : cases) {
    Frame buffer{};
    paintBar(buffer, c.row, 5, c.height, 0x12345678);
    for (int row = 0; row < 16; ++row) {
      const bool painted = row >= c.top && row <= c.bottom;
      EXPECT_EQ(buffer[static_cast<std::size_t>(row * 16 + 5)], painted ? 0x12345678u : 0u) << c.name << ", row " << row;
      EXPECT_EQ(buffer[static_cast<std::size_t>(row * 16 + 4)], 0u) << c.name;
    }
  }
}

TEST(TerrainHeight, BothOctavesMeetAtTheLatticeOrigin) {
  EXPECT_FLOAT_EQ(terrain_height(0, 0), 0.35910451f);
  EXPECT_EQ(terrain_height(0, 0), noise2f(0, 0));
}

TEST(TerrainScene, SameFrameNumberMovesTheCameraButNotTheHeading) {
  terrain();
  Frame buffer{};
  terrain_render(5, buffer);
  const float heading = camera.camrot.x;
  // Repeating frame number 5 separates what follows the number, the heading, from what advances
  // with each call, the position and the haze offset.
  terrain_render(5, buffer);
  EXPECT_EQ(camera.cam.z, 16.0f);
  EXPECT_EQ(camera.camrot.x, heading);
  EXPECT_NE(heading, 0.0f);
  EXPECT_EQ(hazeoffset, 0.0005f + 0.0005f);
}

TEST(TerrainScene, TopRowIsPureSkyInTheFirstFrame) {
  terrain();
  // Filled in after the set-up, so that the render reads this sky, whose keyframe 0 is black in
  // column 0.
  fillSyntheticHaze();
  Frame buffer{};
  terrain_render(0, buffer);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(buffer[static_cast<std::size_t>(c)], 0xFF000000u) << c;
}

TEST(TerrainScene, SunriseContinuesTheFlightAndBrightensTwice) {
  terrain();
  Frame buffer{};
  terrain_render(0, buffer);
  terrain_sunrise();
  // Saved after terrain_sunrise(), so the difference checked below is the sunrise frame's step
  // alone.
  const float phi = beams_phi;
  terrain_sunrise_render(0, buffer);
  EXPECT_EQ(camera.cam.z, 16.0f);
  // Three steps of 0.001 from 0.75, one from the plain frame and two from the sunrise frame, each
  // clamped before the next.
  EXPECT_EQ(terrain_luminosity, clampf(0.001f + clampf(0.001f + clampf(0.001f + 0.75f))));
  EXPECT_EQ(bfl.scale, 0.2f / 1.0025f);
  EXPECT_EQ(beams_phi, phi + 0.2f);
  EXPECT_EQ(fadewhite_intensity, 0.6f);
}

}  // namespace
