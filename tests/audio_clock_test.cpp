// A lost audio device: reopened at once, none to be had (a silent clock that
// keeps the true pace until one appears), none at start, and lost around a seek; a player
// that stays silent from the start, on a soundtrack never decoded, through the
// whole script's end and loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "playback/audio.h"
#include "playback/audio_clock.h"
#include "timeline/demo.h"
#include "timeline/display.h"

namespace {

using Clock = AudioClock::Clock;
using std::chrono::milliseconds;

// Records what the clock does with the device; open() answers from a script.
class ScriptedDevice : public AudioDevice {
 public:
  bool open() override {
    calls += "open ";
    if (opens.empty()) return false;
    const bool ok = opens.front();
    opens.pop_front();
    return ok;
  }
  void close() override { calls += "close "; }
  void pause(bool paused) override { calls += paused ? "pause " : "play "; }

  std::deque<bool> opens;  // one answer per open(); none left means no device
  std::string calls;
};

Clock::time_point at(std::int64_t ms) { return Clock::time_point(milliseconds(1'000'000 + ms)); }

class LostDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    usePlaybackData(std::vector<std::uint8_t>(10 * 44100 * 4));  // ten seconds of stereo
    setPlaybackFormat(16, 2);
    samplePos.store(0);
  }

  // One device callback, as the audio thread makes it.
  void callback() {
    std::vector<std::uint8_t> stream(1024);
    OnAudioPlayback(nullptr, stream.data(), 1024);
  }
  // Leaves playback at a position, as the device had last published it.
  void playTo(std::uint32_t position) {
    setPlaybackPosition(position - 256);
    callback();
  }
  int logLines() const {
    const std::string text = log.str();
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  ScriptedDevice device;
  std::ostringstream log;
  AudioClock clock{device, log};
};

TEST_F(LostDevice, ReopenedAtOnceGoesOnFromTheSamePosition) {
  playTo(100000);
  device.opens = {true};
  clock.deviceLost(at(0));
  EXPECT_EQ(device.calls, "close open play ");
  EXPECT_FALSE(clock.silent());
  EXPECT_EQ(logLines(), 1);
  clock.update(at(5000));  // the new device is the clock: nothing moves without its callback
  EXPECT_EQ(samplePos.load(), 100000u);
  EXPECT_EQ(device.calls, "close open play ");
  callback();
  clock.update(at(5016));
  EXPECT_EQ(samplePos.load(), 100256u);
}

TEST_F(LostDevice, WithoutADeviceTheClockKeepsTruePaceAndTheMusicComesBackInStep) {
  const std::uint32_t lostAt = 100000;
  playTo(lostAt);
  device.opens = {false, false, true};
  clock.deviceLost(at(0));
  EXPECT_EQ(device.calls, "close open ");
  EXPECT_TRUE(clock.silent());
  EXPECT_EQ(logLines(), 1);

  struct Step {
    std::int64_t ms;
    std::uint32_t position;
    const char* calls;  // every call to the device so far
  };
  const Step steps[] = {
      {16, lostAt + 705, "close open "},
      {500, lostAt + 22050, "close open "},
      {999, lostAt + 44055, "close open "},        // not yet a second: no new attempt
      {1000, lostAt + 44100, "close open open "},  // tried again, still nothing
      {1500, lostAt + 66150, "close open open "},
      {2000, lostAt + 88200, "close open open open play "},  // back, two seconds on
  };
  for (const Step& step : steps) {
    clock.update(at(step.ms));
    EXPECT_EQ(samplePos.load(), step.position) << step.ms << " ms";
    EXPECT_EQ(device.calls, step.calls) << step.ms << " ms";
  }
  EXPECT_FALSE(clock.silent());
  EXPECT_EQ(logLines(), 2);
  EXPECT_NE(log.str().find("lost at 0:02.26:"), std::string::npos) << log.str();  // 100000 / 44100 s
  EXPECT_NE(log.str().find("back at 0:04.26:"), std::string::npos) << log.str();
  EXPECT_EQ(playbackOffset(), (lostAt + 88200) * 4);  // the device plays on from there
  clock.update(at(3000));
  EXPECT_EQ(samplePos.load(), lostAt + 88200);
  callback();
  clock.update(at(3016));
  EXPECT_EQ(samplePos.load(), lostAt + 88200 + 256);
}

