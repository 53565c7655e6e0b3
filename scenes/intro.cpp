// glowtessera: the intro: flare train, band and name cards.
//
// Over the drifting noise and the fading last worm page, a wave of flares
// travels left; later a dark band fades in and four name cards pass through it.
#include "scenes/intro.h"

#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/mato.h"
#include "scenes/narrow_math.h"
#include "scenes/noise.h"
#include "scenes/picture_words.h"

namespace {

// ---- State -------------------------------------------------------------------

std::array<Flare, 64> fl{};
float fcount = 0;  // flicker phase, which no set-up resets
float tausta_alpha = 0;
float tausta_alpha_delta = 0;
Picture n_img;
float n_xofs = 0;

// ---- Helpers -----------------------------------------------------------------

// A wave of flares starting right of the grid, between rows 2 and 14.
void horiz_flares() {
  for (int i = 0; i < 64; ++i) {
    const float fi = static_cast<float>(i);
    const float wave = cosNarrow(fi * 0.5f);
    fl[i] = Flare{fi * -6.0f, wave * 6.0f + 8.0f, 0.0f, 0xFFFFFF, 8.0f, 3.0f};
  }
  flash_maxint = 0.2f;
}

}  // namespace

std::array<Flare, 64>& flareTrain() { return fl; }

// ---- Set-ups -----------------------------------------------------------------

// The flare train, a drifting background and beat flashes.
void intro() {
  horiz_flares();
  setNoiseScale(0.2f);
  setNoiseDrift(0.04f, 0.0f, 0.0f);
  tausta_alpha = 0.0f;
  tausta_alpha_delta = 0.03f;
  flash_maxint = 0.2f;
  fadeblack_intensity = 0.0f;
  fadeblack_delta = 0.0f;
}

void showName(Picture picture) {
  n_img = std::move(picture);
  n_xofs = 0.0f;
}

void intro_name1() { showName(loadEmbed(assets::n_name1_png)); }
void intro_name2() { showName(loadEmbed(assets::n_name2_png)); }
void intro_name3() { showName(loadEmbed(assets::n_name3_png)); }
void intro_name4() { showName(loadEmbed(assets::n_name4_png)); }

void intro_fadeout() {
  fadeblack_delta = 0.06f;
  fadeblack_intensity = 0.0f;
}

// ---- Drawing -----------------------------------------------------------------

// Noise, the worm fading out after it is drawn, and the flickering flares.
void intro_flares_only(std::int64_t frame, Frame& buffer) {
  matorender(frame, buffer);
  fadeMatoAlpha(0.06f);
  for (int i = 0; i < 64; ++i) {
    Flare& f = fl[i];
    f.scale = 0.3f;
    f.brightness = noise2d(fcount, static_cast<float>(i) * 3.1f) * 0.2f + 0.8f;
    render_flare(f, buffer);
    f.x += 0.3f;
  }
  fcount += 0.1f;
}

void intro_tausta(Frame& buffer) {
  const float edge = 1.0f - tausta_alpha * 0.5f;
  for (int i = 0; i < 16; ++i) {
    buffer[32 + i] = lerpRGB(buffer[32 + i], 0xFFFFFF, edge);
    // The lower edge takes its colour from row 13, not from row 12 itself.
    buffer[192 + i] = lerpRGB(buffer[208 + i], 0xFFFFFF, edge);
  }
  const float band = 1.0f - tausta_alpha * 0.8f;
  for (int i = 3 * 16; i < 12 * 16; ++i) buffer[i] = lerpRGB(buffer[i], 0xFF000000, band);
  tausta_alpha = clampf(tausta_alpha + tausta_alpha_delta);
}

void intro_frame(std::int64_t frame, Frame& buffer) {
  intro_flares_only(frame, buffer);
  intro_tausta(buffer);
}

void intro_name(Frame& buffer) {
  if (n_img.empty()) return;  // nothing to show before the first card
  const float br = clampf(sinNarrow(0.015625f * n_xofs * 3.1415927f));
  const std::uint32_t w = truncToUint32(255.0f * br);
  const int first = truncToInt32(n_xofs);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      // One column past the card reads black and adds nothing.
      const int sx = c + first;
      if (sx > n_img.width()) continue;
      std::uint32_t& word = buffer[r * 16 + c];
      word = blendARGB_fade(word, opaqueWord(n_img, sx, r), w);
    }
  }
  n_xofs += 0.6f;
}

void intro_render_name(std::int64_t frame, Frame& buffer) {
  intro_frame(frame, buffer);
  intro_name(buffer);
}

void resetIntroState() {
  fl = {};
  fcount = 0;
  tausta_alpha = 0;
  tausta_alpha_delta = 0;
  n_img = Picture();
  n_xofs = 0;
}
