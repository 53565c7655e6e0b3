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
void fadeAndMove(std::uint32_t target, Frame& buffer, float& level, float delta) {
  // The blend comes first, so a frame shows the level as it stood before delta moved it.
  fadeToward(target, level, buffer);
  level = clampf(level + delta);
}

}  // namespace

// Full intensity gives 255, and addRGB_fade divides by 256, so a 255 channel of the colour adds
// 254.
std::uint32_t flashWeight(float intensity) { return truncToUint32(intensity * 255.0f); }

void fadeToward(std::uint32_t target, float level, Frame& buffer) {
  for (std::uint32_t& word : buffer) word = lerpRGB(target, word, level);
}

void flashOnBeat(bool onBeat, std::uint32_t color, Frame& buffer) {
  // A beat during a running flash restarts it at full strength; nothing accumulates.
  if (onBeat) flash_intensity = flash_maxint;
  const std::uint32_t w = flashWeight(flash_intensity);
  for (std::uint32_t& word : buffer) word = addRGB_fade(word, color, w);
  // The weight is taken before this step, so the beat's own frame shows the full flash. With
  // flash_maxint 0.8 and 8 frames, the level falls by about 0.1 a frame.
  flash_intensity = clampf(flash_intensity - flash_maxint / static_cast<float>(flash_fadeframes));
}

void fadeWhite(Frame& buffer) { fadeAndMove(0xFFFFFF, buffer, fadewhite_intensity, fadewhite_delta); }

void fadeBlack(Frame& buffer) { fadeAndMove(0x000000, buffer, fadeblack_intensity, fadeblack_delta); }

void resetPostprocessState() {
  flash_intensity = 0;
  flash_maxint = 0;
  flash_fadeframes = 8;
  fadewhite_intensity = 0;
  fadewhite_delta = 0;
  fadeblack_intensity = 0;
  fadeblack_delta = 0;
}
