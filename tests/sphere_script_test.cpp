#include <gtest/gtest.h>

#include <cstdint>

#include "playback/audio.h"
#include "timeline/demo.h"
#include "timeline/timeline.h"
#include "scenes/texturemap.h"
#include "test_frontend.h"

namespace {

std::uint32_t startOfBar(std::int64_t bar) {
  for (const TimelineKey& key : timeline())
    if (key.bar == bar && key.beat == 0 && key.step == 0) return sampleNum(key);
  ADD_FAILURE() << "no key at bar " << bar;
  return 0;
}

void expectSameCamera(const Camera& got, const Camera& want) {
  EXPECT_EQ(got.cam.x, want.cam.x);
  EXPECT_EQ(got.cam.y, want.cam.y);
  EXPECT_EQ(got.cam.z, want.cam.z);
  EXPECT_EQ(got.camrot.x, want.camrot.x);
  EXPECT_EQ(got.camrot.y, want.camrot.y);
  EXPECT_EQ(got.camrot.z, want.camrot.z);
  EXPECT_EQ(got.camphase, want.camphase);
  EXPECT_EQ(got.camdist, want.camdist);
}

// Bars 40 to 52 on a scripted 60 Hz clock: the sphere runs, the alpaca
// interrupts it (drawing the sphere underneath or not), the sphere resumes.
// Its camera must never start over: it is exactly where as many sphere frames
// as have run since bar 40 take it.
TEST(SphereScript, CameraCarriesOverTheAlpacaInterlude) {
  TestFrontEnd frontEnd;
  setFrontEnd(frontEnd);
  startTimeline();
  const std::uint32_t perFrame = 735;
  samplePos.store(startOfBar(40) - perFrame);
  reSync();

  int sphereSteps = 0, alpacaFrames = 0, alpacaSteps = 0;
  float phase = 0;  // the set-up's, before the first frame
  for (std::uint32_t position = startOfBar(40) + 1; position < startOfBar(52); position += perFrame) {
    frontEnd.frameAt(position);
    const bool sphereKey = timeline()[static_cast<std::size_t>(currentKeyIndex())].effect == sphere_render;
    if (position == startOfBar(40) + 1) {
      ASSERT_TRUE(sphereKey) << "the sphere starts with the first frame";
    }
    const bool stepped = camera.camphase == phase + 0.02f;
    ASSERT_TRUE(stepped || camera.camphase == phase) << "phase jumped at sample " << position;
    if (sphereKey) {
      ASSERT_TRUE(stepped) << "sphere frame without a step at sample " << position;
    } else {
      ++alpacaFrames;
      alpacaSteps += stepped;
    }
    sphereSteps += stepped;
    phase = camera.camphase;
  }
  EXPECT_GT(alpacaFrames, 400);
  EXPECT_TRUE(alpacaSteps == 0 || alpacaSteps == alpacaFrames) << "the alpaca draws the sphere in some frames only";

  const Camera reached = camera;
  sphere();
  Frame scratch{};
  for (int i = 0; i < sphereSteps; ++i) sphere_render(0, scratch);
  expectSameCamera(reached, camera);
}

}  // namespace
