// A together player on a scripted clock: joining in progress and across the
// wrap gives the capture's frames of a fresh pass, a step of the wall clock is
// one seek and moves the music, a slew none; before the start it waits.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "offline/virtual_run.h"
#include "playback/together.h"
#include "test_frontend.h"

namespace {

constexpr std::uint32_t fps = 60;
constexpr WallNanos ms = 1000000;

// The frames of a fresh pass as the capture gives them.
const std::vector<Frame>& capturedPass() {
  static const std::vector<Frame> frames = [] {
    struct Keep : FrameSink {
      std::vector<Frame> frames;
      void write(const CapturedFrame& frame) override { frames.push_back(frame.pixels); }
    } keep;
    runCapture({}, keep);
    return keep.frames;
  }();
  return frames;
}

// What a together pass shows as frame n: the capture's, then its last held
// up to the end of the soundtrack.
const Frame& expectedFrame(std::int64_t n) {
  const std::vector<Frame>& pass = capturedPass();
  return pass[std::min<std::size_t>(static_cast<std::size_t>(n), pass.size() - 1)];
}

struct ScriptedClock : WallClockSource {
  WallNanos now = 0;
  std::int64_t monotonic = 0;
  WallNanos wall() override { return now; }
  std::int64_t monotonicNanos() override { return monotonic; }
  void advance(WallNanos by) {
    now += by;
    monotonic += by;
  }
};

// A player without a window: it wakes 0.2 ms after each frame's instant.
class Player {
 public:
  // The capture's pass is taken first: it runs the same core.
  explicit Player(WallNanos startAt, TogetherSettings settings = {})
      : captured_(capturedPass()), show_(settings, frontEnd_, clock_, log_) {
    clock_.now = startAt;
    clock_.monotonic = 7 * nanosPerSecond;
  }

  ShowFrame playOne() {
    const ShowFrame next = show_.nextFrame();
    clock_.advance(show_.instantOf(next) - clock_.now + ms / 5);
    show_.showFrame(next);
    return next;
  }

  const std::vector<Frame>& captured_;
  TestFrontEnd frontEnd_;
  ScriptedClock clock_;
  std::ostringstream log_;
  TogetherShow show_;
};

WallNanos at(std::int64_t pass, std::int64_t frame) { return frameInstant(defaultShowEpoch, {pass, frame}, fps); }

// One has played since before the wrap, the other joins 3:50 into the pass:
// frame for frame the same, and the capture's, on both sides of the wrap.
TEST(Together, AJoinInProgressAndAWrapGiveTheCapturesFrames) {
  std::map<std::pair<std::int64_t, std::int64_t>, Frame> early;
  Player since(at(500, 13000) - ms);
  for (int i = 0; i < 1700; ++i) {
    const ShowFrame shown = since.playOne();
    early[{shown.pass, shown.frame}] = since.frontEnd_.frames.back();
  }
  EXPECT_EQ(since.show_.seeks(), 1) << "the wrap is no seek";

  Player late(at(500, 13800) - 3 * ms);
  for (int i = 0; i < 900; ++i) {
    const ShowFrame shown = late.playOne();
    const Frame& frame = late.frontEnd_.frames.back();
    ASSERT_EQ(early.count({shown.pass, shown.frame}), 1u) << shown.frame;
    ASSERT_TRUE(frame == early.at({shown.pass, shown.frame})) << shown.pass << " " << shown.frame;
    ASSERT_TRUE(frame == expectedFrame(shown.frame)) << shown.pass << " " << shown.frame;
    if (i == 0) {
      EXPECT_EQ(shown.frame, 13800);
    }
  }
  EXPECT_EQ(late.frontEnd_.frames.size(), 900u);
  EXPECT_EQ(late.show_.seeks(), 1);
  EXPECT_EQ(late.frontEnd_.seeks.size(), 1u) << "the music moves once, at the join";
  EXPECT_NE(late.log_.str().find("Joined the show at 3:50."), std::string::npos) << late.log_.str();
}

// Frames that come too late are dropped, yet run unseen: the next is exact.
TEST(Together, ALateFrameIsDroppedAndTheNextIsExact) {
  Player player(at(3, 2000) - ms);
  player.playOne();
  player.clock_.advance(200 * ms);
  const ShowFrame next = player.playOne();
  EXPECT_EQ(next.frame, 2013);
  EXPECT_TRUE(player.frontEnd_.frames.back() == expectedFrame(2013));
  EXPECT_EQ(player.frontEnd_.frames.size(), 2u);
  EXPECT_EQ(player.show_.seeks(), 1);
}

TEST(Together, AStepIsOneSeekAndASlewNone) {
  Player player(at(9, 6000) - ms);
  for (int i = 0; i < 600; ++i) {
    player.playOne();
    player.clock_.now += 8333 / 2;  // 500 ppm fast, on top of the frames' pace
  }
  EXPECT_EQ(player.show_.seeks(), 1);
  struct Step {
    WallNanos by;
  } steps[] = {{30 * nanosPerSecond}, {-100 * nanosPerSecond}, {-3 * nanosPerSecond}};
  int seeks = 1;
  for (const Step& step : steps) {
    player.clock_.now += step.by;
    for (int i = 0; i < 30; ++i) {
      const ShowFrame shown = player.playOne();
      ASSERT_TRUE(player.frontEnd_.frames.back() == expectedFrame(shown.frame)) << step.by << " " << shown.frame;
    }
    EXPECT_EQ(player.show_.seeks(), ++seeks) << step.by;
    EXPECT_EQ(player.frontEnd_.seeks.size(), static_cast<std::size_t>(seeks)) << "the music follows";
  }
  const std::string log = player.log_.str();
  EXPECT_NE(log.find("The wall clock stepped by +30.000 s"), std::string::npos) << log;
  EXPECT_NE(log.find("The wall clock stepped by -100.000 s"), std::string::npos) << log;
}

TEST(Together, BeforeTheStartItWaitsInBlackAndThenPlaysFromTheStart) {
  TogetherSettings settings;
  settings.startAt = *parseWallTime("2026-12-24T18:00:00Z");
  Player player(*settings.startAt - 2 * nanosPerSecond, settings);
  for (int i = 0; i < 150; ++i) player.playOne();
  EXPECT_EQ(player.log_.str().find("Waiting for the show to start at 2026-12-24T18:00:00Z\n"), 0u) << player.log_.str();
  const std::vector<Frame>& frames = player.frontEnd_.frames;
  ASSERT_EQ(frames.size(), 150u);
  for (int i = 0; i < 120; ++i) EXPECT_TRUE(frames[i] == Frame{}) << i;
  for (int i = 120; i < 150; ++i) EXPECT_TRUE(frames[i] == expectedFrame(i - 120)) << i;
}

// A one-off show started long ago ends at once; one looped joins its pass.
TEST(Together, AOneOffShowIsOverAfterItsPass) {
  TogetherSettings settings;
  settings.startAt = *parseWallTime("2026-12-24T18:00:00Z");
  Player over(*settings.startAt + 300 * nanosPerSecond, settings);
  EXPECT_THROW(over.playOne(), DemoEnded);
  settings.loop = true;
  Player looped(*settings.startAt + 300 * nanosPerSecond, settings);
  const ShowFrame shown = looped.playOne();
  EXPECT_EQ(shown.pass, 1);
  EXPECT_TRUE(looped.frontEnd_.frames.back() == expectedFrame(shown.frame));
}

}  // namespace
