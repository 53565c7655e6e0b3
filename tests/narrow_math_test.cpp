#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "scenes/narrow_math.h"

namespace {

// What expNarrow gives when it always asks the library.
float libraryExpNarrowed(float a) { return static_cast<float>(std::exp(static_cast<double>(a))); }

std::uint32_t bitsOf(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// expNarrow answers +0 without the library at and below its threshold. That
// is exact only if the library gives +0 there too, for every float down to
// where its double result is 0 itself (about -745.13), and beyond.
TEST(ExpNarrow, SkipsTheLibraryOnlyWhereItsResultIsZero) {
  const float edge = expNarrowZeroAtOrBelow;
  const float above = std::nextafter(edge, 0.0f);
  EXPECT_EQ(libraryExpNarrowed(above), 0x1p-149f) << "the float just above still gives the least subnormal";
  EXPECT_EQ(bitsOf(expNarrow(above)), bitsOf(libraryExpNarrowed(above)));

  std::uint64_t differing = 0;
  float firstDiffering = 0.0f;
  for (float a = edge; a >= -1100.0f; a = std::nextafter(a, -INFINITY)) {
    if (bitsOf(libraryExpNarrowed(a)) == 0 && bitsOf(expNarrow(a)) == 0) continue;
    if (differing++ == 0) firstDiffering = a;
  }
  EXPECT_EQ(differing, 0u) << "first at " << firstDiffering;

  for (float a : {-1100.0f, -1e4f, -FLT_MAX, -INFINITY}) {
    EXPECT_EQ(bitsOf(libraryExpNarrowed(a)), 0u) << a;
    EXPECT_EQ(bitsOf(expNarrow(a)), 0u) << a;
  }
  EXPECT_TRUE(std::isnan(expNarrow(NAN)));
}

// A glow skips exp for its far tail on the strength of this: below -4 the
// narrowed exponential never falls as its argument grows.
TEST(ExpNarrow, NeverFallsAsTheArgumentGrowsBelowMinusFour) {
  std::uint64_t falls = 0;
  float firstFall = 0.0f;
  float previous = expNarrow(expNarrowZeroAtOrBelow);
  for (float a = std::nextafter(expNarrowZeroAtOrBelow, 0.0f); a <= -4.0f; a = std::nextafter(a, 0.0f)) {
    const float value = expNarrow(a);
    if (value < previous && falls++ == 0) firstFall = a;
    previous = value;
  }
  EXPECT_EQ(falls, 0u) << "first at " << firstFall;
}

}  // namespace
