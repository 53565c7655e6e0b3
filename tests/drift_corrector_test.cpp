// The music kept on a target clock: a simulated sound server whose device runs
// off that clock plays the real callback's blocks; what it plays is judged as
// a listener would, from which soundtrack frame is heard when.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "playback/audio.h"
#include "playback/audio_clock.h"
#include "playback/drift_corrector.h"
#include "playback/heard_position.h"

namespace {

using Clock = HeardPosition::Clock;

// 65536 x 8 sample frames: on the left a 440 Hz tone that runs on across the
// end, on the right a ramp that counts the frames, so that the frame a
// listener hears says where in the soundtrack it is.
constexpr std::int64_t length = 65536 * 8;
constexpr int rampOffset = 32768;
int toneAt(std::int64_t frame) { return static_cast<int>(std::lround(12000 * std::sin(2 * M_PI * 5230.0 * frame / length))); }

std::vector<std::uint8_t> toneAndRamp() {
  std::vector<std::uint8_t> pcm(length * 4);
  for (std::int64_t frame = 0; frame < length; ++frame) {
    const std::int16_t samples[2] = {static_cast<std::int16_t>(toneAt(frame)),
                                     static_cast<std::int16_t>(frame % 65536 - rampOffset)};
    std::memcpy(&pcm[frame * 4], samples, 4);
  }
  return pcm;
}

int largestToneStep() {
  int largest = 0;
  for (std::int64_t frame = 0; frame < length; ++frame) largest = std::max(largest, std::abs(toneAt(frame + 1) - toneAt(frame)));
  return largest;
}

Clock::time_point simulated(std::int64_t frames) {
  return Clock::time_point(std::chrono::nanoseconds(frames * 1000000000 / 44100));
}

struct Server {
  double devicePpm;          // how much faster than the target's clock the device plays
  std::int64_t block;        // sample frames it asks for at a time
  std::int64_t holds;        // what it keeps given: its latency
  std::int64_t jitter;       // how far each reading of the heard position is off, at most
};

struct Heard {
  int seeks = 0;                 // jumps in what is heard
  std::int64_t worstError = 0;   // heard against the target, once settled
  int largestToneStep = 0;
  std::int64_t longestSilence = 0;
  std::int64_t closestCorrections = length;  // sample frames between two repeated or dropped
};

// The front end once a frame (as AudioClock does): the heard position against
// the target, the corrector's rate to the callback, and a seek where it says.
// The server plays the callback's blocks at its device's rate; what it plays
// is judged from `settled` frames on. `targetStep` moves the target clock by
// that many frames at `stepAt`.
Heard play(const Server& server, std::int64_t seconds, std::int64_t settled, std::int64_t startOffset,
           std::int64_t stepAt = -1, std::int64_t targetStep = 0) {
  usePlaybackData(toneAndRamp());
  setPlaybackFormat(16, 2);
  setPlaybackCorrection(0);
  DriftCorrector corrector;
  HeardPosition heard;
  std::vector<std::uint8_t> held;  // what the server holds, in the order it plays it
  std::size_t playedBytes = 0;
  std::int64_t consumed = 0;
  std::int64_t written = 0;
  std::int64_t lastMeasured = 0;
  std::int64_t lastWrite = 0;
  std::uint32_t noise = 12345;
  Heard result;
  int lastRamp = 0;
  int lastTone = 0;
  std::int64_t heardSource = 0;  // the soundtrack frame heard, counted on from the ramp
  std::int64_t silence = 0;
  std::int64_t lastCorrection = -length;
  const auto targetAt = [&](std::int64_t t) { return startOffset + t + (stepAt >= 0 && t >= stepAt ? targetStep : 0); };
  const std::int64_t end = seconds * 44100;
  for (std::int64_t t = 0; t < end; ++t) {
    // The device plays at its own rate.
    const std::int64_t due = static_cast<std::int64_t>(std::floor(t * (1 + server.devicePpm * 1e-6)));
    for (; consumed < due && consumed < written; ++consumed, playedBytes += 4) {
      std::int16_t frame[2];
      std::memcpy(frame, &held[playedBytes], 4);
      const int ramp = frame[1] + rampOffset;
      if (consumed > 0) {
        const int advance = (ramp - lastRamp + 65536) % 65536;
        if (advance > 2) {
          ++result.seeks;
        } else {
          if (advance != 1 && t >= settled)
            result.closestCorrections = std::min(result.closestCorrections, consumed - lastCorrection);
          if (advance != 1) lastCorrection = consumed;
          result.largestToneStep = std::max(result.largestToneStep, std::abs(frame[0] - lastTone));
        }
        heardSource = advance > 2 ? -1 : heardSource + advance;  // after a seek, found again below
      }
      silence = frame[0] == 0 ? silence + 1 : 0;
      result.longestSilence = std::max(result.longestSilence, silence);
      if (heardSource < 0 || consumed == 0) {
        // The frame with this ramp value nearest to the target.
        const std::int64_t near = targetAt(t) % length;
        heardSource = ramp + std::llround((near - ramp) / 65536.0) * 65536;
      }
      lastRamp = ramp;
      lastTone = frame[0];
      if (t >= settled) {
        const std::int64_t error = heardError(heardSource, targetAt(t), length);
        if (std::abs(error) > std::abs(result.worstError)) result.worstError = error;
      }
    }
    // It asks for a block whenever it holds less than its latency.
    if (written - consumed + server.block <= server.holds || written == consumed) {
      std::vector<std::uint8_t> block(server.block * 4);
      OnAudioPlayback(nullptr, block.data(), static_cast<int>(block.size()));
      held.insert(held.end(), block.begin(), block.end());
      written += server.block;
      heard.setLatency(static_cast<std::uint64_t>(written - consumed));
      lastWrite = t;
    }
    if (t - lastMeasured < 735 && t > 0) continue;
    noise = noise * 1103515245 + 12345;
    const std::int64_t off = server.jitter == 0 ? 0 : static_cast<std::int64_t>(noise >> 8) % (2 * server.jitter + 1) - server.jitter;
    const std::uint64_t view = heard.at(lastHandOver().frames, simulated(lastWrite), simulated(t));
    const std::uint64_t held = lastHandOver().frames - view;
    const DriftCorrector::Step step = corrector.next(heardError(view + off, targetAt(t), length), t - lastMeasured, held);
    lastMeasured = t;
    setPlaybackCorrection(step.ratePpm);
    if (step.seek) {
      setPlaybackPosition(static_cast<std::uint32_t>((targetAt(t) + held) % length));
      heard.restart(lastHandOver().frames);
    }
  }
  setPlaybackCorrection(0);
  return result;
}

// A device off by as much as a sound card ever is and more, asked for small
// blocks (SDL's) or large bursts (a PulseAudio sink's), with the heard
// position's jitter: after the start's one seek, what is heard stays within
// 2 ms of the target, with no gap and no step larger than the tone's own.
TEST(DriftCorrector, KeepsADeviceOffItsClockWithinTwoMilliseconds) {
  const Server servers[] = {
      {500, 256, 256, 0},        // fast, a device that plays at once
      {-500, 256, 256, 0},       // slow
      {500, 8820, 17640, 220},   // fast, 400 ms held in bursts of 200 ms, read 5 ms off
      {-500, 8820, 17640, 220},  // slow, likewise
      {0, 256, 4410, 44},
      {80, 1024, 8192, 100},
  };
  const int ownStep = largestToneStep();
  for (const Server& server : servers) {
    const Heard heard = play(server, 120, 30 * 44100, 3 * 44100);
    SCOPED_TRACE(testing::Message() << server.devicePpm << " ppm, blocks of " << server.block);
    EXPECT_EQ(heard.seeks, 1);
    EXPECT_LE(std::abs(heard.worstError), 88) << heard.worstError;
    EXPECT_LE(heard.largestToneStep, ownStep);
    EXPECT_LT(heard.longestSilence, 3);  // the tone passes zero, it never rests there
    EXPECT_GE(heard.closestCorrections, 500);
  }
}

// A clock stepped (by hand, or NTP after an outage) gives one seek more and
// the music follows; a step too small to be worth one is caught up unheard.
TEST(DriftCorrector, AStepOfTheClockIsOneSeekAndASmallOneIsCaughtUp) {
  struct Case {
    std::int64_t step;
    int seeks;
  };
  const Case cases[] = {{44100, 2}, {-44100 / 2, 2}, {441, 1}, {-441, 1}};
  const Server server{300, 8820, 17640, 220};
  for (const Case& c : cases) {
    const Heard heard = play(server, 120, 80 * 44100, 44100, 40 * 44100, c.step);
    EXPECT_EQ(heard.seeks, c.seeks) << c.step;
    EXPECT_LE(std::abs(heard.worstError), 88) << c.step;
  }
}

TEST(DriftCorrector, TheRateIsBoundedAndAStartFarOffIsOneSeek) {
  DriftCorrector corrector;
  EXPECT_TRUE(corrector.next(10 * 44100, 0, 17640).seek);
  EXPECT_FALSE(corrector.next(5 * 44100, 735, 17640).seek);  // what the server held before the seek still plays
  DriftCorrector catching;
  for (int frame = 0; frame < 600; ++frame) {
    const DriftCorrector::Step step = catching.next(frame % 2 == 0 ? 1500 : -1500, 735, 0);
    ASSERT_FALSE(step.seek);
    ASSERT_LE(std::abs(step.ratePpm), DriftCorrector::maxRatePpm);
  }
  EXPECT_EQ(DriftCorrector().next(1999, 0, 0).ratePpm, DriftCorrector::maxRatePpm);
  EXPECT_EQ(DriftCorrector().next(-1999, 0, 0).ratePpm, -DriftCorrector::maxRatePpm);
}

TEST(DriftCorrector, TheErrorIsTakenTheNearerWayRoundTheSoundtrack) {
  struct Case {
    std::uint64_t heard, target, length;
    std::int64_t error;
  };
  const Case cases[] = {
      {1000, 900, 10000, 100},   {900, 1000, 10000, -100},    {10, 9990, 10000, 20},
      {9990, 10, 10000, -20},    {25000, 5000, 10000, 0},     {5000, 0, 10000, 5000},
      {1000, 900, 0, 100},       {900, 1000, 0, -100},
  };
  for (const Case& c : cases) EXPECT_EQ(heardError(c.heard, c.target, c.length), c.error) << c.heard << " " << c.target;
}

}  // namespace

