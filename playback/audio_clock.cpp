// glowtessera: losing the audio device, going on silently, getting it back.
#include "playback/audio_clock.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

#include "playback/audio.h"
#include "timeline/timeline.h"

std::string musicTime(std::uint32_t samples) {
  const std::uint64_t hundredths = std::uint64_t{samples} * 100 / sampleRate;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%02u", static_cast<unsigned>(hundredths / 6000),
                static_cast<unsigned>(hundredths / 100 % 60), static_cast<unsigned>(hundredths % 100));
  return text;
}

namespace {

// Where the music stands, for the lines that report a loss.
std::string musicTime() { return ::musicTime(samplePos.load(std::memory_order_relaxed)); }

}  // namespace

AudioClock::AudioClock(AudioDevice& device, std::ostream& log) : device_(device), log_(log) {}

void AudioClock::setHeardTarget(HeardTarget target) {
  target_ = std::move(target);
  corrector_ = DriftCorrector();
  setPlaybackCorrection(0);
}

void AudioClock::start() {
  restartHeard();
  device_.pause(false);
}

void AudioClock::startSilent(Clock::time_point now) {
  silent_ = true;
  nextAttempt_ = Clock::time_point::max();
  restartSilentClock(now);
  publishPosition(lastHandOver().frames);
}

void AudioClock::startWithoutDevice(Clock::time_point now, const std::string& why) {
  log_ << "No audio output device (" << why << "): playing without sound, trying again every second" << std::endl;
  hadDevice_ = false;
  goSilent(now);
  publishPosition(lastHandOver().frames);
}

void AudioClock::seek(std::uint32_t samples, Clock::time_point now) {
  if (silent_) {
    setPlaybackPosition(samples);
    restartSilentClock(now);
    publishPosition(lastHandOver().frames);
    return;
  }
  device_.pause(true);
  setPlaybackPosition(samples);
  restartHeard();
  device_.pause(false);
}

void AudioClock::deviceLost(Clock::time_point now) {
  if (silent_) return;
  const std::uint64_t heard = heardAt(now);
  device_.close();  // from here on only this thread moves playback
  setPlaybackFrames(heard);
  publishPosition(heard);
  if (reopen()) {
    log_ << "Audio device lost at " << musicTime() << ": reopened the default output, the music goes on" << std::endl;
    return;
  }
  log_ << "Audio device lost at " << musicTime() << ": going on without sound, trying again every second"
       << std::endl;
  goSilent(now);
}

void AudioClock::update(Clock::time_point now) {
  if (!silent_) {
    const std::uint64_t heard = heardAt(now);
    publishPosition(heard);
    if (target_) keepOnTarget(heard, now);
    return;
  }
  followSilentClock(now);
  if (now < nextAttempt_) return;
  nextAttempt_ = now + retryInterval;
  if (!reopen()) return;
  silent_ = false;
  log_ << "Audio device " << (hadDevice_ ? "back" : "found") << " at " << musicTime() << ": the music goes on"
       << std::endl;
  hadDevice_ = true;
}

std::uint64_t AudioClock::heardAt(Clock::time_point now) {
  const HandOver last = lastHandOver();
  return heard_.at(last.frames, last.at, now);
}

// Playback goes on from where it stands, heard only once the server has
// played what it holds then.
void AudioClock::restartHeard() {
  const std::uint64_t handed = lastHandOver().frames;
  heard_.restart(handed);
  publishPosition(handed);
}

// Until the whole soundtrack is decoded (well under a second) its length, and
// so where the target falls in it, is not known.
void AudioClock::keepOnTarget(std::uint64_t heard, Clock::time_point now) {
  const std::uint64_t length = soundtrackFrames();
  if (length == 0) return;
  const std::uint64_t target = target_(now);
  const std::uint64_t held = lastHandOver().frames - heard;  // heard only after what the server holds
  const std::uint64_t elapsed = lastCorrected_ == Clock::time_point{} ? 0 : framesIn(now - lastCorrected_);
  lastCorrected_ = now;
  const DriftCorrector::Step step = corrector_.next(heardError(heard, target, length), elapsed, held);
  setPlaybackCorrection(step.ratePpm);
  if (step.seek) seek(static_cast<std::uint32_t>((target + held) % length), now);
}

bool AudioClock::reopen() {
  if (!device_.open()) return false;
  restartHeard();
  device_.pause(false);  // plays on from wherever playback stands
  return true;
}

// Without sound from now on, a device tried again in a second.
void AudioClock::goSilent(Clock::time_point now) {
  silent_ = true;
  restartSilentClock(now);
  nextAttempt_ = now + retryInterval;
}

void AudioClock::restartSilentClock(Clock::time_point now) {
  silentSince_ = now;
  silentFrames_ = 0;
}

// Counts from the start of the silence, not frame by frame, so it never drifts.
void AudioClock::followSilentClock(Clock::time_point now) {
  const std::uint64_t due = framesIn(now - silentSince_);
  if (due < silentFrames_) return;
  skipPlayback(due - silentFrames_);
  silentFrames_ = due;
}
