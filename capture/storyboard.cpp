// glowtessera-capture: --storyboard, one thumbnail per scene in a grid.
#include "capture/storyboard.h"

#include "timeline/timeline.h"
#include "capture/png.h"
#include "scenes/mato.h"
#include "scenes/sine.h"

namespace {

// Picks one frame for each scene shown and paints the picks into a grid written as a PNG.
// storyboardScenes cuts the timeline into stretches, each with a middle sample; the constructor
// maps keys to stretches, write keeps the closest frame so far in shots_, and finish lays out the
// sheet. Nothing reaches the file before finish, so commit has to follow it.
constexpr int thumbnailCell = 4;  // 64 x 64 pixels per thumbnail
constexpr int thumbnailSize = 16 * thumbnailCell;
constexpr int gap = 4;
constexpr int columns = 7;
constexpr std::uint32_t gapColour = 0x202020;

// Keys that only step their scene on share its thumbnail.
bool startsScene(const TimelineKey& key) {
  return key.effect && key.init != mato_play && key.init != sinewave_snarehit;
}

std::uint32_t distanceBetween(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::vector<StoryboardScene> storyboardScenes() {
  std::vector<StoryboardScene> scenes;
  const std::int64_t keyCount = static_cast<std::int64_t>(timeline().size());
  for (std::int64_t key = 0; key < keyCount; ++key) {
    if (!startsScene(timeline()[static_cast<std::size_t>(key)])) continue;
    // The search stops at the last key, whose sample then closes the final stretch.
    std::int64_t end = key + 1;
    while (end < keyCount - 1 && !startsScene(timeline()[static_cast<std::size_t>(end)])) ++end;
    const std::uint32_t start = sampleNum(timeline()[static_cast<std::size_t>(key)]);
    const std::uint32_t stop = sampleNum(timeline()[static_cast<std::size_t>(end)]);
    // Halving the difference avoids the overflow that start + stop could run into: 1000 and 1501
    // give 1250.
    scenes.push_back({key, end, start + (stop - start) / 2});
  }
  return scenes;
}

// shots_ takes its size from scenes_, so scenes_ must stay declared before it.
StoryboardOutput::StoryboardOutput(const std::string& path)
    : file_(path), scenes_(storyboardScenes()), sceneOfKey_(timeline().size(), -1), shots_(scenes_.size()) {
  for (std::size_t scene = 0; scene < scenes_.size(); ++scene)
    for (std::int64_t key = scenes_[scene].key; key < scenes_[scene].endKey; ++key)
      sceneOfKey_[static_cast<std::size_t>(key)] = static_cast<int>(scene);
}

void StoryboardOutput::write(const CapturedFrame& frame) {
  const int scene = sceneOfKey_[static_cast<std::size_t>(frame.key)];
  if (frame.scriptPass > 0 || scene < 0) return;
  std::optional<Shot>& shot = shots_[static_cast<std::size_t>(scene)];
  const std::uint32_t distance = distanceBetween(frame.position, scenes_[static_cast<std::size_t>(scene)].middle);
  // Strictly nearer, so of two frames equally far from the middle the one written first stays.
  if (!shot || distance < shot->distance) shot = Shot{frame.pixels, distance};
}

void StoryboardOutput::finish() {
  std::vector<const Frame*> taken;
  for (const std::optional<Shot>& shot : shots_)
    if (shot) taken.push_back(&shot->pixels);
  const int count = static_cast<int>(taken.size());
  const int across = count < columns ? count : columns;
  // Rounds up: 15 pictures need (15 + 6) / 7 = 3 rows, which makes the sheet 480 by 208 pixels.
  const int down = (count + columns - 1) / columns;
  RgbImage sheet(gap + across * (thumbnailSize + gap), gap + down * (thumbnailSize + gap), gapColour);
  for (int i = 0; i < count; ++i)
    paintFrame(sheet, *taken[static_cast<std::size_t>(i)], gap + i % columns * (thumbnailSize + gap),
               gap + i / columns * (thumbnailSize + gap), thumbnailCell);
  writePng(file_, sheet);
}
