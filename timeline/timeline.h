// glowtessera: musical time and the fixed script of scenes.
//
// The soundtrack is the clock. Positions count sample frames at 44100 Hz;
// at 130 beats per minute a sixteenth note (a step) is 5088 of them.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/utils.h"

constexpr std::int64_t bpm = 130;
constexpr std::int64_t sampleRate = 44100;
constexpr std::uint32_t stepSamples = static_cast<std::uint32_t>(sampleRate * 60 / bpm / 4);  // 5088
constexpr std::uint32_t beatSamples = 4 * stepSamples;                                       // 20352
constexpr std::uint32_t barStepSamples = 16 * stepSamples;                                   // 81408
// Bar length used only by the debug build's bar seeking (4 unrounded beats).
constexpr std::uint32_t barSamples = static_cast<std::uint32_t>(4 * (sampleRate * 60 / bpm));  // 81412

using EffectInit = void (*)();
using EffectFunc = void (*)(std::int64_t frame, Frame& buffer);

// A timeline key, or a bare musical position when init and effect are empty.
struct TimelineKey {
  std::int64_t bar = 0;
  std::int64_t beat = 0;
  std::int64_t step = 0;
  EffectInit init = nullptr;
  EffectFunc effect = nullptr;
};

constexpr std::size_t timelineLength = 119;
using Timeline = std::array<TimelineKey, timelineLength>;

// The script: starts strictly ascending, key 0 has a set-up, only the last
// key lacks an effect and its set-up is end_demo.
const Timeline& timeline();

// Start of a key in sample frames (computed in 64 bits, kept to 32).
std::uint32_t sampleNum(const TimelineKey& key);
// Musical position (bar, beat, step) of a sample frame.
TimelineKey musPos(std::uint32_t sample);
// Whether the key after `current` is due at sample position `position`:
// the script moves on one key a frame, once the next key's start has passed.
bool nextKeyDue(std::int64_t current, std::uint32_t position);
