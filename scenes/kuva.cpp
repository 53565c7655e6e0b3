// glowtessera: picture scenes: the title scroller and the alpaca over the sphere.
//
// The scroller copies a 16-row strip into the grid, moving it left by 0.66
// columns per frame; it shows the title here and the greetings later. The
// alpaca slides down over the running sphere, turns round and slides back up.
#include "scenes/kuva.h"

#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/picture_words.h"
#include "scenes/texturemap.h"

namespace {

// ---- State -------------------------------------------------------------------

Picture img;
float skrolli_xofs = 0;

Picture alpakka;
float alpakka_anim = 0;  // 0 above the grid, 1 fully in view
float alpakka_delta = 0;

}  // namespace

// ---- Scroller ----------------------------------------------------------------

const Picture& loadScrollerPicture(const assets::Embedded& file) {
  img = loadEmbed(file);
  return img;
}

void startScroller(Picture picture) {
  img = std::move(picture);
  skrolli_xofs = 0.0f;
}

// An opaque copy, no blending. The column just past the picture reads as
// black and is written; columns beyond it keep what the buffer held.
void skrollikuva(std::int64_t, Frame& buffer) {
  const int first = truncToInt32(skrolli_xofs);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int sx = c + first;
      if (sx <= img.width()) buffer[r * 16 + c] = opaqueWord(img, sx, r);
    }
  }
  skrolli_xofs += 0.66f;
}

// ---- Title -------------------------------------------------------------------

void title_logo() {
  startScroller(loadEmbed(assets::title_png));
  flash_maxint = 0.0f;
  fadeblack_intensity = 0.0f;
  fadeblack_delta = 0.0f;
  fadewhite_intensity = 0.0f;
  fadewhite_delta = 0.0f;
}

void title_logo_fadewhite() { fadewhite_delta = 0.012f; }

// ---- Alpaca ------------------------------------------------------------------

void startAlpakka(Picture picture) {
  alpakka = std::move(picture);
  alpakka_anim = 0.0f;
  alpakka_delta = 0.06f;
}

void wtf_alpakka() { startAlpakka(loadEmbed(assets::alpakka_png)); }

// Turns the alpaca round where it stands.
void wtf_alpakka2() { alpakka = loadEmbed(assets::alpakka_png).mirrored(); }

void alpakka_drop() { alpakka_delta = -0.06f; }

// The sphere, then the alpaca over it, eased in from above: the bottom rows
// show the picture's top rows first.
void alpakka_render(std::int64_t frame, Frame& buffer) {
  sphere_render(frame, buffer);
  const float alpakka_yofs = cosLerp(0.0f, 16.0f, alpakka_anim) - 16.0f;
  const int shift = truncToInt32(alpakka_yofs);
  for (int r = 0; r < 16; ++r) {
    const int sy = r + shift;
    if (sy < 0 || sy > alpakka.height()) continue;
    for (int c = 0; c < 16; ++c) {
      std::uint32_t& word = buffer[r * 16 + c];
      word = alphaBlendSrc(word, argbWord(alpakka, c, sy));
    }
  }
  alpakka_anim = clampf(alpakka_anim + alpakka_delta);
}

void resetKuvaState() {
  img = Picture();
  skrolli_xofs = 0;
  alpakka = Picture();
  alpakka_anim = 0;
  alpakka_delta = 0;
}
