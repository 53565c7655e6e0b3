// glowtessera: sine layers and the greetings.
//
// Four violet hills rise one after the other from below the grid and keep
// rolling; the greetings strip scrolls over them through the title's scroller.
#include "scenes/sine.h"

#include "pixel/postprocess.h"
#include "scenes/kuva.h"
#include "scenes/narrow_math.h"

namespace {

// ---- State -------------------------------------------------------------------

std::array<Sinewave, 4> waves{};  // drawn in order: the last lies in front
float sineIntro = 0;              // rise progress
float sineIntroDelta = 0;

// Four hills, each lower, flatter and more tightly rolled than the one behind.
void sine_layers() {
  for (int w = 0; w < 4; ++w) {
    const float f = static_cast<float>(w);
    Sinewave& wave = waves[w];
    wave.scale_y = 2.0f - 0.2f * f;
    wave.scale_x = 0.1f * f + 0.2f;
    wave.offset_y = f * 3.5f + 1.0f;
    wave.actual_y = wave.offset_y + 16.0f;
    wave.velocity = 0.35f;
  }
}

}  // namespace

const std::array<Sinewave, 4>& sineWaves() { return waves; }

// ---- Set-ups -----------------------------------------------------------------

// The beat flash of the scenes before stays in force.
void greets() {
  startScroller(loadEmbed(assets::greets_png));
  sine_layers();
  sineIntro = 0.0f;
  sineIntroDelta = 0.12f;
  fadewhite_intensity = 0.0f;
  fadewhite_delta = 0.0f;
  fadeblack_intensity = 0.0f;
  fadeblack_delta = 0.0f;
}

void sinewave_nokick() {
  flash_maxint = 0.0f;
  flash_intensity = 0.0f;
}

// A white kick on every step; the fade pass clamps the level afterwards.
void sinewave_snarehit() {
  fadewhite_intensity += 0.1f;
  fadewhite_delta = -0.01f;
}

void sinewave_fadewhite() { fadewhite_delta = 0.2f; }

// ---- Drawing -----------------------------------------------------------------

bool wavetest(const Sinewave& w, int i, int j) {
  const float surface = w.scale_y * sinNarrow(static_cast<float>(i) * w.scale_x + w.phase * w.velocity);
  return (static_cast<float>(j) - w.actual_y) > surface + 0.5f * w.scale_y;
}

void draw_sinewave(const Sinewave& w, std::uint32_t color, Frame& buffer) {
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      if (wavetest(w, c, r)) buffer[r * 16 + c] = color;
}

// Layers on transparent black, then the greetings added over them.
void fill_sine_layers(std::int64_t frame, Frame& buffer) {
  Frame tmp{};
  buffer.fill(0);
  for (int i = 0; i < 4; ++i) {
    Sinewave& wave = waves[i];
    const float p = clampf(sineIntro - 0.3f * static_cast<float>(i));
    wave.actual_y = cosLerp(wave.offset_y + 16.0f, wave.offset_y, p);
    const std::uint32_t colour = lerpRGB(0x5E5287, 0x342E44, static_cast<float>(i) * 0.25f);
    draw_sinewave(wave, colour, buffer);
    wave.phase = wave.velocity + wave.phase;
  }
  sineIntro += sineIntroDelta;
  skrollikuva(frame, tmp);
  blendAdditive(buffer, tmp);
}

void resetSineState() {
  waves = {};
  sineIntro = 0;
  sineIntroDelta = 0;
}
