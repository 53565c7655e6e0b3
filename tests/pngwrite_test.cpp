// PNG files of pictures: what the encoder writes decodes to the samples given,
// with either colour and effort, and failures say why.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/assets.h"
#include "pngwrite/png.h"
#include "scratch_dir.h"

namespace {

// 5 x 3 pixels, every sample different, so that a swapped channel, a lost
// row or a row filter undone wrongly shows.
std::vector<std::uint8_t> distinctSamples(int channels) {
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(5 * 3 * channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(17 + 4 * i);
  return samples;
}

// RGB samples widened to RGBA as the decoder gives them: alpha 255.
std::vector<std::uint8_t> opaque(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  return rgba;
}

TEST(PngWrite, DecodesToTheSamplesGivenWithEitherColourAndEffort) {
  struct Case {
    PngColour colour;
    PngEffort effort;
  };
  for (const Case& c : {Case{PngColour::Rgb, PngEffort::Smallest}, Case{PngColour::Rgba, PngEffort::Smallest},
                        Case{PngColour::Rgb, PngEffort::FlatSquares}, Case{PngColour::Rgba, PngEffort::FlatSquares}}) {
    const bool alpha = c.colour == PngColour::Rgba;
    const std::string what =
        std::string(alpha ? "RGBA" : "RGB") + (c.effort == PngEffort::Smallest ? ", smallest" : ", flat squares");
    const std::vector<std::uint8_t> samples = distinctSamples(alpha ? 4 : 3);
    const std::vector<std::uint8_t> png = encodePng(samples, 5, 3, c.colour, c.effort);
    EXPECT_EQ(encodePng(samples, 5, 3, c.colour, c.effort), png) << what << ": the same bytes every time";
    std::string error;
    const auto picture = decodePng(png.data(), png.size(), &error);
    ASSERT_TRUE(picture) << what << ": " << error;
    EXPECT_EQ(picture->width(), 5) << what;
    EXPECT_EQ(picture->height(), 3) << what;
    EXPECT_EQ(picture->colorType(), alpha ? 6 : 2) << what;
    EXPECT_EQ(picture->rgba(), alpha ? samples : opaque(samples)) << what;
  }
}

TEST(PngWrite, FailuresSayWhy) {
  const std::vector<std::uint8_t> rowShort(5 * 3 * 3 - 1);
  EXPECT_THROW(encodePng(rowShort, 5, 3, PngColour::Rgb, PngEffort::Smallest), PngError);
  EXPECT_THROW(encodePng({}, 0, 0, PngColour::Rgb, PngEffort::FlatSquares), PngError);

  ScratchDir dir;
  const std::string missing = (dir / "missing" / "a.png").string();
  try {
    writePngFile(missing, {1, 2, 3});
    ADD_FAILURE() << "a file in a missing folder was written";
  } catch (const PngError& error) {
    EXPECT_EQ(error.what(), "cannot write " + missing);
  }
}

}  // namespace
