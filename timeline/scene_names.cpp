// glowtessera: the scenes' names, beside the script in timeline.cpp.
#include "timeline/scene_names.h"

// Pairs readable names with script positions and finds the key behind a name by searching
// timeline() from the front. The table is built on the first call and shared by reference. A
// position must equal a key's start exactly, or sceneKey() returns -1.
const std::vector<SceneName>& sceneNames() {
  static const std::vector<SceneName> names = {
      {0, 0, 0, "Worm"},           {8, 0, 0, "Flares"},        {17, 0, 0, "Names"},
      {22, 0, 0, "Title"},         {24, 0, 0, "Plasma"},       {32, 0, 0, "Noise plasma"},
      {40, 0, 0, "Sphere"},        {44, 0, 0, "Alpaca"},       {52, 0, 0, "Landscape"},
      {60, 0, 0, "Sunrise"},       {68, 0, 0, "Tunnel"},       {76, 0, 0, "Second tunnel"},
      {84, 0, 0, "Wobble"},        {92, 0, 0, "Greetings"},    {100, 0, 0, "Planes"},
      {108, 0, 0, "Planes again"}, {116, 0, 0, "Noise"},       {117, 0, 0, "End logos"},
  };
  return names;
}

std::int64_t sceneKey(const SceneName& scene) {
  for (std::size_t key = 0; key < timeline().size(); ++key) {
    const TimelineKey& k = timeline()[key];
    // Bar 8 gives 62, as the worm takes keys 0 to 61.
    if (k.bar == scene.bar && k.beat == scene.beat && k.step == scene.step) return static_cast<std::int64_t>(key);
  }
  return -1;
}
