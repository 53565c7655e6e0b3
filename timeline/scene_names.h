// glowtessera: a name a viewer understands for each scene of the script, for
// a video's chapters.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline/timeline.h"

// A scene opens at the script's key that starts at (bar, beat, step); it
// lasts until the next scene opens, or to the end of the script.
struct SceneName {
  std::int64_t bar;
  std::int64_t beat;
  std::int64_t step;
  const char* name;
};

// In script order; the first opens at key 0.
const std::vector<SceneName>& sceneNames();

// The index of the key at which the scene opens; -1 when no key starts there.
std::int64_t sceneKey(const SceneName& scene);

