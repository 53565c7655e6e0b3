// The heard position: hand-overs in bursts against a steady picture, a
// server that runs dry, late bursts, restarts, and no latency at all.
#include <gtest/gtest.h>

#include <vector>

#include "playback/heard_position.h"

namespace {

using Clock = HeardPosition::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr std::uint64_t latency = 13230;  // 300 ms
constexpr std::uint64_t burst = 882;      // the server asks for 20 ms at a time

Clock::time_point at(std::int64_t us) { return Clock::time_point(microseconds(1'000'000'000 + us)); }

// A server that was filled at 0 and asks for a burst every 20 ms: how much has
// been handed over by `us`, and when the last burst was.
struct Server {
  std::uint64_t handed;
  std::int64_t handedAt;
};
Server serverAt(std::int64_t us) {
  const std::int64_t bursts = us / 20'000;
  return {latency + static_cast<std::uint64_t>(bursts) * burst, bursts * 20'000};
}

TEST(HeardPosition, BurstsOfHandOversGiveThePictureTheTruePace) {
  HeardPosition heard;
  heard.setLatency(latency);
  heard.restart(0);
  // Frames at 60 fps, a little uneven, across many bursts: each sees what
  // 44.1 kHz has played since the start, as if the server were asked for
  // every sample frame as it plays.
  std::int64_t us = 0;
  for (int frame = 0; us < 2'000'000; ++frame, us += frame % 3 ? 16'000 : 18'333) {
    const Server server = serverAt(us);
    EXPECT_EQ(heard.at(server.handed, at(server.handedAt), at(us)), framesIn(microseconds(us))) << us << " us";
  }
}

TEST(HeardPosition, ARunDryServerStopsWhatIsHeardAndItGoesOnFromThere) {
  HeardPosition heard;
  heard.setLatency(latency);
  heard.restart(0);
  const std::uint64_t handed = latency + 10 * burst;  // the last burst, at 200 ms
  struct Step {
    std::int64_t ms;
    std::uint64_t handed;
    std::int64_t handedAtMs;
    std::uint64_t heard;
  };
  const Step steps[] = {
      {400, handed, 200, 17640},
      {499, handed, 200, 22005},                  // all but the last ms played
      {500, handed, 200, handed},                 // nothing left: heard stops
      {650, handed, 200, handed},
      {700, handed + latency, 700, handed},        // refilled: heard after the latency
      {710, handed + latency, 700, handed + 441},  // and on from where it stopped, no jump
  };
  for (const Step& step : steps) {
    EXPECT_EQ(heard.at(step.handed, at(step.handedAtMs * 1000), at(step.ms * 1000)), step.heard) << step.ms << " ms";
  }
}

TEST(HeardPosition, ALateBurstHoldsThePictureInsteadOfTakingItBack) {
  HeardPosition heard;
  heard.setLatency(latency);
  heard.restart(0);
  const Server before = serverAt(19'000);
  const std::uint64_t at39ms = heard.at(before.handed, at(before.handedAt), at(39'000));
  EXPECT_EQ(at39ms, framesIn(milliseconds(39)));
  // The burst due at 20 ms comes at 30 ms. Taken as filling the server then,
  // it puts the music 10 ms behind what the picture showed at 39 ms: the
  // picture waits there until 49 ms rather than going back.
  const std::uint64_t lateHanded = latency + burst;
  const auto late = at(30'000);
  EXPECT_EQ(heard.at(lateHanded, late, at(40'000)), at39ms);
  EXPECT_EQ(heard.at(lateHanded, late, at(49'000)), at39ms);
  EXPECT_EQ(heard.at(lateHanded, late, at(55'000)), framesIn(milliseconds(45)));
}

TEST(HeardPosition, ARestartStartsFromItsPositionEvenBehind) {
  HeardPosition heard;
  heard.setLatency(latency);
  heard.restart(500'000);
  EXPECT_EQ(heard.at(500'000 + latency, at(0), at(100'000)), 500'000u + 4410u);
  heard.restart(1000);  // a seek back at 200 ms: the old position is forgotten
  EXPECT_EQ(heard.at(1000, at(200'000), at(200'000)), 1000u);
  // The server still holds music from before the seek and asks for 20 ms at a
  // time; what follows the seek is heard 300 ms after it.
  EXPECT_EQ(heard.at(1000 + burst, at(220'000), at(250'000)), 1000u);
  EXPECT_EQ(heard.at(1000 + 15 * burst, at(500'000), at(520'000)), 1000u + burst);
}

TEST(HeardPosition, WithoutLatencyWhatIsHeardIsWhatWasHandedOver) {
  HeardPosition heard;
  struct Case {
    std::uint64_t handed;
    std::int64_t handedAtUs;
    std::int64_t nowUs;
  };
  const Case cases[] = {{0, 0, 0}, {256, 0, 0}, {512, 0, 50'000}, {768, 100'000, 0}, {5'000'000'000, 1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(heard.at(c.handed, at(c.handedAtUs), at(c.nowUs)), c.handed) << c.handed;
  }
}

}  // namespace
