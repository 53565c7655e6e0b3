/*
 * Renders the worm scene into 16 x 16 frames and compares them with a noise background that has an
 * embedded page laid over it. mato_init resets the scene, mato_play turns the page and matorender
 * draws the result, while the flash and fade levels are globals shared with the postprocessing.
 * The background helper calls mato_init itself, so an expected frame has to be built before the
 * plays under test.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "pixel/postprocess.h"
#include "scenes/mato.h"
#include "scenes/noise.h"
#include "test_pictures.h"

namespace {

// The embedded worm page with this number.
Picture page(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "matokuva%02d.png", number);
  return embeddedPicture(name);
}

// The still background mato_init sets up.
Frame background() {
  mato_init();
  Frame buffer{};
  makenoise(0, buffer);
  return buffer;
}

// Opaque page pixels turn white, transparent ones keep the background.
Frame pageOverBackground(int number) {
  const Picture picture = page(number);
  Frame expected = background();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (picture.at(x, y).a != 0) expected[y * 16 + x] = 0xFFFFFFFF;
  return expected;
}

TEST(Worm, BackgroundIsStillDarkNoise) {
  const Frame still = background();
  EXPECT_EQ(still[0], 0xFF262626u);
  EXPECT_EQ(still[5], 0xFF1B1B1Bu);
  EXPECT_EQ(still[85], 0xFF151515u);

  mato_init();
  fadeMatoAlpha(1.0f);
  Frame buffer{};
  matorender(0, buffer);
  matorender(0, buffer);  // no drift: the same field on every frame
  EXPECT_EQ(buffer, still);
}

TEST(Worm, TheTimelineTurnsThePages) {
  // Seventy plays still show page 61, so the last page holds instead of wrapping round to page 0.
  struct Case {
    int plays;
    int page;
  } cases[] = {{0, 0}, {1, 1}, {30, 30}, {61, 61}, {70, 61}};
  for (const Case& c : cases) {
    const Frame expected = pageOverBackground(c.page);
    mato_init();
    for (int i = 0; i < c.plays; ++i) mato_play();
    Frame buffer{};
    matorender(123, buffer);
    EXPECT_EQ(buffer, expected) << c.plays << " plays";
  }
}

TEST(Worm, PageStrengthFollowsAlpha) {
  const Picture picture = page(20);
  const Frame still = background();
  mato_init();
  for (int i = 0; i < 20; ++i) mato_play();
  fadeMatoAlpha(0.5f);  // weight int(0.5 * 255) = 127
  Frame buffer{};
  matorender(0, buffer);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t added = picture.at(i % 16, i / 16).a != 0 ? 0x7E7E7E : 0;  // 255 * 127 / 256
    // One addition serves all three channels because none carries into the next: 0x26 + 0x7E is
    // 0xA4.
    EXPECT_EQ(buffer[i], still[i] + added) << "pixel " << i;
  }
}

TEST(Worm, SetUpFadesInFromBlackWithoutFlash) {
  flash_maxint = 0.2f;
  fadewhite_intensity = 0.5f;
  mato_init();
  EXPECT_EQ(flash_maxint, 0.0f);
  EXPECT_EQ(fadeblack_intensity, 1.0f);
  EXPECT_EQ(fadeblack_delta, -0.0125f);
  EXPECT_EQ(fadewhite_intensity, 0.5f);
  // The level is a global, so the 0.5 set above must not reach later tests.
  fadewhite_intensity = 0;
}

}  // namespace
