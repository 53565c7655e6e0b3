// glowtessera: the end logos over the noise.
//
// Two logos fade in and out one after the other over the noise screen's
// drifting field, then everything fades to black.
#include "scenes/outro.h"

#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/noise.h"
#include "scenes/picture_words.h"

namespace {

// ---- State -------------------------------------------------------------------

Picture outro_img;
Frame logobuffer{};  // the logo as colour words; kept after its fade-out
float logofade = 0;
float logofade_delta = 0;

}  // namespace

// ---- Set-ups -----------------------------------------------------------------

void showEndLogo(Picture picture) {
  outro_img = std::move(picture);
  for (int y = 0; y < gridHeight(outro_img); ++y)
    for (int x = 0; x < gridWidth(outro_img); ++x) logobuffer[y * 16 + x] = opaqueWord(outro_img, x, y);
  logofade = 0.0f;
  logofade_delta = 0.0125f;
}

void end_logo1() { showEndLogo(loadEmbed(assets::endlogo_a_png)); }
void end_logo2() { showEndLogo(loadEmbed(assets::endlogo_b_png)); }

void end_logo_fade() { logofade_delta = -0.0125f; }

void outro_fadeout() {
  fadeblack_intensity = 0.0f;
  fadeblack_delta = 0.0075f;
}

// ---- Effect ------------------------------------------------------------------

// The noise, then the logo added at logofade; black logo pixels add nothing.
void end_logo_overlay(std::int64_t frame, Frame& buffer) {
  makenoise(frame, buffer);
  blendAdditive_fade(buffer, logobuffer, truncToUint32(255.0f * logofade));
  logofade = clampf(logofade + logofade_delta);
}

void resetOutroState() {
  outro_img = Picture();
  logobuffer = {};
  logofade = 0;
  logofade_delta = 0;
}
