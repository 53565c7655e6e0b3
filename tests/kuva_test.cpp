#include <gtest/gtest.h>

#include <vector>

#include "catalogue/assets.h"
#include "pixel/postprocess.h"
#include "scenes/kuva.h"
#include "scenes/picture_words.h"
#include "scenes/texturemap.h"
#include "synthetic_picture.h"

namespace {

constexpr std::uint32_t sentinel = 0x12345678;

// An opaque RGB strip whose pixels say where they are: red = column & 0xFF,
// green = column >> 8 | row << 4, blue 77.
Picture strip(int width) {
  return syntheticPicture(
      width, 16, [](int x, int y) { return Rgba{std::uint8_t(x & 0xFF), std::uint8_t(x >> 8 | y << 4), 77, 255}; },
      2);
}

std::uint32_t stripWord(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(x & 0xFF) << 16 | static_cast<std::uint32_t>(x >> 8 | y << 4) << 8 | 77u;
}

// The scroller's frame after the given number of calls, over the sentinel.
Frame scrolledAfter(int calls) {
  startScroller(strip(160));
  Frame buffer;
  for (int i = 0; i < calls; ++i) skrollikuva(0, buffer);
  buffer.fill(sentinel);
  skrollikuva(0, buffer);
  return buffer;
}

TEST(Scroller, FreshOffsetWritesEveryWord) {
  const Frame buffer = scrolledAfter(0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(buffer[i], stripWord(i % 16, i / 16)) << "pixel " << i;
}

TEST(Scroller, MovesTwoThirdsOfAColumnPerCall) {
  const Frame buffer = scrolledAfter(3);  // offset 1.98
  EXPECT_EQ(buffer[0], stripWord(1, 0));
  const Frame next = scrolledAfter(4);  // offset 2.64
  EXPECT_EQ(next[0], stripWord(2, 0));
}

TEST(Scroller, WritesBlackJustPastThePictureAndNothingBeyond) {
  const Frame buffer = scrolledAfter(228);  // offset 150.48
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      std::uint32_t want = sentinel;
      if (c < 10) want = stripWord(150 + c, r);
      if (c == 10) want = 0xFF000000;
      EXPECT_EQ(buffer[r * 16 + c], want) << "column " << c << ", row " << r;
    }
  }
}

TEST(Title, SetUpShowsTheTitleFromItsStart) {
  fadewhite_intensity = 0.5f;
  fadeblack_intensity = 0.5f;
  flash_maxint = 0.2f;
  title_logo();
  EXPECT_EQ(flash_maxint, 0.0f);
  EXPECT_EQ(fadewhite_intensity, 0.0f);
  EXPECT_EQ(fadeblack_intensity, 0.0f);
  EXPECT_EQ(fadewhite_delta, 0.0f);
  EXPECT_EQ(fadeblack_delta, 0.0f);

  const Picture title = loadEmbed(assets::title_png);
  Frame buffer{};
  skrollikuva(0, buffer);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(buffer[i], opaqueWord(title, i % 16, i / 16)) << "pixel " << i;

  title_logo_fadewhite();
  EXPECT_EQ(fadewhite_delta, 0.012f);
  fadewhite_delta = 0;
}

// An opaque alpaca whose row y has colour (205, 189, 145 - 4y).
Picture rowsPicture() {
  return syntheticPicture(16, 16, [](int, int y) { return Rgba{205, 189, std::uint8_t(145 - 4 * y), 255}; });
}

// What an opaque row y leaves in the buffer, whatever was under it.
std::uint32_t blendedRow(int y) { return 0xFF000000u | 204u << 16 | 188u << 8 | ((145u - 4 * y) * 255 / 256); }

// The picture row shown on screen row r, or -1 when the row is not the alpaca.
int shownRow(const Frame& buffer, int r) {
  for (int y = 0; y < 16; ++y) {
    bool all = true;
    for (int c = 0; c < 16; ++c) all = all && buffer[r * 16 + c] == blendedRow(y);
    if (all) return y;
  }
  return -1;
}

// One alpaca frame on a fresh buffer, so nothing of an earlier frame shows.
Frame renderOnce() {
  Frame buffer;
  buffer.fill(sentinel);
  alpakka_render(0, buffer);
  return buffer;
}

// The frame drawn after the given number of calls since the slide began.
Frame alpakkaAfter(int calls) {
  sphere();
  startAlpakka(rowsPicture());
  for (int i = 0; i < calls; ++i) renderOnce();
  return renderOnce();
}

TEST(Alpaca, OpaquePixelReplacesTheSphere) {
  EXPECT_EQ(blendedRow(0), 0xFFCCBC90u);  // (205, 189, 145) leaves (204, 188, 144)
  const Frame buffer = alpakkaAfter(17);
  EXPECT_EQ(buffer[0], 0xFFCCBC90u);
}

// Screen row r shows picture row r + shift where that row exists, and the
// sphere elsewhere.
void expectShift(const Frame& buffer, int shift, const char* what, int calls) {
  for (int r = 0; r < 16; ++r) {
    const int sy = r + shift;
    EXPECT_EQ(shownRow(buffer, r), sy >= 0 ? sy : -1) << what << calls << " calls, row " << r;
  }
}

struct SlideCase {
  int calls;
  int shift;  // int(alpakka_yofs)
};

TEST(Alpaca, SlidesDownEasedAndTruncated) {
  const SlideCase cases[] = {
      {0, -16},  // above the grid: nothing drawn
      {1, -15},  // -15.86: the bottom row shows the top picture row
      {7, -9},   // -9.99
      {8, -8},
      {14, 0},   // -0.99 truncates toward zero
      {17, 0},
      {30, 0},   // held at 1
  };
  for (const SlideCase& c : cases) expectShift(alpakkaAfter(c.calls), c.shift, "in, ", c.calls);
}

TEST(Alpaca, DropSlidesItBackUp) {
  const SlideCase cases[] = {{0, 0}, {2, 0}, {3, -1}, {14, -15}, {17, -16}, {20, -16}};
  for (const SlideCase& c : cases) {
    alpakkaAfter(16);
    alpakka_drop();
    for (int i = 0; i < c.calls; ++i) renderOnce();
    expectShift(renderOnce(), c.shift, "out, ", c.calls);
  }
}

TEST(Alpaca, TurnsRoundWhereItStands) {
  const Picture art = loadEmbed(assets::alpakka_png);
  sphere();
  wtf_alpakka();
  for (int i = 0; i < 17; ++i) renderOnce();
  wtf_alpakka2();
  const Frame buffer = renderOnce();
  // Fully in view and mirrored: opaque art pixel (x, y) shows at (15 - x, y).
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (art.at(x, y).a == 0xFFFF) {
        EXPECT_EQ(buffer[y * 16 + 15 - x], alphaBlendSrc(0, argbWord(art, x, y))) << x << ", " << y;
      }
    }
  }
}

}  // namespace
