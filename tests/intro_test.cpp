#include <gtest/gtest.h>

#include <vector>

#include "pixel/postprocess.h"
#include "scenes/intro.h"
#include "scenes/mato.h"
#include "scenes/noise.h"
#include "test_pictures.h"
#include "synthetic_picture.h"

namespace {

// Every pixel a different opaque colour.
Frame patterned() {
  Frame buffer;
  for (std::uint32_t i = 0; i < 256; ++i) buffer[i] = 0xFF000000 | i << 16 | (255 - i) << 8 | (i * 7 & 0xFF);
  return buffer;
}

// A 64 x 16 card whose every pixel says where it is: red = column * 4,
// green = row * 16, blue 200.
Picture card() {
  return syntheticPicture(
      64, 16, [](int x, int y) { return Rgba{std::uint8_t(x * 4), std::uint8_t(y * 16), 200, 255}; }, 2);
}

std::uint32_t cardWord(int x, int y) { return 0xFF000000u | (x * 4u) << 16 | (y * 16u) << 8 | 200u; }

constexpr std::uint32_t dark = 0xFF101010;

// The card after the given number of intro_name calls, drawn over dark grey.
Frame nameAfter(int calls) {
  showName(card());
  Frame buffer;
  for (int i = 0; i < calls; ++i) intro_name(buffer);
  buffer.fill(dark);
  intro_name(buffer);
  return buffer;
}

TEST(IntroBand, AtZeroOnlyRowTwelveChanges) {
  intro();
  const Frame before = patterned();
  Frame buffer = before;
  intro_tausta(buffer);
  for (int i = 0; i < 256; ++i) {
    const int row = i / 16;
    const std::uint32_t want = row == 12 ? before[i + 16] : before[i];  // row 12 copies row 13
    EXPECT_EQ(buffer[i], want) << "pixel " << i;
  }
}

TEST(IntroBand, FullStrengthAfterThirtyFourCalls) {
  intro();
  Frame buffer{};
  for (int i = 0; i < 34; ++i) intro_tausta(buffer);
  buffer.fill(0xFF808080);
  intro_tausta(buffer);
  for (int i = 0; i < 256; ++i) {
    const int row = i / 16;
    std::uint32_t want = 0xFF808080;
    if (row == 2 || row == 12) want = 0xFFBFBFBF;  // half way to white
    if (row >= 3 && row <= 11) want = 0xFF191919;  // a fifth of the brightness
    EXPECT_EQ(buffer[i], want) << "pixel " << i;
  }
}

TEST(IntroName, SlidesThroughTheGridAndFades) {
  struct Case {
    int calls;        // 0.6 columns per call
    int firstColumn;  // card column in screen column 0
    std::uint32_t weight;
  } cases[] = {
      {0, 0, 0},      // sin(0): the card starts invisible
      {1, 0, 7},
      {54, 32, 254},  // brightest half way
      {84, 50, 157},
  };
  for (const Case& c : cases) {
    const Frame buffer = nameAfter(c.calls);
    for (int r = 0; r < 16; ++r) {
      for (int col = 0; col < 16; ++col) {
        const int sx = c.firstColumn + col;
        const std::uint32_t want = sx < 64 ? blendARGB_fade(dark, cardWord(sx, r), c.weight) : dark;
        EXPECT_EQ(buffer[r * 16 + col], want) << c.calls << " calls, column " << col << ", row " << r;
      }
    }
  }
}

TEST(IntroName, PastTheEndLeavesTheBufferAlone) {
  const Frame almost = nameAfter(106);  // offset 63.6, weight 5
  EXPECT_EQ(almost[0], blendARGB_fade(dark, cardWord(63, 0), 5));
  Frame gone = nameAfter(107);  // offset 64.2: the sine is negative
  Frame untouched;
  untouched.fill(dark);
  EXPECT_EQ(gone, untouched);
}

TEST(IntroName, NothingBeforeACardIsLoaded) {
  showName(Picture());
  Frame buffer = patterned();
  intro_name(buffer);
  EXPECT_EQ(buffer, patterned());
}

TEST(IntroFlares, TrainStartsAsAWaveRightOfTheGrid) {
  intro();
  const std::array<Flare, 64>& fl = flareTrain();
  struct Case {
    int i;
    float x, y;
  } cases[] = {{0, 0.0f, 14.0f}, {1, -6.0f, 13.2654953f}, {6, -36.0f, 2.06004524f}, {63, -378.0f, 13.9788074f}};
  for (const Case& c : cases) {
    EXPECT_EQ(fl[c.i].x, c.x) << c.i;
    EXPECT_EQ(fl[c.i].y, c.y) << c.i;
    EXPECT_EQ(fl[c.i].color, 0xFFFFFFu);
  }
}

TEST(IntroFlares, FlaresMoveAndFlicker) {
  intro();
  Frame buffer{};
  intro_flares_only(0, buffer);
  intro_flares_only(0, buffer);
  for (const Flare& f : flareTrain()) {
    EXPECT_EQ(f.scale, 0.3f);
    EXPECT_GE(f.brightness, 0.8f);
    EXPECT_LE(f.brightness, 1.0f);
  }
  EXPECT_EQ(flareTrain()[0].x, 0.6f);
  EXPECT_EQ(flareTrain()[2].x, -11.4f);
}

TEST(IntroFlares, WormIsDrawnFullThenGoneAfterSeventeenCalls) {
  const Picture page = embeddedPicture("matokuva61.png");
  mato_init();
  for (int i = 0; i < 61; ++i) mato_play();
  Frame still{};
  makenoise(0, still);
  intro();

  // Columns 0 to 10 are out of the flares' reach on the first frame.
  Frame buffer{};
  intro_flares_only(0, buffer);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c <= 10; ++c) {
      const std::uint32_t want = page.at(c, r).a != 0 ? 0xFFFFFFFF : still[r * 16 + c];
      EXPECT_EQ(buffer[r * 16 + c], want) << "column " << c << ", row " << r;
    }

  for (int i = 1; i < 17; ++i) intro_flares_only(0, buffer);
  // The eighteenth frame: the field has drifted 0.68 cells, the worm is gone
  // and the flares are still seven columns away from these.
  intro_flares_only(0, buffer);
  const struct {
    int column, row;
    std::uint32_t want;
  } noise[] = {{0, 0, 0xFF1F1F1F}, {0, 5, 0xFF171717}, {0, 10, 0xFF383838}, {0, 15, 0xFF333333},
               {3, 0, 0xFF222222}, {3, 5, 0xFF232323}, {3, 10, 0xFF444444}, {3, 15, 0xFF303030}};
  for (const auto& p : noise) EXPECT_EQ(buffer[p.row * 16 + p.column], p.want) << "column " << p.column << ", row " << p.row;
}

TEST(IntroFlares, SetUpsSteerThePostProcessing) {
  fadeblack_intensity = 1.0f;
  fadeblack_delta = -0.0125f;
  intro();
  EXPECT_EQ(flash_maxint, 0.2f);
  EXPECT_EQ(fadeblack_intensity, 0.0f);
  EXPECT_EQ(fadeblack_delta, 0.0f);
  intro_fadeout();
  EXPECT_EQ(fadeblack_intensity, 0.0f);
  EXPECT_EQ(fadeblack_delta, 0.06f);
  fadeblack_delta = 0;
  flash_maxint = 0;
}

}  // namespace
