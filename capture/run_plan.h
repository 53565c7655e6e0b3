// glowtessera-capture: which frames a run keeps and where its scenes start,
// worked out before the run, for the encoder's chapters and the progress line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "offline/virtual_run.h"

// A scene in the kept frames: frames [start, end) of the video.
struct VideoChapter {
  std::uint64_t start;
  std::uint64_t end;
  std::string name;
};

struct RunPlan {
  std::uint64_t frames = 0;  // kept, over every pass
  std::vector<VideoChapter> chapters;
};

// The kept frames, and with `withChapters` one chapter per scene that they
// show, pass after pass: a scene starts at the first frame that plays its
// key; a stretch that opens inside a scene opens with that scene's chapter.
// Only a video names its chapters, and they grow with the passes, so a run
// without one keeps nothing that grows with them.
RunPlan planRun(const CaptureSettings& settings, bool withChapters);

// The chapters as ffmpeg's metadata file, in the video's time base (1/fps).
std::string ffmetadata(const std::vector<VideoChapter>& chapters, std::uint32_t fps);
