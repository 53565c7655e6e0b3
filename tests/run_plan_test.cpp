// The capture's run plan (chapters, frame count) against the core's own run,
// the scene names against the script, and the encoder's progress reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "timeline/scene_names.h"
#include "timeline/timeline.h"

#ifdef GLOWTESSERA_CAPTURE_TOOL
#include "capture/encoder_progress.h"
#include "capture/run_plan.h"
#include "offline/virtual_run.h"

namespace {

// The key of every frame the core hands the sink.
struct KeyRecorder final : FrameSink {
  std::vector<std::int64_t> keys;
  void write(const CapturedFrame& frame) override { keys.push_back(frame.key); }
};

// The scene that plays key, by the table.
std::string sceneNameOf(std::int64_t key) {
  std::string name;
  for (const SceneName& scene : sceneNames())
    if (sceneKey(scene) <= key) name = scene.name;
  return name;
}

struct PlanCase {
  std::uint32_t fps;
  std::optional<BarRange> bars;
  int loops;
};

// Each kept frame lies in the chapter of the scene the core played in it, and
// a chapter starts only where the scene changes or a pass begins.
TEST(CaptureRunPlan, ChaptersFollowTheScenesTheCorePlays) {
  const PlanCase cases[] = {
      {60, std::nullopt, 1},          // the whole run
      {4, BarRange{0, 20}, 1},        // too slow for the worm's half beats: its keys lag behind
      {30, BarRange{41, 53}, 1},      // opens inside the sphere, ends inside the landscape
      {10, BarRange{126, 200}, 3},    // the end logos, and the worm as each pass begins
      {147, BarRange{99, 100}, 1},    // a frame falls on the start of bar 100, still the old scene's
      {24, BarRange{200, 300}, 1},    // nothing kept
  };
  for (const PlanCase& c : cases) {
    const CaptureSettings settings{c.fps, c.bars, c.loops, false};
    KeyRecorder recorder;
    const std::uint64_t frames = runCapture(settings, recorder);
    const RunPlan plan = planRun(settings, true);
    ASSERT_EQ(plan.frames, frames) << c.fps;
    const RunPlan withoutVideo = planRun(settings, false);
    EXPECT_EQ(withoutVideo.frames, frames) << c.fps;
    EXPECT_TRUE(withoutVideo.chapters.empty()) << c.fps;
    ASSERT_EQ(recorder.keys.size(), frames);
    std::uint64_t frame = 0;
    for (std::size_t i = 0; i < plan.chapters.size(); ++i) {
      const VideoChapter& chapter = plan.chapters[i];
      ASSERT_EQ(chapter.start, frame) << c.fps << " fps, chapter " << i << ": chapters follow each other";
      ASSERT_LT(chapter.start, chapter.end);
      for (; frame < chapter.end; ++frame)
        ASSERT_EQ(sceneNameOf(recorder.keys[frame]), chapter.name) << c.fps << " fps, frame " << frame;
      if (i > 0 && frame != 0) {
        const bool newPass = recorder.keys[chapter.start] < recorder.keys[chapter.start - 1];
        EXPECT_TRUE(newPass || chapter.name != plan.chapters[i - 1].name) << c.fps << " fps, chapter " << i;
      }
    }
    EXPECT_EQ(frame, frames) << c.fps << " fps: the chapters cover the video";
  }
}

// Every name opens at a scene key, in script order, once; key 0 opens the first.
TEST(CaptureRunPlan, SceneNamesOpenAtTheScriptsKeys) {
  std::int64_t previous = -1;
  std::set<std::string> names;
  for (const SceneName& scene : sceneNames()) {
    const std::int64_t key = sceneKey(scene);
    ASSERT_GE(key, 0) << scene.name << ": no key starts at " << scene.bar << ":" << scene.beat << ":" << scene.step;
    EXPECT_GT(key, previous) << scene.name;
    EXPECT_NE(timeline()[static_cast<std::size_t>(key)].init, nullptr) << scene.name;
    EXPECT_TRUE(names.insert(scene.name).second) << scene.name;
    // ffmetadata gives these characters a meaning of their own.
    EXPECT_EQ(std::string(scene.name).find_first_of("=;#\\\n"), std::string::npos) << scene.name;
    previous = key;
  }
  EXPECT_EQ(sceneKey(sceneNames().front()), 0);
}

TEST(CaptureRunPlan, FfmetadataNamesEachChapterInFrames) {
  EXPECT_EQ(ffmetadata({{0, 12, "Worm"}, {12, 30, "Flares"}}, 24),
            ";FFMETADATA1\n"
            "[CHAPTER]\nTIMEBASE=1/24\nSTART=0\nEND=12\ntitle=Worm\n"
            "[CHAPTER]\nTIMEBASE=1/24\nSTART=12\nEND=30\ntitle=Flares\n");
}

// The last "frame=" of ffmpeg's reports counts, however the reads split them.
TEST(CaptureEncoderProgress, CountsTheLastReportedFrame) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  UniqueFd writeEnd(fds[1]);
  EncoderProgress progress{UniqueFd(fds[0])};
  for (const std::string part : {"frame=7\nfps=30.5\nprogress=continue\nframe=1", "2\nframe=x\nprogress=end\n"}) {
    ASSERT_EQ(write(writeEnd.get(), part.data(), part.size()), static_cast<ssize_t>(part.size()));
    usleep(20000);
  }
  writeEnd.reset();
  for (int i = 0; i < 200 && progress.framesEncoded() != 12; ++i) usleep(10000);
  EXPECT_EQ(progress.framesEncoded(), 12u);
}

}  // namespace

#endif
