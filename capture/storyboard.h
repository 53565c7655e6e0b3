// glowtessera-capture: --storyboard, one thumbnail per scene in a grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/output.h"
#include "capture/output_file.h"

// A stretch of the script that gets one thumbnail: a scene key and the keys
// that only step it on (the worm's half beats, the snares of bar 99).
struct StoryboardScene {
  std::int64_t key;
  std::int64_t endKey;      // the key after the stretch
  std::uint32_t middle;     // sample position the thumbnail is taken nearest to
};

// The scenes in script order, from the timeline.
std::vector<StoryboardScene> storyboardScenes();

class StoryboardOutput final : public Output {
 public:
  explicit StoryboardOutput(const std::string& path);

  // Keeps, per scene, the first pass's frame nearest the scene's middle.
  void write(const CapturedFrame& frame) override;
  // Lays out the scenes that got a frame, in order.
  void finish() override;
  void commit() override { file_.commit(); }

 private:
  struct Shot {
    Frame pixels;
    std::uint32_t distance;
  };

  OutputFile file_;
  std::vector<StoryboardScene> scenes_;
  std::vector<int> sceneOfKey_;  // -1 for the end key
  std::vector<std::optional<Shot>> shots_;
};
