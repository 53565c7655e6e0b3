// glowtessera: the worm flip-book that opens the demo.
//
// One 16 x 16 picture per half beat over a still noise background; the
// timeline advances the book, so the same music position shows the same page.
#include "scenes/mato.h"

#include <array>

#include "catalogue/assets.h"
#include "pixel/convert.h"
#include "pixel/postprocess.h"
#include "scenes/noise.h"
#include "scenes/picture_words.h"

namespace {

// ---- State -------------------------------------------------------------------

constexpr std::int64_t lastFrame = 61;

std::int64_t matoframe = 0;
float mato_alpha = 0;

// The encoded pages in playing order; decoded again on every drawn frame.
const std::array<const assets::Embedded*, lastFrame + 1> matoframes = {
    &assets::matokuva00, &assets::matokuva01, &assets::matokuva02, &assets::matokuva03, &assets::matokuva04,
    &assets::matokuva05, &assets::matokuva06, &assets::matokuva07, &assets::matokuva08, &assets::matokuva09,
    &assets::matokuva10, &assets::matokuva11, &assets::matokuva12, &assets::matokuva13, &assets::matokuva14,
    &assets::matokuva15, &assets::matokuva16, &assets::matokuva17, &assets::matokuva18, &assets::matokuva19,
    &assets::matokuva20, &assets::matokuva21, &assets::matokuva22, &assets::matokuva23, &assets::matokuva24,
    &assets::matokuva25, &assets::matokuva26, &assets::matokuva27, &assets::matokuva28, &assets::matokuva29,
    &assets::matokuva30, &assets::matokuva31, &assets::matokuva32, &assets::matokuva33, &assets::matokuva34,
    &assets::matokuva35, &assets::matokuva36, &assets::matokuva37, &assets::matokuva38, &assets::matokuva39,
    &assets::matokuva40, &assets::matokuva41, &assets::matokuva42, &assets::matokuva43, &assets::matokuva44,
    &assets::matokuva45, &assets::matokuva46, &assets::matokuva47, &assets::matokuva48, &assets::matokuva49,
    &assets::matokuva50, &assets::matokuva51, &assets::matokuva52, &assets::matokuva53, &assets::matokuva54,
    &assets::matokuva55, &assets::matokuva56, &assets::matokuva57, &assets::matokuva58, &assets::matokuva59,
    &assets::matokuva60, &assets::matokuva61,
};

}  // namespace

// ---- Set-ups -----------------------------------------------------------------

// First page over a still background, faded in from black.
void mato_init() {
  matoframe = 0;
  mato_alpha = 1.0f;
  fadeInDarkNoise(0.0f);  // held still
}

void mato_play() { ++matoframe; }

void fadeMatoAlpha(float step) { mato_alpha = clampf(mato_alpha - step); }

// ---- Effect ------------------------------------------------------------------

// Noise, then the current page added over it at mato_alpha.
void matorender(std::int64_t frame, Frame& buffer) {
  makenoise(frame, buffer);
  if (matoframe > lastFrame) matoframe = lastFrame;
  const Picture page = loadEmbed(*matoframes[static_cast<std::size_t>(matoframe)]);
  const std::uint32_t w = truncToUint32(mato_alpha * 255.0f);
  for (int y = 0; y < gridHeight(page); ++y) {
    for (int x = 0; x < gridWidth(page); ++x) {
      std::uint32_t& word = buffer[y * 16 + x];
      word = addRGB_fade(word, opaqueWord(page, x, y), w);
    }
  }
}

void resetMatoState() {
  matoframe = 0;
  mato_alpha = 0;
}
