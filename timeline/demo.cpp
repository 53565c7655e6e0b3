// glowtessera: start-up of the script, the frame loop, jumps and the end.
#include "timeline/demo.h"

#include <cstdlib>

#include "pixel/gentle.h"
#include "pixel/postprocess.h"
#include "timeline/clock.h"
#include "timeline/display.h"
#include "timeline/fresh_start.h"

std::atomic<std::uint32_t> samplePos{0};
std::atomic<std::uint32_t> playbackWraps{0};
bool loopMode = false;
bool gentleMode = false;
bool togetherMode = false;

namespace {

FrontEnd* frontEnd = nullptr;

std::int64_t timelinePos = 0;
TimelineKey frameKey;
TimelineKey lastKey;
bool trigLoop = false;
bool scriptOver = false;  // a together pass past its last key
Frame pixelData{};  // never cleared: each effect finds the previous frame
Frame gentleFrame{};  // in gentle mode, what the display gets instead
std::int64_t lastFrameNumber = 0;

// Playback wraps to the start only past the end of the soundtrack, a moment
// after the script's last key. A wrap that no frame saw coming (a stalled
// frame, bursty audio) still makes the remaining keys due, so the script ends
// (or loops) instead of playing on forever. A seek starts afresh.
std::uint32_t wrapsSeen = 0;
bool pastTheEnd = false;

void forgetWraps() {
  wrapsSeen = playbackWraps.load(std::memory_order_relaxed);
  pastTheEnd = false;
}

// Moves to the next key once the position has passed its start.
void switchKey() {
  if (!togetherMode && playbackWraps.load(std::memory_order_relaxed) != wrapsSeen) pastTheEnd = true;
  if (!pastTheEnd && !nextKeyDue(timelinePos, samplePos.load(std::memory_order_relaxed))) return;
  ++timelinePos;
  const TimelineKey& current = timeline()[static_cast<std::size_t>(timelinePos)];
  if (!current.init) return;
  current.init();
  if (trigLoop) {
    jumpTo(0);
    trigLoop = false;
  }
}

// Frames since the current key started, at the display's rate; the unsigned
// 32-bit wrap is part of the formula.
std::int64_t frameNumber(std::uint32_t position) {
  const std::uint32_t keyStart = sampleNum(timeline()[static_cast<std::size_t>(timelinePos)]);
  const std::uint32_t elapsed = position - keyStart;
  return static_cast<std::int64_t>((actualFPS * elapsed) / 44100u);
}

// The three passes; in gentle mode first their gentle form on a copy of the
// effect's picture, so that the next effect still finds the frame it left.
void postProcess() {
  const bool onBeat = beatSync();
  if (gentleMode) {
    gentleFrame = pixelData;
    gentlePasses(onBeat, gentleFrame);
    limitSwing(gentleFrame, actualFPS);
  }
  flashOnBeat(onBeat, 0xFFFFFF, pixelData);
  fadeWhite(pixelData);
  fadeBlack(pixelData);
}

const Frame& shownFrame() { return gentleMode ? gentleFrame : pixelData; }

// Past a together pass's last key the picture holds the last frame shown.
void stepFrame(bool shown) {
  if (scriptOver) {
    if (shown) frontEnd->render(shownFrame());
    return;
  }
  switchKey();
  if (scriptOver) return stepFrame(shown);
  const std::uint32_t position = samplePos.load(std::memory_order_relaxed);
  frameKey = musPos(position);
  lastFrameNumber = frameNumber(position);
  timeline()[static_cast<std::size_t>(timelinePos)].effect(lastFrameNumber, pixelData);
  postProcess();
  if (shown) frontEnd->render(shownFrame());
  lastKey = frameKey;
}

// Seeks playback and makes the position the one actually sought.
void seekAndSync(std::uint32_t target) {
  samplePos.store(frontEnd->seekTo(target), std::memory_order_relaxed);
  forgetWraps();
  reSync();
}

}  // namespace

void setFrontEnd(FrontEnd& end) { frontEnd = &end; }

void startTimeline() {
  timelinePos = 0;
  forgetSwing();
  forgetWraps();
  timeline()[0].init();
  frameKey = timeline()[static_cast<std::size_t>(timelinePos)];
  lastKey = frameKey;
}

void startFreshPass() {
  resetSceneState();
  pixelData = {};
  gentleFrame = {};
  lastFrameNumber = 0;
  trigLoop = false;
  scriptOver = false;
  frameKey = {};
  samplePos.store(0, std::memory_order_relaxed);
  startTimeline();
}

void runFrame() { stepFrame(true); }

void runFrameUnseen() { stepFrame(false); }

bool beatSync() { return frameKey.step == 0 && lastKey.step == 3; }

void jumpTo(std::int64_t key) {
  const std::uint32_t start = sampleNum(timeline()[static_cast<std::size_t>(key)]);
  samplePos.store(start, std::memory_order_relaxed);
  frontEnd->seekTo(start);
  forgetWraps();
  timelinePos = key;
  if (EffectInit init = timeline()[static_cast<std::size_t>(key)].init) init();
}

void end_demo() {
  if (togetherMode)
    scriptOver = true;
  else if (loopMode)
    trigLoop = true;
  else
    exit_demo();
}

void exit_demo() {
  frontEnd->exitDemo();
  std::abort();  // a front end's exitDemo never returns
}

void nextBar() {
  const std::uint32_t pos = samplePos.load(std::memory_order_relaxed);
  seekAndSync(pos - pos % barSamples + barSamples);
}

void prevBar() {
  const std::uint32_t pos = samplePos.load(std::memory_order_relaxed);
  seekAndSync(pos - pos % barSamples - barSamples);
}

void reSync() {
  timelinePos = 0;
  const std::uint32_t pos = samplePos.load(std::memory_order_relaxed);
  for (;;) {
    const TimelineKey& next = timeline()[static_cast<std::size_t>(timelinePos) + 1];
    if (!next.effect || !(sampleNum(next) < pos)) break;
    ++timelinePos;
  }
  if (EffectInit init = timeline()[static_cast<std::size_t>(timelinePos)].init) init();
}

std::int64_t currentKeyIndex() { return timelinePos; }
const TimelineKey& currentFrameKey() { return frameKey; }
const Frame& framePixels() { return pixelData; }
std::int64_t currentFrameNumber() { return lastFrameNumber; }
