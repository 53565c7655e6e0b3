// glowtessera: losing the audio device, going on silently, getting it back.
#include "playback/audio_clock.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "playback/audio.h"
#include "timeline/timeline.h"

namespace {

// Whole sample frames in a stretch of time, without overflow however long.
std::uint64_t framesIn(std::chrono::steady_clock::duration elapsed) {
  using std::chrono::nanoseconds;
  constexpr std::int64_t second = 1000000000;
  const std::int64_t ns = std::chrono::duration_cast<nanoseconds>(elapsed).count();
  if (ns <= 0) return 0;
  return static_cast<std::uint64_t>(ns / second * sampleRate + ns % second * sampleRate / second);
}

// Where the music stands, as m:ss.hh, for the lines that report a loss.
std::string musicTime() {
  const std::uint64_t hundredths = std::uint64_t{samplePos.load(std::memory_order_relaxed)} * 100 / sampleRate;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%02u", static_cast<unsigned>(hundredths / 6000),
                static_cast<unsigned>(hundredths / 100 % 60), static_cast<unsigned>(hundredths % 100));
  return text;
}

}  // namespace

AudioClock::AudioClock(AudioDevice& device, std::ostream& log) : device_(device), log_(log) {}

void AudioClock::start() { device_.pause(false); }

void AudioClock::seek(std::uint32_t samples, Clock::time_point now) {
  if (silent_) {
    setPlaybackPosition(samples);
    restartSilentClock(now);
    return;
  }
  device_.pause(true);
  setPlaybackPosition(samples);
  device_.pause(false);
}

void AudioClock::deviceLost(Clock::time_point now) {
  if (silent_) return;
  device_.close();  // from here on only this thread moves playback
  if (reopen()) {
    log_ << "Audio device lost at " << musicTime() << ": reopened the default output, the music goes on" << std::endl;
    return;
  }
  log_ << "Audio device lost at " << musicTime() << ": going on without sound, trying again every second"
       << std::endl;
  silent_ = true;
  restartSilentClock(now);
  nextAttempt_ = now + retryInterval;
}

void AudioClock::update(Clock::time_point now) {
  if (!silent_) return;
  followSilentClock(now);
  if (now < nextAttempt_) return;
  nextAttempt_ = now + retryInterval;
  if (!reopen()) return;
  silent_ = false;
  log_ << "Audio device back at " << musicTime() << ": the music goes on" << std::endl;
}

bool AudioClock::reopen() {
  if (!device_.open()) return false;
  device_.pause(false);  // plays on from wherever playback stands
  return true;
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
