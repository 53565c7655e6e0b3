// glowtessera-capture: which frames a run keeps and where its scenes start.
#include "capture/run_plan.h"

#include "timeline/scene_names.h"
#include "timeline/timeline.h"

namespace {

// One pass of the script as the virtual clock plays it: each frame's key and
// whether --bars keeps it. Every pass plays the same frames, as each one
// restarts the clock at the script's start.
struct PassFrame {
  std::int64_t key;
  bool kept;
};

std::vector<PassFrame> passFrames(const CaptureSettings& settings) {
  const std::int64_t endKey = static_cast<std::int64_t>(timeline().size()) - 1;
  VirtualClock clock(settings.fps);
  std::vector<PassFrame> frames;
  std::int64_t key = 0;
  for (;; clock.advance()) {
    if (nextKeyDue(key, clock.position())) ++key;
    if (key == endKey) return frames;
    const std::int64_t bar = musPos(clock.position()).bar;
    frames.push_back({key, !settings.bars || settings.bars->contains(bar)});
  }
}

// The scene that plays key: the last one opening at or before it.
std::size_t sceneOf(std::int64_t key, const std::vector<std::int64_t>& sceneKeys) {
  std::size_t scene = 0;
  while (scene + 1 < sceneKeys.size() && sceneKeys[scene + 1] <= key) ++scene;
  return scene;
}

}  // namespace

RunPlan planRun(const CaptureSettings& settings, bool withChapters) {
  std::vector<std::int64_t> sceneKeys;
  for (const SceneName& scene : sceneNames()) sceneKeys.push_back(sceneKey(scene));
  // Chapter starts within one pass, as indices among its kept frames.
  std::vector<std::pair<std::uint64_t, std::size_t>> starts;
  std::uint64_t kept = 0;
  std::size_t previous = sceneKeys.size();
  for (const PassFrame& frame : passFrames(settings)) {
    if (!frame.kept) continue;
    const std::size_t scene = sceneOf(frame.key, sceneKeys);
    if (scene != previous) starts.push_back({kept, scene});
    previous = scene;
    ++kept;
  }
  RunPlan plan;
  plan.frames = kept * static_cast<std::uint64_t>(settings.loops);
  if (!withChapters) return plan;
  for (int pass = 0; pass < settings.loops; ++pass)
    for (const auto& [start, scene] : starts)
      plan.chapters.push_back({pass * kept + start, 0, sceneNames()[scene].name});
  for (std::size_t i = 0; i < plan.chapters.size(); ++i)
    plan.chapters[i].end = i + 1 < plan.chapters.size() ? plan.chapters[i + 1].start : plan.frames;
  return plan;
}

std::string ffmetadata(const std::vector<VideoChapter>& chapters, std::uint32_t fps) {
  std::string text = ";FFMETADATA1\n";
  for (const VideoChapter& chapter : chapters)
    text += "[CHAPTER]\nTIMEBASE=1/" + std::to_string(fps) + "\nSTART=" + std::to_string(chapter.start) +
            "\nEND=" + std::to_string(chapter.end) + "\ntitle=" + chapter.name + "\n";
  return text;
}