// The sandboxed service: no device can be opened at start, perhaps ever. It
// plays on the true pace, tries once a second without a word, and the music
// starts from where the silent clock has got to once a device opens.
TEST_F(LostDevice, NoDeviceAtStartPlaysOnSilentlyAndTriesEverySecond) {
  playTo(256);
  clock.startWithoutDevice(at(0), "ALSA: Couldn't open audio device");
  EXPECT_TRUE(clock.silent());
  EXPECT_EQ(log.str(), "No audio output device (ALSA: Couldn't open audio device): playing without sound, "
                       "trying again every second\n");
  for (std::int64_t ms = 20; ms <= 8000; ms += 20) clock.update(at(ms));  // 400 frames, 8 s
  EXPECT_EQ(samplePos.load(), 256u + 8u * 44100u);
  EXPECT_EQ(device.calls, "open open open open open open open open ");  // at 1 s, 2 s ... 8 s
  EXPECT_EQ(logLines(), 1);

  device.opens = {true};
  clock.update(at(9000));
  EXPECT_FALSE(clock.silent());
  EXPECT_EQ(device.calls, "open open open open open open open open open play ");
  EXPECT_EQ(logLines(), 2);
  EXPECT_NE(log.str().find("Audio device found at 0:09.00: the music goes on\n"), std::string::npos) << log.str();
  EXPECT_EQ(playbackOffset(), (256 + 9 * 44100) * 4);  // the device starts where the silent clock stood

  device.opens = {false};
  clock.deviceLost(at(12000));  // lost later: the usual lines, and "back" when it returns
  device.opens = {true};
  clock.update(at(13000));
  EXPECT_NE(log.str().find("Audio device back at"), std::string::npos) << log.str();
}

TEST_F(LostDevice, LostAroundASeekGoesOnFromWhereTheSeekLanded) {
  playTo(100000);
  clock.seek(50000, at(0));
  EXPECT_EQ(device.calls, "pause play ");
  clock.deviceLost(at(10));  // before the device played a single buffer from the new position
  clock.update(at(1010));
  EXPECT_EQ(samplePos.load(), 50000u + 44100u);

  // Seeks while silent move the silent clock, and leave the absent device alone.
  const std::string callsBefore = device.calls;
  clock.seek(7000, at(1100));
  clock.update(at(1350));
  EXPECT_EQ(samplePos.load(), 7000u + 11025u);
  clock.seek(0xFFFFFFFF, at(1400));  // past the end: from the start
  clock.update(at(1500));
  EXPECT_EQ(samplePos.load(), 4410u);
  EXPECT_EQ(device.calls, callsBefore);
}

TEST_F(LostDevice, LinesTellWhereTheMusicStood) {
  usePlaybackData(std::vector<std::uint8_t>(70 * 44100 * 4));
  playTo(65 * 44100 + 44100 / 4 + 300);  // 1:05.25 and a bit
  clock.deviceLost(at(0));
  EXPECT_EQ(log.str(), "Audio device lost at 1:05.25: going on without sound, trying again every second\n");
}

TEST_F(LostDevice, SilentClockWrapsAtTheEndAndDoesNotDriftOverAWholeRun) {
  usePlaybackData(std::vector<std::uint8_t>(4096));  // 1024 sample frames
  playTo(1000);
  clock.deviceLost(at(0));
  const std::uint32_t wraps = playbackWraps.load();
  clock.update(at(1));
  EXPECT_EQ(samplePos.load(), (1000u + 44u) % 1024u);
  EXPECT_EQ(playbackWraps.load(), wraps + 1);
  // Four minutes of uneven frames, each a little early or late.
  std::int64_t us = 1000;
  for (int frame = 0; us < 240'000'000; ++frame) {
    us += frame % 2 ? 10'417 : 22'916;
    clock.update(at(0) + std::chrono::microseconds(us));
  }
  const std::uint64_t expected = (1000u + static_cast<std::uint64_t>(us) * 44100u / 1'000'000u) % 1024u;
  EXPECT_EQ(samplePos.load(), expected);
}

