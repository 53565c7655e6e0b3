// glowtessera: a together player's passes, joins and steps.
#include "playback/together.h"

#include <cstdio>
#include <ostream>

#include "playback/audio_clock.h"
#include "timeline/clock.h"
#include "timeline/display.h"

namespace {

std::string stepText(WallNanos step) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.3f s", static_cast<double>(step) / static_cast<double>(nanosPerSecond));
  return text;
}

}  // namespace

TogetherShow::TogetherShow(const TogetherSettings& settings, FrontEnd& frontEnd, WallClockSource& clock,
                           std::ostream& log)
    : epoch_(settings.startAt.value_or(defaultShowEpoch)),
      oneOff_(settings.startAt && !settings.loop),
      waits_(settings.startAt.has_value()),
      fps_(settings.fps),
      frontEnd_(frontEnd),
      clock_(clock),
      log_(log) {
  setFrontEnd(frontEnd);
  togetherMode = true;
}

WallNanos TogetherShow::readClock() {
  const WallNanos wall = clock_.wall();
  const WallNanos step = stepWatch_.observe(wall, clock_.monotonicNanos());
  if (step != 0 && joined_) {
    log_ << "The wall clock stepped by " << stepText(step) << ": the show seeks to where it now stands" << std::endl;
    joined_ = false;
  }
  return wall;
}

// Catching up takes time at a join (a whole pass: most of a second), so the
// clock is read again until nothing is left to run.
ShowFrame TogetherShow::nextFrame() {
  for (;;) {
    const ShowFrame next = nextFrameAt(epoch_, readClock(), fps_);
    if (!catchUpTo(next)) return next;
  }
}

bool TogetherShow::inTheShow(std::int64_t pass) const { return !(oneOff_ && pass > 0) && !(waits_ && pass < 0); }

bool TogetherShow::catchUpTo(const ShowFrame& frame) {
  if (!inTheShow(frame.pass) || (joined_ && frame.pass == pass_ && frame.frame < nextGrid_)) return false;
  const bool fresh = !joined_ || frame.pass != pass_;
  if (startPass(frame.pass)) musicPending_ = true;
  const std::int64_t before = nextGrid_;
  replayBefore(frameSample(frame.frame, fps_));
  return fresh || nextGrid_ != before;
}

WallNanos TogetherShow::instantOf(const ShowFrame& frame) const { return frameInstant(epoch_, frame, fps_); }

bool TogetherShow::outsideTheShow(std::int64_t pass) {
  if (oneOff_ && pass > 0) {
    log_ << "The show is over" << std::endl;
    exit_demo();
  }
  if (!waits_ || pass >= 0) return false;
  if (!saidWaiting_) log_ << "Waiting for the show to start at " << formatWallTime(epoch_) << std::endl;
  saidWaiting_ = true;
  frontEnd_.render(Frame{});
  return true;
}

// A frame already shown (a clock that went back by less than a step) is not
// shown twice.
void TogetherShow::showFrame(const ShowFrame& frame) {
  if (outsideTheShow(frame.pass)) return;
  if (joined_ && frame.pass == pass_ && frame.frame < nextGrid_) return;
  if (clock_.wall() >= instantOf(followingFrame(frame, fps_))) return;  // too late: the next catch-up runs it
  catchUpTo(frame);
  runAt(frameSample(frame.frame, fps_));
  nextGrid_ = frame.frame + 1;
  if (musicPending_) musicToTheWallClock();
}

void TogetherShow::showNow() {
  const ShowPosition position = showPositionAt(epoch_, readClock());
  if (outsideTheShow(position.pass)) return;
  const bool fresh = !joined_ || position.pass != pass_;
  if (startPass(position.pass)) musicPending_ = true;
  if (fresh) replayBefore(position.sample);
  runAt(position.sample);
  if (musicPending_) musicToTheWallClock();
}

// A fresh pass where the show has gone on into the next one; where it has
// not been shown yet, or after a step, a seek. True for a seek.
bool TogetherShow::startPass(std::int64_t pass) {
  if (joined_ && pass == pass_) return false;
  const bool seeking = !joined_ || pass != pass_ + 1;
  if (seeking) ++seeks_;
  joined_ = true;
  pass_ = pass;
  nextGrid_ = 0;
  actualFPS = fps_;
  startFreshPass();
  return seeking;
}

// The frames of the pass's grid before `sample` that have not run yet.
void TogetherShow::replayBefore(std::uint32_t sample) {
  for (; frameSample(nextGrid_, fps_) < sample; ++nextGrid_) {
    samplePos.store(frameSample(nextGrid_, fps_), std::memory_order_relaxed);
    runFrameUnseen();
  }
}

void TogetherShow::runAt(std::uint32_t sample) {
  samplePos.store(sample, std::memory_order_relaxed);
  runFrame();
}

// The music to where the show stands once the replay is done; a player with
// sound keeps it there from then on.
void TogetherShow::musicToTheWallClock() {
  musicPending_ = false;
  const ShowPosition now = showPositionAt(epoch_, clock_.wall());
  const std::uint32_t sample = now.pass == pass_ ? now.sample : 0;
  frontEnd_.seekTo(sample);
  if (seeks_ == 1) log_ << "Joined the show at " << musicTime(sample) << " of its pass" << std::endl;
}
