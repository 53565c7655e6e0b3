// The gentle limiter: swings of the picture's brightness are held to their
// rate, pictures that move without brightening pass untouched.
#include <gtest/gtest.h>

#include "pixel/gentle.h"
#include "pixel/luminance.h"

namespace {

Frame uniform(std::uint32_t color) {
  Frame frame;
  frame.fill(color);
  return frame;
}

// Black and white cells in a checkerboard, shifted by `phase` cells.
Frame checkerboard(int phase) {
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = ((i % 16 + i / 16 + phase) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  return frame;
}

float meanOf(const Frame& frame, float (*measure)(const LinearRGB&)) {
  float sum = 0;
  for (std::uint32_t word : frame) sum += measure(linearRGB(word));
  return sum / 256.0f;
}

// Shows `frames` in order after a fresh start, returning what was shown.
std::vector<Frame> shown(const std::vector<Frame>& frames, std::uint32_t fps) {
  forgetSwing();
  std::vector<Frame> out;
  for (Frame frame : frames) {
    limitSwing(frame, fps);
    out.push_back(frame);
  }
  return out;
}

TEST(GentleLimiter, HoldsEverySwingOfTheMeanToItsRate) {
  struct Case {
    const char* name;
    Frame from;
    Frame to;
    float (*measure)(const LinearRGB&);
    float perSecond;
  };
  const Case cases[] = {
      {"black to white", uniform(0xFF000000), uniform(0xFFFFFFFF), relativeLuminance, gentleLuminancePerSecond},
      {"white to black", uniform(0xFFFFFFFF), uniform(0xFF000000), relativeLuminance, gentleLuminancePerSecond},
      {"black to saturated red", uniform(0xFF000000), uniform(0xFFFF0000), redValue, gentleRedPerSecond},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t fps : {24u, 144u}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fps));
      std::vector<Frame> frames(13, c.to);
      frames[0] = c.from;
      const std::vector<Frame> out = shown(frames, fps);
      EXPECT_EQ(out[0], c.from) << "the first frame has nothing to swing from";
      // However the steps fall (a byte near white is more than a frame's
      // worth at 144 fps), n frames never swing more than n frames' worth ...
      const float perFrame = c.perSecond / static_cast<float>(fps);
      float swung = 0;
      for (std::size_t i = 1; i < out.size(); ++i) {
        swung += std::fabs(meanOf(out[i], c.measure) - meanOf(out[i - 1], c.measure));
        EXPECT_LE(swung, static_cast<float>(i) * perFrame * 1.0001f) << "frame " << i;
      }
      // ... and the picture does get there at about that pace.
      EXPECT_GT(swung, 0.5f * 12 * perFrame);
    }
  }
}

TEST(GentleLimiter, PassesPicturesThatMoveWithoutBrighteningAndStartsAfreshWhenTold) {
  const std::vector<Frame> moving = shown({checkerboard(0), checkerboard(1), checkerboard(0)}, 60);
  EXPECT_EQ(moving[1], checkerboard(1));
  EXPECT_EQ(moving[2], checkerboard(0));
  forgetSwing();
  Frame white = uniform(0xFFFFFFFF);
  limitSwing(white, 60);
  EXPECT_EQ(white, uniform(0xFFFFFFFF)) << "after forgetSwing nothing came before";
}

}  // namespace
