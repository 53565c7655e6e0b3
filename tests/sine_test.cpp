#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel/postprocess.h"
#include "scenes/kuva.h"
#include "scenes/sine.h"
#include "synthetic_picture.h"

namespace {

constexpr std::uint32_t layerColours[4] = {0xFF342E44, 0xFF3E3754, 0xFF494065, 0xFF534976};
constexpr float restHeights[4] = {1.0f, 4.5f, 8.0f, 11.5f};

// A black 1024 x 16 greetings strip, optionally with a white column at x = 10
// and one grey (90) pixel at (3, 5).
Picture greetingsStrip(bool lettering) {
  auto grey = [lettering](int x, int y) -> std::uint8_t {
    if (lettering && x == 10) return 255;
    if (lettering && x == 3 && y == 5) return 90;
    return 0;
  };
  return syntheticPicture(1024, 16, [&grey](int x, int y) { return Rgba{grey(x, y), grey(x, y), grey(x, y), 255}; }, 2);
}

// Starts the scene and runs the given number of frames.
Frame sceneAfter(int frames, bool lettering) {
  greets();
  startScroller(greetingsStrip(lettering));
  Frame buffer{};
  for (int i = 0; i < frames; ++i) fill_sine_layers(0, buffer);
  return buffer;
}

// Column c from top to bottom: the layer each pixel shows, '.' for none.
std::string layersInColumn(const Frame& buffer, int c) {
  std::string column;
  for (int r = 0; r < 16; ++r) {
    char shown = buffer[r * 16 + c] == 0 ? '.' : '?';
    for (int k = 0; k < 4; ++k)
      if (buffer[r * 16 + c] == layerColours[k]) shown = static_cast<char>('0' + k);
    column += shown;
  }
  return column;
}

TEST(SineLayers, FirstFrameShowsOnlyTheGreetingsOnTransparentBlack) {
  const Frame buffer = sceneAfter(1, true);
  const float startHeights[4] = {17.0f, 20.5f, 24.0f, 27.5f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sineWaves()[k].actual_y, startHeights[k]) << "layer " << k;
  for (int i = 0; i < 256; ++i) {
    std::uint32_t want = 0;
    if (i % 16 == 10) want = 0x00FEFEFE;  // white adds 255 * 255 / 256
    if (i == 5 * 16 + 3) want = 0x00595959;
    EXPECT_EQ(buffer[i], want) << "pixel " << i;
  }
}

TEST(SineLayers, RiseOneAfterAnotherToTheirRestHeights) {
  // Layer k starts rising once sineIntro passes 0.3 k and settles 1.0 later;
  // at 0.12 per frame that is on frame 10, 12, 15 and 17.
  const int settlesOnFrame[4] = {10, 12, 15, 17};
  greets();
  Frame buffer{};
  for (int frame = 1; frame <= 20; ++frame) {
    fill_sine_layers(0, buffer);
    for (int k = 0; k < 4; ++k) {
      const float y = sineWaves()[k].actual_y;
      if (frame >= settlesOnFrame[k])
        EXPECT_EQ(y, restHeights[k]) << "frame " << frame << ", layer " << k;
      else
        EXPECT_GT(y, restHeights[k]) << "frame " << frame << ", layer " << k;
    }
  }
}

TEST(SineLayers, RestingLayersDrawnBackToFront) {
  struct Case {
    float phase;
    int column;
    const char* rows;  // top to bottom
  } cases[] = {
      {5.59999895f, 0, "....000011122233"},  {5.59999895f, 5, "...0011122233333"},
      {5.59999895f, 10, ".000111112222233"}, {5.59999895f, 15, ".000001111122333"},
      {6.64999866f, 0, "....000111222233"},  {6.64999866f, 5, "..00011122233333"},
      {6.64999866f, 15, ".000000111123333"},
  };
  for (const Case& c : cases) {
    Frame buffer{};
    for (int k = 0; k < 4; ++k) {
      const float f = static_cast<float>(k);
      const Sinewave wave{2.0f - 0.2f * f, 0.1f * f + 0.2f, restHeights[k], restHeights[k], 0.35f, c.phase};
      draw_sinewave(wave, layerColours[k], buffer);
    }
    EXPECT_EQ(layersInColumn(buffer, c.column), c.rows) << "phase " << c.phase << ", column " << c.column;
  }
}

TEST(SineLayers, EachFrameDrawsWithThePhaseBeforeItRolls) {
  sceneAfter(20, false);
  const std::array<Sinewave, 4> before = sineWaves();
  Frame buffer{};
  fill_sine_layers(0, buffer);
  Frame expected{};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(sineWaves()[k].phase, before[k].phase + 0.35f);
    draw_sinewave(before[k], layerColours[k], expected);
  }
  EXPECT_EQ(buffer, expected);
}

TEST(SineLayers, SurfaceItselfIsNotFilled) {
  // Flat wave: surface at actual_y + 0.5 * scale_y = row 5.
  const Sinewave flat{2.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f};
  EXPECT_FALSE(wavetest(flat, 0, 5));
  EXPECT_TRUE(wavetest(flat, 0, 6));
  Frame buffer{};
  draw_sinewave(flat, 0xFF123456, buffer);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(buffer[i], i >= 6 * 16 ? 0xFF123456u : 0u) << "pixel " << i;
}

TEST(SineLayers, LetteringOverALayerSaturates) {
  const Frame buffer = sceneAfter(17, true);  // offset 10.56: picture column 10 in screen column 0
  // At rest no layer reaches row 0, and rows 5 to 15 lie below layer 0's
  // highest possible surface (row 4), whatever the roll.
  EXPECT_EQ(buffer[0], 0x00FEFEFEu);
  for (int r = 5; r < 16; ++r) EXPECT_EQ(buffer[r * 16], 0xFFFFFFFFu) << "row " << r;
}

TEST(SineLayers, SetUpsSteerThePostProcessing) {
  flash_maxint = 0.2f;
  fadewhite_intensity = 0.5f;
  fadeblack_intensity = 0.5f;
  greets();
  EXPECT_EQ(flash_maxint, 0.2f);  // the flash of the scenes before goes on
  EXPECT_EQ(fadewhite_intensity, 0.0f);
  EXPECT_EQ(fadeblack_intensity, 0.0f);

  flash_intensity = 0.1f;
  sinewave_nokick();
  EXPECT_EQ(flash_maxint, 0.0f);
  EXPECT_EQ(flash_intensity, 0.0f);

  fadewhite_intensity = 0.95f;
  sinewave_snarehit();
  EXPECT_EQ(fadewhite_intensity, 0.95f + 0.1f);  // not clamped here
  EXPECT_EQ(fadewhite_delta, -0.01f);

  sinewave_fadewhite();
  EXPECT_EQ(fadewhite_delta, 0.2f);
  fadewhite_intensity = fadewhite_delta = 0;
}

}  // namespace
