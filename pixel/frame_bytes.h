// glowtessera: a frame as bytes, the same on every machine: the raw format
// the capture tool writes and the panel viewer records.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/utils.h"

constexpr std::size_t frameByteCount = 4 * 256;

// The 256 words in order, each little-endian: B, G, R, A.
inline std::array<std::uint8_t, frameByteCount> littleEndianBytes(const Frame& frame) {
  std::array<std::uint8_t, frameByteCount> bytes{};
  for (std::size_t i = 0; i < frame.size(); ++i)
    for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(frame[i] >> (8 * b));
  return bytes;
}
