/*
 * Checks the way from a picture to shaded cells: pictures unpacked into textures, view rays built
 * and rotated, the distance along a ray to a quadric, and tmap entries turned into frame words.
 * Lookups are read back through textures whose words encode their own position, so a wrong texel
 * names itself. The scenes share tmap and texture, so a test that reads them fills them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scenes/planes.h"
#include "scenes/texturemap.h"
#include "synthetic_picture.h"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Texel (x, y) shows its own coordinates: row in green, column in blue, and an
// alpha byte that the lookup must drop.
void fillCoordinateTexture(Texels& tex) {
  // Rows are 256 texels long, so k is row * 256 + column and its low two bytes already hold both:
  // k = 968 is 0x03C8, row 3, column 200.
  for (std::uint32_t k = 0; k < tex.size(); ++k) tex[k] = 0xAA000000 | k;
}

struct CoordCase {
  const char* name;
  float value;
  unsigned shift;
  std::uint32_t texel;  // column (and row) it must sample
};

TEST(TextureLookup, CoordinatesWrapAroundTheTexture) {
  const CoordCase cases[] = {
      {"zero", 0.0f, 0, 0},
      {"256 is 0 again", 256.0f, 0, 0},
      {"fraction truncates", 255.9f, 0, 255},
      {"-1 is the last column", -1.0f, 0, 255},
      {"-0.5 truncates toward zero", -0.5f, 0, 0},
      {"-9 >> 3 rounds down", -9.0f, 3, 254},
      {"9 >> 3", 9.0f, 3, 1},
      {"-1 >> 3", -1.0f, 3, 255},
      {"bits above 24 kept", 16777218.0f, 0, 2},
      {"NaN", nan, 0, 0},
      {"infinity", inf, 0, 0},
      {"minus infinity", -inf, 3, 0},
      {"beyond 64 bits", 1e30f, 0, 0},
  };
  static Texels tex;
  fillCoordinateTexture(tex);
  for (const CoordCase& c : cases) {
    const std::uint32_t coord = tmapCoord(c.value, c.shift);
    // All cells get the same entry, so any one of them can be checked. For -9 with shift 3, the
    // low 32 bits 0xFFFFFFF7 become 0x1FFFFFFE, whose low byte 0xFE is texel 254.
    tmap.fill(Tmap{coord, coord, 0x7F});
    Frame buffer{};
    texturemap(tex, buffer);
    EXPECT_EQ(buffer[200], 0x7F000000 | c.texel << 8 | c.texel) << c.name;
  }
  // The frame shows only the low byte of a coordinate, so its upper bits are checked on the value
  // itself.
  EXPECT_EQ(tmapCoord(-1.0f), 0xFFFFFFFFu) << "low 32 bits of the 64-bit value";
  EXPECT_EQ(tmapCoord(-9.0f, 3), 0x1FFFFFFEu) << "logical shift";
}

TEST(TextureLookup, EachCellReadsItsOwnEntry) {
  static Texels tex;
  fillCoordinateTexture(tex);
  // Column and row run in opposite directions, so exchanging them would show: cell 3 reads column
  // 3 of row 252 with z = 3 and must give 0x0300FC03.
  for (std::uint32_t k = 0; k < 256; ++k) tmap[k] = Tmap{k, 255 - k, k};
  Frame buffer{};
  texturemap(tex, buffer);
  for (std::uint32_t k = 0; k < 256; ++k) ASSERT_EQ(buffer[k], k << 24 | (255 - k) << 8 | k) << k;
}

TEST(TextureLoading, PacksChannelsInEitherOrder) {
  const Picture picture = syntheticPicture(256, 256, [](int x, int y) {
    return std::array<std::uint8_t, 4>{std::uint8_t(x), std::uint8_t(y), 0x5A, 255};
  });
  static Texels texels;
  unpackTexture(picture, ChannelOrder::rgb, texels);
  EXPECT_EQ(texels[0], 0xFF00005Au);
  EXPECT_EQ(texels[3 * 256 + 200], 0xFFC8035Au) << "texel (200, 3): red, green, blue";
  unpackTexture(picture, ChannelOrder::bgr, texels);
  EXPECT_EQ(texels[3 * 256 + 200], 0xFF5A03C8u) << "texel (200, 3): blue, green, red";
}

// What each set-up leaves in its texture must be its own picture in its own
// order: the tunnels exchange red and blue, the others keep them.
TEST(TextureLoading, SetUpsPickTheirPictureAndOrder) {
  struct SetUpCase {
    const char* name;
    void (*setUp)();
    const assets::Embedded& file;
    ChannelOrder order;
  };
  const SetUpCase cases[] = {
      {"tunnel", tunnel, assets::tunneltexture, ChannelOrder::bgr},
      {"tunnel2", tunnel2, assets::tunnel2texture, ChannelOrder::bgr},
      {"planes2", planes2, assets::planes2texture, ChannelOrder::rgb},
      {"planes", planes, assets::planes1texture, ChannelOrder::rgb},
      {"wobble", wobble, assets::wobble1texture, ChannelOrder::rgb},
  };
  static Texels want;
  for (const SetUpCase& c : cases) {
    // Cleared so that a set-up that loads nothing cannot pass on what the case before it left.
    texture.fill(0);
    c.setUp();
    unpackTexture(loadEmbed(c.file), c.order, want);
    EXPECT_TRUE(texture == want) << c.name;
  }
}

struct RotationCase {
  const char* name;
  Vec3 camrot;
  Vec4 in;
  Vec4 want;
};

TEST(Rotation, HeadThenPitchThenRoll) {
  const float quarter = 1.5707964f;
  // The last two cases fix the order. With head first, forward goes to +x, which pitch leaves
  // alone; pitch first would end at -y. Likewise pitch then roll takes forward to -y and on to +x,
  // while roll first would leave it at -y.
  const RotationCase cases[] = {
      {"none", {0, 0, 0}, {1, 2, 3, 1}, {1, 2, 3, 1}},
      {"head turns forward to +x", {quarter, 0, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}},
      {"pitch turns forward to -y (up)", {0, quarter, 0}, {0, 0, 1, 1}, {0, -1, 0, 1}},
      {"roll turns +x to +y", {0, 0, quarter}, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {"head before pitch", {quarter, quarter, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}},
      {"pitch before roll", {0, quarter, quarter}, {0, 0, 1, 1}, {1, 0, 0, 1}},
  };
  for (const RotationCase& c : cases) {
    const Vec4 out = rotate(rotation(c.camrot), c.in);
    EXPECT_NEAR(out.x, c.want.x, 1e-6) << c.name;
    EXPECT_NEAR(out.y, c.want.y, 1e-6) << c.name;
    EXPECT_NEAR(out.z, c.want.z, 1e-6) << c.name;
    EXPECT_EQ(out.w, 1.0f) << c.name;
  }
}

TEST(Rotation, NormalisingLeavesZeroAlone) {
  const Vec4 zero = normalised(Vec4{0, 0, 0, 1});
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
  // w stays out of the length: 3 / sqrt(9) is exactly 1, while counting w would give 3 / sqrt(10).
  const Vec4 unit = normalised(Vec4{0, 0, 3, 1});
  EXPECT_EQ(unit.z, 1.0f);
}

TEST(RayGrid, StartsAtTheTopLeftCornerAndSpansTheViewPlane) {
  const RayGrid grid = rayGrid(Vec3{0, 0, 0}, 64, terrainRows);
  // The corner ray is (-8, -8, 64) before scaling, and 64 + 64 + 4096 = 4224 is its squared
  // length.
  const float inv = 1.0f / std::sqrt(4224.0f);
  EXPECT_FLOAT_EQ(grid[0].x, -8 * inv);
  EXPECT_FLOAT_EQ(grid[0].y, -8 * inv);
  EXPECT_FLOAT_EQ(grid[0].z, 64 * inv);
  const Vec4 centre = grid[8 * 16 + 8];
  EXPECT_NEAR(centre.x, 0.0f, 1e-6);
  EXPECT_NEAR(centre.y, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(centre.z, 64 * inv) << "interpolated, not normalised again";
  const Vec4 row16 = grid[16 * 16];
  EXPECT_NEAR(row16.x, -8 * inv, 1e-6) << "row 16 lies on the lower-left corner ray";
  EXPECT_NEAR(row16.y, 8 * inv, 1e-6);
  EXPECT_GT(grid[23 * 16].y, row16.y) << "further rows go on below the screen";
  EXPECT_EQ(grid[17 * 16 + 5].w, 1.0f);
}

TEST(QuadricHit, PrefersTheFarRootWhenAhead) {
  // The expected distances take a as twice the square's coefficient: the second case is t * t -
  // 200 t + 8976 = 0, with roots (200 - 64) / 2 = 68 and (200 + 64) / 2 = 132.
  struct Case {
    const char* name;
    float a, b, c, want;
  } const cases[] = {
      {"from the centre", 2, 0, -1024, 32},
      {"from outside, in front: the far side", 2, -200, 8976, 132},
      {"from outside, behind: the near root", 2, 200, 8976, -132},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(quadricHit(c.a, c.b, c.c), c.want) << c.name;
  EXPECT_TRUE(std::isnan(quadricHit(0, 0, -1024))) << "a ray along the axis has no hit";
}

// Cell 0 at full weight, 1 at none, 2 at half, the rest on a white texel.
void fillRenderCases() {
  // The general fill comes first, as it would overwrite the three special cells.
  tmap.fill(Tmap{1, 0, 255});
  tmap[0] = Tmap{0, 0, 255};
  tmap[1] = Tmap{0, 0, 0};
  tmap[2] = Tmap{0, 0, 128};
}

TEST(RenderOnBlack, WeighsTexelsByTheirZ) {
  texture.fill(0xFF804020);
  texture[1] = 0xFFFFFFFF;
  Frame buffer;
  buffer.fill(0xFF123456);
  renderOnBlack(fillRenderCases, buffer);
  // Products are cut, not rounded: 0x80 * 255 / 256 = 127.5 gives 0x7F.
  EXPECT_EQ(buffer[0], 0x007F3F1Fu) << "z = 255 passes 255/256";
  EXPECT_EQ(buffer[1], 0x00000000u) << "z = 0 is black";
  EXPECT_EQ(buffer[2], 0x00402010u) << "z = 128 halves";
  EXPECT_EQ(buffer[3], 0x00FEFEFEu);
}

}  // namespace