// The same clock behind a sound server that holds 100 ms of what it is
// handed: the picture gets what is heard.
class HeardClock : public LostDevice {
 protected:
  void SetUp() override {
    LostDevice::SetUp();
    clock.setLatency(4410);
  }
  // So long after the last callback, on the clock it was timed with.
  static Clock::time_point afterHandOver(std::int64_t ms) { return lastHandOver().at + milliseconds(ms); }
};

TEST_F(HeardClock, WrapsAreSeenWhenHeard) {
  usePlaybackData(std::vector<std::uint8_t>(4096));  // 1024 sample frames
  clock.setLatency(512);
  setPlaybackPosition(900);
  clock.start();
  callback();  // hands over up to 1156, across the end
  struct Step {
    std::int64_t ms;
    std::uint32_t position;
    std::uint32_t wraps;
  };
  const Step steps[] = {{0, 900, 0}, {6, 908, 0}, {10, 61, 1}, {50, 132, 1}};
  const Clock::time_point handedAt = lastHandOver().at;
  for (const Step& step : steps) {
    clock.update(handedAt + milliseconds(step.ms));
    EXPECT_EQ(samplePos.load(), step.position) << step.ms << " ms";
    EXPECT_EQ(playbackWraps.load(), step.wraps) << step.ms << " ms";
  }
}

TEST_F(HeardClock, ASeekShowsWhereItLandedUntilTheMusicFromThereIsHeard) {
  setPlaybackPosition(200000);
  clock.start();
  for (int i = 0; i < 10; ++i) callback();
  clock.seek(50000, afterHandOver(0));
  EXPECT_EQ(samplePos.load(), 50000u);
  for (int i = 0; i < 4; ++i) callback();  // 1024 frames, behind what the server still holds
  clock.update(afterHandOver(10));
  EXPECT_EQ(samplePos.load(), 50000u);
  clock.update(afterHandOver(80));
  EXPECT_EQ(samplePos.load(), 50000u + 1024u - 4410u + 3528u);
}

TEST_F(HeardClock, ALostDeviceTakesWhatItHeldAndTheSilenceGoesOnFromWhatWasHeard) {
  setPlaybackPosition(100000);
  clock.start();
  for (int i = 0; i < 20; ++i) callback();  // 5120 frames, more than the server holds
  const Clock::time_point handedAt = lastHandOver().at;
  clock.update(handedAt + milliseconds(50));
  const std::uint32_t heard = 100000 + 5120 - 4410 + 2205;
  EXPECT_EQ(samplePos.load(), heard);

  device.opens = {false, true};
  clock.deviceLost(handedAt + milliseconds(50));
  EXPECT_EQ(samplePos.load(), heard);
  EXPECT_EQ(playbackOffset(), std::int64_t{heard} * 4);  // what was held and not heard plays again
  EXPECT_NE(log.str().find("lost at 0:02.33:"), std::string::npos) << log.str();
  clock.update(handedAt + milliseconds(550));
  EXPECT_EQ(samplePos.load(), heard + 22050);
  clock.update(handedAt + milliseconds(1050));
  EXPECT_FALSE(clock.silent());
  EXPECT_NE(log.str().find("back at 0:03.33:"), std::string::npos) << log.str();
  const std::uint32_t back = heard + 44100;
  EXPECT_EQ(samplePos.load(), back);
  clock.update(handedAt + milliseconds(2000));  // the new device has had nothing yet
  EXPECT_EQ(samplePos.load(), back);

  for (int i = 0; i < 17; ++i) callback();  // 4352 frames: less than the new server holds
  clock.update(afterHandOver(0));
  EXPECT_EQ(samplePos.load(), back);
  clock.update(afterHandOver(10));
  EXPECT_EQ(samplePos.load(), back + 4352 - 4410 + 441);
}

// --silent: no device from the start, the soundtrack known only by its length.
class SilentPlayer : public LostDevice {
 protected:
  void SetUp() override {
    LostDevice::SetUp();
    usePlaybackLength(10 * 44100 * 4);
    setPlaybackPosition(0);
  }
};

