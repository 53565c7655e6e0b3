// glowtessera: the playback clock that outlives its audio device.
//
// The device callback is the clock: what it hands over, as it is heard
// (HeardPosition), published once a frame. When the output device goes away (a
// headset unplugged, the sound server's sink removed) the front end reports it
// here: the device is closed and the default output opened again. While none
// can be opened, playback goes on without sound from the same sample frame,
// paced by the monotonic clock, so the picture keeps its true pace and the
// script ends on time; the device is tried again every second, and once one
// opens the music resumes from where the silent clock has got to, in step.
// A player that finds no device at start plays on that same clock and tries
// one every second from the start. A player asked to stay silent starts on it
// and never tries a device.
// A lost device takes with it what it held but had not played: the silence,
// or the new device, goes on from what was heard.
// Given a target, it keeps what is heard there (DriftCorrector): a player on
// the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "playback/drift_corrector.h"
#include "playback/heard_position.h"

// A position in the music as m:ss.hh, for the lines that report on it.
std::string musicTime(std::uint32_t samples);

// The front end's audio output device.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Opens the default output device, paused; false when none can be opened.
  virtual bool open() = 0;
  // Closes it; no callback runs once this returns.
  virtual void close() = 0;
  // Pausing waits for a callback in progress; none runs while paused.
  virtual void pause(bool paused) = 0;
};

class AudioClock {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration retryInterval = std::chrono::seconds(1);

  // The device is open and paused; what happens to it is told to log.
  AudioClock(AudioDevice& device, std::ostream& log);

  // What the sound server holds beyond what the callback hands over, in
  // sample frames: the picture is that much behind the hand-overs. 0 for a
  // device that plays at once.
  void setLatency(std::uint64_t frames) { heard_.setLatency(frames); }

  // Where the music should be heard at a moment: sample frames counted on
  // from any origin (only the place in the soundtrack counts).
  using HeardTarget = std::function<std::uint64_t(Clock::time_point)>;
  // From the next update on, keeps what a device plays heard at the target,
  // by repeating or dropping single sample frames, or by one seek for an
  // error too large for that. None (the default) plays the music as it is.
  void setHeardTarget(HeardTarget target);

  void start();
  // Plays on without sound from wherever playback stands, on the monotonic
  // clock from now on, as after a lost device: none could be opened (`why`),
  // and one is tried again every second.
  void startWithoutDevice(Clock::time_point now, const std::string& why);
  // Plays with no device at all, from wherever playback stands, on the
  // monotonic clock from now on; the device is never opened nor tried.
  void startSilent(Clock::time_point now);
  // Moves playback to a sample frame (0 at or past the end of the music).
  void seek(std::uint32_t samples, Clock::time_point now);
  // The device has stopped playing for good.
  void deviceLost(Clock::time_point now);
  // Once a frame: publishes samplePos and playbackWraps where the music is
  // heard; without a device, moves playback on by the time that has passed,
  // and now and then tries the device again.
  void update(Clock::time_point now);

  bool silent() const { return silent_; }

 private:
  AudioDevice& device_;
  std::ostream& log_;
  HeardPosition heard_;
  bool silent_ = false;
  Clock::time_point silentSince_{};
  std::uint64_t silentFrames_ = 0;  // how far the silent clock has moved playback since then
  Clock::time_point nextAttempt_{};
  bool hadDevice_ = true;  // what a device that opens is: back, or found at last
  HeardTarget target_;
  DriftCorrector corrector_;
  Clock::time_point lastCorrected_{};

  std::uint64_t heardAt(Clock::time_point now);
  void restartHeard();
  bool reopen();
  void goSilent(Clock::time_point now);
  void restartSilentClock(Clock::time_point now);
  void followSilentClock(Clock::time_point now);
  void keepOnTarget(std::uint64_t heard, Clock::time_point now);
};
