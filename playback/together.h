// glowtessera: a together player: the show where the wall clock says it is.
//
// Each pass starts from a fresh start (startFreshPass) and is played on the
// virtual clock's frame positions, so a player that joins in progress replays
// the pass unseen from its start up to where it joins and then shows exactly
// what every other player shows. Without a window the frames fall at fixed
// instants on the wall clock (showFrame); in a window each frame takes its
// position from the wall clock (showNow). A step of the wall clock is one
// seek: the same replay, as at a join, and the music is moved to the new
// position.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "playback/wall_clock.h"
#include "timeline/demo.h"

// The clocks a together player reads; tests script them.
class WallClockSource {
 public:
  virtual ~WallClockSource() = default;
  virtual WallNanos wall() = 0;                // CLOCK_REALTIME
  virtual std::int64_t monotonicNanos() = 0;  // CLOCK_MONOTONIC
};

struct TogetherSettings {
  // Without one the show has looped since defaultShowEpoch; with one it
  // starts there, once, or pass after pass when `loop`.
  std::optional<WallNanos> startAt;
  bool loop = false;
  std::uint32_t fps = 60;
};

class TogetherShow {
 public:
  // Binds the core to frontEnd and switches it to together passes (togetherMode).
  TogetherShow(const TogetherSettings& settings, FrontEnd& frontEnd, WallClockSource& clock, std::ostream& log);
  ~TogetherShow() { togetherMode = false; }
  TogetherShow(const TogetherShow&) = delete;
  TogetherShow& operator=(const TogetherShow&) = delete;

  // The first frame not yet due now, with every frame before it run unseen
  // (the pass from its start at a join); reading the clock, notes a step.
  ShowFrame nextFrame();
  // When that frame is due on the wall clock.
  WallNanos instantOf(const ShowFrame& frame) const;
  // Shows a frame at its instant: black before the start, the end of the run
  // after a one-off show, nothing once the next frame is due (it came too
  // late), else the frame (after any frames before it nextFrame had not run).
  void showFrame(const ShowFrame& frame);
  // Shows the wall clock's position now, as a window does once a refresh.
  void showNow();

  // Joins and steps so far, each a replay from the pass's start and a move
  // of the music (the next pass, in its turn, is neither).
  int seeks() const { return seeks_; }
  // Where the wall clock puts the music at a wall-clock instant: the place in
  // its pass (what a player with sound keeps heard there).
  std::uint32_t musicAt(WallNanos instant) const { return showPositionAt(epoch_, instant).sample; }

 private:
  WallNanos epoch_;
  bool oneOff_;
  bool waits_;
  std::uint32_t fps_;
  FrontEnd& frontEnd_;
  WallClockSource& clock_;
  std::ostream& log_;
  WallStepWatch stepWatch_;
  bool joined_ = false;
  bool saidWaiting_ = false;
  bool musicPending_ = false;  // a seek the music has yet to follow
  std::int64_t pass_ = 0;
  std::int64_t nextGrid_ = 0;  // the next frame of the pass's grid not yet run
  int seeks_ = 0;

  WallNanos readClock();
  bool inTheShow(std::int64_t pass) const;
  // Runs the frames before this one unseen; true when that took any time.
  bool catchUpTo(const ShowFrame& frame);
  // Black before the start, the end after a one-off; true when that is all.
  bool outsideTheShow(std::int64_t pass);
  // A fresh pass unless this one is under way; true for a seek.
  bool startPass(std::int64_t pass);
  void replayBefore(std::uint32_t sample);
  void runAt(std::uint32_t sample);
  void musicToTheWallClock();
};