TEST_F(SilentPlayer, FollowsTheMonotonicClockCatchesUpAfterAStallAndNeverTriesADevice) {
  clock.startSilent(at(0));
  EXPECT_TRUE(clock.silent());
  EXPECT_EQ(samplePos.load(), 0u);
  struct Step {
    std::int64_t ms;
    std::uint32_t position;
  };
  const Step steps[] = {
      {16, 705}, {33, 1455}, {1000, 44100},
      {4500, 198450},  // a frame 3.5 s late lands where the music would be
      {4516, 199155}, {9999, 440955},
  };
  for (const Step& step : steps) {
    clock.update(at(step.ms));
    EXPECT_EQ(samplePos.load(), step.position) << step.ms << " ms";
  }
  clock.deviceLost(at(10000));  // no device to lose
  clock.update(at(10000));
  EXPECT_EQ(device.calls, "");
  EXPECT_EQ(log.str(), "");
}

TEST_F(SilentPlayer, WrapsAtTheSoundtracksEndAndLoopsFromTheStart) {
  clock.startSilent(at(0));
  clock.update(at(9990));
  EXPECT_EQ(playbackWraps.load(), 0u);
  clock.update(at(10500));  // a stall across the end: the wrap tells the script it has ended
  EXPECT_EQ(samplePos.load(), 22050u);
  EXPECT_EQ(playbackWraps.load(), 1u);
  clock.seek(0, at(10600));  // loop mode's jump to the start
  EXPECT_EQ(samplePos.load(), 0u);
  clock.update(at(11600));
  EXPECT_EQ(samplePos.load(), 44100u);
  clock.seek(5 * 44100, at(12000));  // a debug key's seek
  clock.update(at(12500));
  EXPECT_EQ(samplePos.load(), 5u * 44100u + 22050u);
  EXPECT_EQ(device.calls, "");
}

// The whole script on the silent clock and the real soundtrack's length, as
// the program runs it: the end of the script ends it or, in loop mode, seeks
// the silent clock back to the start; a stall across the soundtrack's end
// still ends the script.
class SilentScript : public SilentPlayer, public FrontEnd {
 protected:
  static constexpr std::uint64_t soundtrackFrames = 10584576;
  struct Ended {};

  void SetUp() override {
    SilentPlayer::SetUp();
    usePlaybackLength(soundtrackFrames * 4);
    setPlaybackPosition(0);
    actualFPS = 60;
    setFrontEnd(*this);
    startTimeline();
    clock.startSilent(now);
  }
  void TearDown() override { loopMode = false; }

  void exitDemo() override { throw Ended{}; }
  std::uint32_t seekTo(std::uint32_t samples) override {
    clock.seek(samples, now);
    return seekTarget(samples);
  }
  void render(Frame) override {}

  // One frame of the program's loop, `ms` after the last.
  void frameAfter(std::int64_t ms) {
    now += milliseconds(ms);
    clock.update(now);
    runFrame();
  }

  Clock::time_point now = at(0);
};

TEST_F(SilentScript, TheEndLoopsBackToTheStartOnTheSilentClock) {
  loopMode = true;
  const std::uint32_t scriptEnd = sampleNum(timeline().back());
  jumpTo(117);
  std::uint32_t last = 0;
  while (currentKeyIndex() != 0) {
    last = samplePos.load();
    frameAfter(16);
  }
  EXPECT_LT(last, scriptEnd);
  EXPECT_GE(last + 706, scriptEnd);  // the frame after the last key's start
  EXPECT_EQ(samplePos.load(), 0u);
  EXPECT_EQ(playbackWraps.load(), 0u);  // ahead of the soundtrack's end
  frameAfter(1000);
  EXPECT_EQ(samplePos.load(), 44100u);
  EXPECT_EQ(device.calls, "");
}

TEST_F(SilentScript, AStallAcrossTheSoundtracksEndStillEndsTheScript) {
  jumpTo(117);
  frameAfter(16);
  const std::int64_t pastTheEnd =
      static_cast<std::int64_t>((soundtrackFrames - sampleNum(timeline()[117])) * 1000 / 44100) + 500;
  now += milliseconds(pastTheEnd);
  clock.update(now);
  EXPECT_EQ(playbackWraps.load(), 1u);
  std::int64_t frames = 0;
  EXPECT_THROW(for (; frames < 100; ++frames) frameAfter(16), Ended);
  EXPECT_LT(frames, 20);  // a key a frame, to the last
}

}  // namespace
