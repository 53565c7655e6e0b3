// glowtessera: beat flash and the fades to white and black.
#include "pixel/postprocess.h"

#include "pixel/convert.h"

float flash_intensity = 0;
float flash_maxint = 0;
std::int64_t flash_fadeframes = 8;
float fadewhite_intensity = 0;
float fadewhite_delta = 0;
float fadeblack_intensity = 0;
float fadeblack_delta = 0;

namespace {

// Blends every word toward target by level, then moves the level.
void fadeToward(std::uint32_t target, Frame& buffer, float& level, float delta) {
  for (std::uint32_t& word : buffer) word = lerpRGB(target, word, level);
  level = clampf(level + delta);
}

}  // namespace

void flashOnBeat(bool onBeat, std::uint32_t color, Frame& buffer) {
  if (onBeat) flash_intensity = flash_maxint;
  const std::uint32_t w = truncToUint32(flash_intensity * 255.0f);
  for (std::uint32_t& word : buffer) word = addRGB_fade(word, color, w);
  flash_intensity = clampf(flash_intensity - flash_maxint / static_cast<float>(flash_fadeframes));
}

void fadeWhite(Frame& buffer) { fadeToward(0xFFFFFF, buffer, fadewhite_intensity, fadewhite_delta); }

void fadeBlack(Frame& buffer) { fadeToward(0x000000, buffer, fadeblack_intensity, fadeblack_delta); }
