/*
 * Checks the pixel helpers against fixed expected values: blends of single packed colours, scalar
 * clamps and easing, blends over a whole frame, and conversions from double to integers. The
 * single-colour cases share one table, and their calls all run while it is built, before the loop
 * compares the first pair. The frame test then repeats three of those cases in full buffers, so
 * that a blend also has to reach the right positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pixel/convert.h"
#include "pixel/utils.h"

namespace {

struct BlendCase {
  const char* name;
  std::uint32_t got;
  std::uint32_t want;
};

TEST(ColourBlends, MatchTheirWorkedExamples) {
  // Products are cut, not rounded: at weight 128 a full channel adds 255 * 128 / 256 = 127 (0x7F),
  // so 0x10 becomes 0x8F. Weight 256, not 255, adds a colour unchanged.
  const BlendCase cases[] = {
      {"addRGB_fade half white", addRGB_fade(0x00102030, 0xFFFFFF, 128), 0xFF8F9FAF},
      {"addRGB_fade weight 0 sets alpha only", addRGB_fade(0x12345678, 0xFFFFFF, 0), 0xFF345678},
      {"addRGB_fade saturates", addRGB_fade(0x00F02030, 0xFFFFFF, 255), 0xFFFFFFFF},
      {"addRGB_fade weight 256 adds in full", addRGB_fade(0x00000000, 0x102030, 256), 0xFF102030},
      {"blendARGB keeps first alpha", blendARGB(0x80102030, 0x80FF0000), 0x808F2030},
      {"blendARGB transparent source", blendARGB(0x00102030, 0x00FFFFFF), 0x00102030},
      {"blendARGB_fade", blendARGB_fade(0x80102030, 0xFFFF0000, 128), 0x808F2030},
      {"alphaBlendSrc white over white", alphaBlendSrc(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFEFEFE},
      {"alphaBlendSrc transparent darkens", alphaBlendSrc(0x00FFFFFF, 0x00000000), 0xFFFEFEFE},
      {"alphaBlendSrc half", alphaBlendSrc(0x00000000, 0x80FFFFFF), 0xFF7F7F7F},
      {"lerpRGB 0.5 truncates", lerpRGB(0xFFFFFF, 0x000000, 0.5f), 0xFF7F7F7F},
      {"lerpRGB 0.3", lerpRGB(0xFFFFFF, 0x000000, 0.3f), 0xFF4C4C4C},
      {"lerpRGB at 0 is the second", lerpRGB(0xFFFFFF, 0x123456, 0.0f), 0xFF123456},
      {"lerpRGB at 1 is the first", lerpRGB(0xFFFFFF, 0x123456, 1.0f), 0xFFFFFFFF},
      {"lerpRGB past 1 saturates", lerpRGB(0xFFFFFF, 0x000000, 1.09f), 0xFFFFFFFF},
      {"lerpRGB below 0 saturates", lerpRGB(0xFFFFFF, 0x102030, -0.5f), 0xFF000000},
      {"clamp8 over", clamp8(300), 255},
      {"clamp8 wrapped negative", clamp8(0xFFFFFF00), 255},
      {"clamp8 in range", clamp8(17), 17},
      {"joinABGR ORs r whole", joinABGR(0x1FF, 0x180, 0x7F, 0x01), 0xFF807F01},
      {"joinABGR r not cut", joinABGR(0, 0, 0, 0x1234), 0x1234},
  };
  for (const BlendCase& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ColourBlends, SplitNamesBytesFromTheTop) {
  const ABGR parts = splitABGR(0x80FF7F01);
  EXPECT_EQ(parts.a, 0x80u);
  EXPECT_EQ(parts.b, 0xFFu);
  EXPECT_EQ(parts.g, 0x7Fu);
  EXPECT_EQ(parts.r, 0x01u);
}

TEST(ScalarHelpers, ClampAndEase) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(clampf8(-3.7f), 0.0f);
  EXPECT_EQ(clampf8(254.9f), 254.9f);
  EXPECT_EQ(clampf8(1000.0f), 255.0f);
  // NaN never equals itself, so only isnan can show that the clamp passes it through.
  EXPECT_TRUE(std::isnan(clampf8(nan)));
  EXPECT_EQ(clampf(-0.5f), 0.0f);
  EXPECT_EQ(clampf(1.5f), 1.0f);
  EXPECT_EQ(clampf(0.25f), 0.25f);
  EXPECT_TRUE(std::isnan(clampf(nan)));
  EXPECT_EQ(cosLerp(2, 10, 0), 2.0f);
  EXPECT_FLOAT_EQ(cosLerp(2, 10, 0.5f), 6.0f);
  EXPECT_FLOAT_EQ(cosLerp(2, 10, 1), 10.0f);
  // The easing weight (1 - cos(pi * t)) / 2 is periodic and t is not clamped: at t = 2 the weight
  // is back at 0, which gives the first value again.
  EXPECT_FLOAT_EQ(cosLerp(2, 10, 2), 2.0f);
}

TEST(FrameBlends, WorkWordByWord) {
  Frame buffer{};
  Frame src{};
  buffer.fill(0x80102030);
  src.fill(0x80FF0000);
  // One transparent white word among opaque-coloured ones: with alpha 0 it must add nothing, so
  // buffer[5] keeps its old value while its neighbours change.
  src[5] = 0x00FFFFFF;
  blendAdditive(buffer, src);
  EXPECT_EQ(buffer[0], 0x808F2030u);
  EXPECT_EQ(buffer[5], 0x80102030u);
  // The first blend wrote into the buffer, so it is filled afresh before the faded one.
  buffer.fill(0x80102030);
  src.fill(0xFFFF0000);
  blendAdditive_fade(buffer, src, 128);
  EXPECT_EQ(buffer[255], 0x808F2030u);
}

TEST(Conversion, TruncatesAndMapsTheUndefinedToZero) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(truncToInt64(2.9), 2);
  EXPECT_EQ(truncToInt64(-2.9), -2);
  EXPECT_EQ(truncToInt64(std::nan("")), 0);
  EXPECT_EQ(truncToInt64(inf), 0);
  EXPECT_EQ(truncToInt64(-inf), 0);
  // 1e19 lies above the int64 limit of about 9.22e18, so it maps to 0 like the infinities.
  EXPECT_EQ(truncToInt64(1e19), 0);
  EXPECT_EQ(truncToInt64(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(truncToUint32(-1.0), 0xFFFFFFFFu);
  // Unsigned results keep the low 32 bits, so 2^32 + 5 gives 5, whereas the signed conversion
  // below turns an out-of-range 3e9 into 0.
  EXPECT_EQ(truncToUint32(4294967296.0 + 5.0), 5u);
  EXPECT_EQ(truncToInt32(-3.5), -3);
  EXPECT_EQ(truncToInt32(3e9), 0);
  // The fraction goes before the range counts: -2147483648.5 is below INT32_MIN but truncates to
  // exactly that value.
  EXPECT_EQ(truncToInt32(-2147483648.5), INT32_MIN);
}

}  // namespace
