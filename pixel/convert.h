// glowtessera: the one float-to-integer conversion.
//
// C++ leaves the conversion of NaN, infinities and out-of-range floats
// undefined; the demo's pictures depend on a single, defined rule instead:
// truncate toward zero, and give 0 for anything that has no 64-bit value.
#pragma once

#include <cstdint>

// Truncates toward zero to a signed 64-bit integer; NaN, infinities and values
// outside the signed 64-bit range give 0.
inline std::int64_t truncToInt64(double x) {
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
  return static_cast<std::int64_t>(x);
}

// The low 32 bits (two's complement) of truncToInt64: negative values wrap.
inline std::uint32_t truncToUint32(double x) { return static_cast<std::uint32_t>(truncToInt64(x)); }

// Truncates toward zero to a signed 32-bit integer; anything without a 32-bit
// value (NaN, infinities, out of range) gives 0, as above.
inline std::int32_t truncToInt32(double x) {
  const std::int64_t t = truncToInt64(x);
  return (t < INT32_MIN || t > INT32_MAX) ? 0 : static_cast<std::int32_t>(t);
}
