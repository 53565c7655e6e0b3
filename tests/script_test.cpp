// The real timeline from the first bar to the start of bar 24 on a scripted
// 60 Hz clock: which set-up runs at which key and what state carries over.
#include <gtest/gtest.h>

#include "timeline/display.h"
#include "pixel/postprocess.h"
#include "scenes/picture_words.h"
#include "test_frontend.h"
#include "test_pictures.h"

namespace {

constexpr std::uint32_t samplesPerFrame = 735;  // 44100 / 60
constexpr int lastFrame = 2660;                 // the second frame of bar 24

// Frame k is drawn with the clock at k * 735. Keys start strictly after their
// position is passed: the intro (651264) at frame 887, bar 16 at 1773, the
// intro's fade-out at 2410, the title at 2437 and the plasma at 2659.
constexpr int introStart = 887;
constexpr int bandStart = 1773;
constexpr int introFadeStart = 2410;
constexpr int titleStart = 2437;
constexpr int plasmaStart = 2659;

// Each colour channel of a word, by position.
std::uint32_t channel(std::uint32_t word, int shift) { return (word >> shift) & 0xFF; }

class Script : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The state a fresh process starts with.
    flash_intensity = flash_maxint = 0;
    fadewhite_intensity = fadewhite_delta = 0;
    fadeblack_intensity = fadeblack_delta = 0;
    actualFPS = 60;
    loopMode = false;
    setFrontEnd(frontEnd);
    startTimeline();
    for (int k = 0; k <= lastFrame; ++k) frontEnd.frameAt(static_cast<std::uint32_t>(k) * samplesPerFrame);
  }

  static const Frame& frame(int k) { return frontEnd.frames.at(static_cast<std::size_t>(k)); }

  static TestFrontEnd frontEnd;
};

TestFrontEnd Script::frontEnd;

TEST_F(Script, WormFadesInFromBlack) {
  for (std::uint32_t word : frame(0)) EXPECT_EQ(word, 0xFF000000u);
}

TEST_F(Script, WormPageFollowsTheMusic) {
  // Frame 100 (73500) lies in key 7: page 7 over the still noise, fade done.
  const Picture page = embeddedPicture("matokuva07.png");
  const struct {
    int index;
    std::uint32_t noise;
  } pixels[] = {{0, 0xFF262626}, {5, 0xFF1B1B1B}, {80, 0xFF1D1D1D}, {85, 0xFF151515}, {15, 0xFF4D4D4D}, {255, 0xFF303030}};
  for (const auto& p : pixels) {
    const bool worm = page.at(p.index % 16, p.index / 16).a != 0;
    EXPECT_EQ(frame(100)[p.index], worm ? 0xFFFFFFFFu : p.noise) << "pixel " << p.index;
  }
}

TEST_F(Script, IntroDriftsTheNoiseOnceTheWormHasGone) {
  // Intro frame 20: the field has moved 0.8 cells, the worm is gone, the
  // flares are ten columns away and the beat flash has died out.
  const int k = introStart + 20;
  const std::uint32_t column0[][2] = {{0, 0xFF1D1D1D}, {5, 0xFF161616}, {10, 0xFF3C3C3C}, {15, 0xFF333333}};
  for (const auto& row : column0) EXPECT_EQ(frame(k)[row[0] * 16], row[1]) << "row " << row[0];
}

TEST_F(Script, BandStartsAtBarSixteen) {
  // No set-up at bar 16: the band starts at strength 0, where row 12 copies row 13.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(frame(bandStart)[12 * 16 + c], frame(bandStart)[13 * 16 + c]) << c;

  // 37 calls later, between beat flashes: full strength.
  const Frame& band = frame(bandStart + 37);
  for (int c = 0; c < 16; ++c) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t below = channel(band[13 * 16 + c], shift);
      EXPECT_EQ(channel(band[12 * 16 + c], shift), (255 + below) / 2) << "column " << c;  // half way to white
      EXPECT_GE(channel(band[2 * 16 + c], shift), 127u) << "column " << c;
      for (int r = 3; r <= 11; ++r) EXPECT_LE(channel(band[r * 16 + c], shift), 51u) << "row " << r;
    }
  }
}

TEST_F(Script, IntroEndsInBlack) {
  for (int k = introFadeStart + 17; k < titleStart; ++k)
    for (std::uint32_t word : frame(k)) EXPECT_EQ(word, 0xFF000000u) << "frame " << k;
}

TEST_F(Script, TitleStartsFromItsFirstColumnUnfaded) {
  const Picture title = embeddedPicture("title.png");
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t want = opaqueWord(title, i % 16, i / 16);
    EXPECT_EQ(frame(titleStart)[i], want) << "pixel " << i;
    // 0.66 columns per frame: still column 0 on the second frame, column 1 on the third.
    EXPECT_EQ(frame(titleStart + 1)[i], want) << "pixel " << i;
    if (i % 16 < 15) {
      EXPECT_EQ(frame(titleStart + 2)[i], frame(titleStart)[i + 1]) << "pixel " << i;
    }
  }
}

TEST_F(Script, PlasmaClearsFromWhite) {
  for (std::uint32_t word : frame(plasmaStart)) EXPECT_EQ(word, 0xFFFFFFFFu);
  // Second frame: plasma frame 579, the beat flash at 44, white at 0.94.
  EXPECT_EQ(frame(plasmaStart + 1)[0], 0xFFFDFBFEu);
  EXPECT_EQ(frame(plasmaStart + 1)[15], 0xFFF6FDF7u);
  EXPECT_EQ(frame(plasmaStart + 1)[255], 0xFFFBF9F8u);
}

}  // namespace
