/*
 * Checks the embedded asset catalogue and the picture code that reads it. A table of expected
 * sizes and colour types, keyed by file name, is compared with what each catalogue entry decodes
 * to. Small pictures built by hand from RGBA bytes then pin down how pixels are read and mirrored.
 * The remaining tests hand the decoder broken or oversized input and compare its error text,
 * ending with a load that must stop the process.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/assets.h"

namespace {

struct Expected {
  int width, height, colorType;
};

// Every picture's binding size and PNG colour type (2 = RGB, 6 = RGBA).
std::map<std::string, Expected> expectedPictures() {
  // The keys carry the .png extension because they are looked up by each entry's own file name.
  std::map<std::string, Expected> want;
  for (int i = 0; i <= 61; ++i) want[(i < 10 ? "matokuva0" : "matokuva") + std::to_string(i) + ".png"] = {16, 16, 6};
  for (int i = 1; i <= 4; ++i) want["n_name" + std::to_string(i) + ".png"] = {64, 16, 2};
  want["title.png"] = {160, 16, 2};
  want["alpakka.png"] = {16, 16, 6};
  want["greets.png"] = {1024, 16, 2};
  want["haze.png"] = {16, 8, 2};
  want["paletti.png"] = {255, 1, 2};
  for (const char* name : {"tunneltexture", "tunnel2texture", "planes1texture", "planes2texture", "spheretexture1"})
    want[std::string(name) + ".png"] = {256, 256, 6};
  want["spheretexture2.png"] = {256, 256, 2};
  want["wobble1texture.png"] = {256, 256, 2};
  want["endlogo_a.png"] = {16, 16, 2};
  want["endlogo_b.png"] = {16, 16, 2};
  return want;
}

TEST(Catalogue, HoldsEveryPictureWithItsSizeAndColourType) {
  const auto want = expectedPictures();
  const auto& all = assets::catalogue();
  // The 80 pictures and the soundtrack, which must come first.
  ASSERT_EQ(all.size(), 81u);
  EXPECT_EQ(all[0], &assets::mp3);
  EXPECT_GT(assets::mp3.size(), 0u);
  std::size_t pictures = 0;
  for (const assets::Embedded* file : all) {
    if (file == &assets::mp3) continue;
    ++pictures;
    const auto it = want.find(file->file);
    // Stops the test on an unknown name, because the iterator is dereferenced below.
    ASSERT_NE(it, want.end()) << file->file;
    std::string error;
    const auto picture = decodePng(file->data(), file->size(), &error);
    ASSERT_TRUE(picture) << file->file << ": " << error;
    EXPECT_EQ(picture->width(), it->second.width) << file->file;
    EXPECT_EQ(picture->height(), it->second.height) << file->file;
    EXPECT_EQ(picture->colorType(), it->second.colorType) << file->file;
  }
  EXPECT_EQ(pictures, want.size());
}

TEST(PictureReading, PremultipliesSixteenBitChannels) {
  // 2 x 1: an opaque pixel and a transparent one that stores a colour.
  const Picture picture(2, 1, 6, {200, 10, 255, 255, 90, 80, 70, 0});
  const Pixel16 opaque = picture.at(0, 0);
  // An 8-bit value is widened by 257, so 200 becomes 51400, which has 200 in both its high and low
  // byte.
  EXPECT_EQ(opaque.r, 51400u);
  EXPECT_EQ(opaque.r >> 8, 200u);
  EXPECT_EQ(opaque.r & 0xFF, 200u);
  EXPECT_EQ(opaque.g, 2570u);
  EXPECT_EQ(opaque.b, 65535u);
  EXPECT_EQ(opaque.a, 65535u);
  const Pixel16 transparent = picture.at(1, 0);
  // Alpha 0 wipes out the stored colour 90, 80, 70.
  EXPECT_EQ(transparent.r + transparent.g + transparent.b + transparent.a, 0u);
  const Picture half(1, 1, 6, {255, 100, 0, 128});
  EXPECT_EQ(half.at(0, 0).r, 255u * 257 * 128 / 255);
  // Multiplies before dividing and drops the remainder: 100 * 257 * 128 / 255 gives 12900.
  EXPECT_EQ(half.at(0, 0).g, 100u * 257 * 128 / 255);
  EXPECT_EQ(half.at(0, 0).a, 128u * 257);
}

TEST(PictureReading, OutsideTheBoundsIsZero) {
  // Four bytes per pixel, 16 in all, even though colour type 2 means the file was RGB.
  const Picture picture(2, 2, 2, std::vector<std::uint8_t>(16, 255));
  // Covers the first index past each edge, where valid ones are 0 and 1, and a point far outside.
  for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {-1, 0}, {0, -1}, {100, 100}}) {
    const Pixel16 p = picture.at(x, y);
    EXPECT_EQ(p.r + p.g + p.b + p.a, 0u) << x << "," << y;
  }
  // Shows that the picture itself is not blank, so the zeros above come from the bounds.
  EXPECT_EQ(picture.at(1, 1).a, 65535u);
}

TEST(PictureReading, MirrorSwapsColumns) {
  const Picture picture(2, 1, 6, {1, 2, 3, 255, 4, 5, 6, 255});
  const Picture mirror = picture.mirrored();
  // With alpha 255 the high byte is the original 8-bit value: 4 * 257 = 1028, and 1028 >> 8 = 4.
  EXPECT_EQ(mirror.at(0, 0).r >> 8, 4u);
  EXPECT_EQ(mirror.at(1, 0).r >> 8, 1u);
  EXPECT_EQ(mirror.colorType(), 6);
}

TEST(PngDecoding, GarbageGivesTheDecodersError) {
  const std::uint8_t garbage[] = "this is not a picture at all";
  std::string error;
  EXPECT_FALSE(decodePng(garbage, sizeof garbage, &error));
  EXPECT_FALSE(error.empty());
}

// Highest byte first, as PNG stores its integers: 4096 becomes 0, 0, 16, 0.
void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG that is nothing but a header claiming an 8-bit RGB picture of the given
// size; crc is the IHDR chunk's CRC for that size.
std::vector<std::uint8_t> headerOnlyPng(std::uint32_t width, std::uint32_t height, std::uint32_t crc) {
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  appendBigEndian(png, width);
  appendBigEndian(png, height);
  // Bit depth 8, colour type 2, then zero for compression, filter and interlace. With the two
  // sizes these make up the 13 bytes announced above.
  png.insert(png.end(), {8, 2, 0, 0, 0});
  appendBigEndian(png, crc);
  png.insert(png.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  return png;
}

// A 45-byte file must not make the decoder reserve the pixels its header
// claims: sizes far beyond any picture the demo needs are refused up front.
TEST(PngDecoding, RefusesHugeHeadersBeforeAllocating) {
  struct Case {
    std::uint32_t width, height, crc;
    int error;
  };
  // Each case oversizes one dimension and keeps the other at 16, so the error shows which limit
  // was hit. Changing a size needs a new CRC, or the header could be refused for its checksum
  // instead.
  const Case cases[] = {{4096, 16, 0x19C92D15, SPNG_EUSER_WIDTH}, {16, 4096, 0xF499F663, SPNG_EUSER_HEIGHT}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> png = headerOnlyPng(c.width, c.height, c.crc);
    std::string error;
    EXPECT_FALSE(decodePng(png.data(), png.size(), &error));
    EXPECT_EQ(error, spng_strerror(c.error)) << c.width << "x" << c.height;
  }
}

TEST(PngDecodingDeathTest, LoadEmbedStopsOnABrokenPicture) {
  static const std::uint8_t garbage[] = "\x89PNG\r\n\x1a\nbroken";
  const assets::Embedded broken{garbage, garbage + sizeof garbage, "broken.png"};
  std::string error;
  // Decoding here first obtains the error text that the exit below is matched against.
  ASSERT_FALSE(decodePng(broken.data(), broken.size(), &error));
  // The load runs in a child process, which must exit with code 1 and print the decoder's error to
  // stderr. The text is used as a regular expression.
  EXPECT_EXIT(loadEmbed(broken), ::testing::ExitedWithCode(1), error);
}

}  // namespace