namespace {

class CountingDevice : public AudioDevice {
 public:
  bool open() override { return true; }
  void close() override {}
  void pause(bool paused) override { pauses += paused ? 1 : 0; }
  int pauses = 0;
};

// Without a target (every player today) the callback hands the music over
// byte for byte, even after a rate was asked for and taken back; with one far
// off, the clock seeks once, to where the target will be when the server has
// played what it holds.
TEST(HeardTarget, OffHandsTheMusicOverAsItIsAndOnSeeksOnceToTheTarget) {
  const std::vector<std::uint8_t> music = toneAndRamp();
  usePlaybackData(music);
  setPlaybackFormat(16, 2);
  setPlaybackCorrection(500);
  std::vector<std::uint8_t> block(8820 * 4);
  OnAudioPlayback(nullptr, block.data(), static_cast<int>(block.size()));
  setPlaybackCorrection(0);
  const std::int64_t from = playbackOffset();
  OnAudioPlayback(nullptr, block.data(), static_cast<int>(block.size()));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), music.begin() + from));

  CountingDevice device;
  std::ostringstream log;
  AudioClock clock(device, log);
  clock.start();
  for (int frame = 0; frame < 10; ++frame) clock.update(Clock::now());
  EXPECT_EQ(device.pauses, 0);
  clock.setHeardTarget([](Clock::time_point) { return std::uint64_t{5 * 44100}; });
  for (int frame = 0; frame < 10; ++frame) clock.update(Clock::now());
  EXPECT_EQ(device.pauses, 1);
  EXPECT_EQ(lastHandOver().frames % length, 5u * 44100);
  EXPECT_TRUE(log.str().empty());
  clock.setHeardTarget(nullptr);
}

}  // namespace
