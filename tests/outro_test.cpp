#include <gtest/gtest.h>

#include <vector>

#include "pixel/postprocess.h"
#include "scenes/noise.h"
#include "scenes/outro.h"
#include "scenes/picture_words.h"
#include "synthetic_picture.h"

namespace {

// A black 16 x 16 logo with white at (0, 0), grey 103 at (5, 0), grey 200 at
// (10, 0) and grey 51 at (15, 15).
Picture logo() {
  auto grey = [](int x, int y) -> std::uint8_t {
    if (y == 0 && x == 0) return 255;
    if (y == 0 && x == 5) return 103;
    if (y == 0 && x == 10) return 200;
    if (y == 15 && x == 15) return 51;
    return 0;
  };
  return syntheticPicture(16, 16, [&grey](int x, int y) { return Rgba{grey(x, y), grey(x, y), grey(x, y), 255}; }, 2);
}

// The noise screen's field held still, so every frame has the same background.
Frame stillNoise() {
  hz_noise();
  setNoiseDrift(0.0f, 0.0f, 0.0f);
  Frame buffer{};
  makenoise(0, buffer);
  return buffer;
}

// The frame drawn after the given number of calls since the logo was shown.
Frame logoAfter(int calls) {
  stillNoise();
  showEndLogo(logo());
  Frame buffer{};
  for (int i = 0; i <= calls; ++i) end_logo_overlay(0, buffer);
  return buffer;
}

struct PixelCase {
  int index;
  std::uint32_t want;
};

TEST(EndLogos, FirstFrameIsTheNoiseAlone) {
  EXPECT_EQ(logoAfter(0), stillNoise());
}

TEST(EndLogos, FadesInToFullWeight) {
  // Frame 81 is drawn at 0.9999993 (weight 254), frame 82 at 1 (weight 255).
  const PixelCase nearly[] = {{0, 0xFFFFFFFF}, {5, 0xFF808080}, {10, 0xFFF7F7F7}, {255, 0xFF616161}, {51, 0xFF1B1B1B}};
  const PixelCase full[] = {
      {0, 0xFFFFFFFF},    // white adds 253 to 0x26: saturated
      {5, 0xFF808080},    // grey 103 adds 101 to 0x1B
      {10, 0xFFF8F8F8},   // grey 200 adds 198 to 0x32
      {255, 0xFF616161},  // grey 51 adds 49 to 0x30
      {51, 0xFF1B1B1B},   // black adds nothing
  };
  const Frame at254 = logoAfter(80);
  for (const PixelCase& c : nearly) EXPECT_EQ(at254[c.index], c.want) << "pixel " << c.index;
  const Frame at255 = logoAfter(81);
  for (const PixelCase& c : full) EXPECT_EQ(at255[c.index], c.want) << "pixel " << c.index;
  EXPECT_EQ(logoAfter(200), at255);
}

TEST(EndLogos, FadeOutAndReplacement) {
  logoAfter(100);
  end_logo_fade();
  Frame buffer{};
  for (int i = 0; i < 81; ++i) end_logo_overlay(0, buffer);
  end_logo_overlay(0, buffer);
  EXPECT_EQ(buffer, stillNoise());  // faded out and held at 0
  end_logo_fade();
  end_logo_overlay(0, buffer);
  EXPECT_EQ(buffer, stillNoise());

  logoAfter(100);
  showEndLogo(logo());  // the next logo restarts from weight 0 at once
  end_logo_overlay(0, buffer);
  EXPECT_EQ(buffer, stillNoise());
}

TEST(EndLogos, LogosComeFromTheirPictures) {
  const struct {
    void (*setUp)();
    const assets::Embedded& file;
  } cases[] = {{end_logo1, assets::endlogo_a_png}, {end_logo2, assets::endlogo_b_png}};
  for (const auto& c : cases) {
    const Picture art = loadEmbed(c.file);
    const Frame still = stillNoise();
    c.setUp();
    Frame buffer{};
    for (int i = 0; i < 82; ++i) end_logo_overlay(0, buffer);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(buffer[i], blendARGB_fade(still[i], opaqueWord(art, i % 16, i / 16), 255)) << c.file.file << " pixel " << i;
    }
  }
}

TEST(EndLogos, FinalFadeToBlack) {
  fadeblack_intensity = 0.4f;
  outro_fadeout();
  EXPECT_EQ(fadeblack_intensity, 0.0f);
  EXPECT_EQ(fadeblack_delta, 0.0075f);
  fadeblack_delta = 0;
}

}  // namespace
