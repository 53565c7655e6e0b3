// glowtessera: elementary functions the scenes take in double precision.
//
// Scene arithmetic is single precision, but sine, cosine, exponential, arc
// tangent, arc sine, floor and square root are evaluated in double on the widened
// argument and narrowed at once; the last bit of many pixels depends on it.
#pragma once

#include <cmath>

inline float sinNarrow(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float cosNarrow(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float asinNarrow(float a) { return static_cast<float>(std::asin(static_cast<double>(a))); }
// The largest argument whose exponential, narrowed to float, is exactly 0: at
// or below it the library's result (about 2^-150 or less) rounds to +0, so it
// is not asked for. Far below, as a flare's tail is, that skips its slow
// underflow path.
constexpr float expNarrowZeroAtOrBelow = -0x1.9fe36ap+6f;  // about -103.972084
inline float expNarrow(float a) {
  if (a <= expNarrowZeroAtOrBelow) return 0.0f;
  return static_cast<float>(std::exp(static_cast<double>(a)));
}
inline float floorNarrow(float a) { return static_cast<float>(std::floor(static_cast<double>(a))); }
inline float sqrtNarrow(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); }
inline float atan2Narrow(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
