// LED panels: a panel's link through a network that comes late, goes away
// and returns, on a scripted clock over a scripted network: what is said,
// when the host is looked up and the socket opened afresh, when frames go;
// and the real lookup on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "panel/link.h"
#include "panel/lookup.h"

namespace {

using namespace std::chrono_literals;
using Clock = PanelLink::Clock;

// What the network does, set by each test, and what the link asked of it.
struct Network {
  std::optional<LookupAnswer> answer;  // what every lookup finds; none: the name server keeps quiet
  std::string openProblem;
  std::string sendProblem;
  bool everyOtherSend = false;         // a refused port answers only every other send
  std::string found, socketAddress;    // the address last found, and the one the socket was opened to
  bool lookingUp = false;
  int lookups = 0, opens = 0, sends = 0;
};

class ScriptedTransport final : public PanelTransport {
 public:
  ScriptedTransport(Network& network, std::string address) : net_(network) { net_.found = std::move(address); }
  void lookUp() override {
    ++net_.lookups;
    net_.lookingUp = true;
  }
  std::optional<LookupAnswer> lookedUp() override {
    if (!net_.lookingUp || !net_.answer) return std::nullopt;
    net_.lookingUp = false;
    if (net_.answer->problem.empty()) net_.found = net_.answer->address;
    return net_.answer;
  }
  std::string reopen() override {
    ++net_.opens;
    if (net_.openProblem.empty()) net_.socketAddress = net_.found;
    return net_.openProblem;
  }
  std::string send(const std::vector<Packet>&) override {
    ++net_.sends;
    return net_.everyOtherSend && net_.sends % 2 == 1 ? std::string() : net_.sendProblem;
  }

 private:
  Network& net_;
};

constexpr Clock::duration frame = 16'666'667ns;  // 60 frames a second
const std::string who = "glowtessera: panel ddp://panel.test";

class PanelLinkTest : public ::testing::Test {
 protected:
  // A new link, and a new log. host and address as the link is given them: a
  // name to look up, what it was found to be.
  void start(const std::string& host, const std::string& address) {
    log_.str("");
    link_ = std::make_unique<PanelLink>(std::make_unique<ScriptedTransport>(net, address), host, address, who, log_);
  }
  void play(Clock::duration time) {
    for (const Clock::time_point end = now_ + time; now_ < end; now_ += frame) link_->send({}, now_);
  }
  // Plays until a frame goes out, for at most `limit`; the time it took.
  Clock::duration playUntilSent(Clock::duration limit) {
    const Clock::time_point from = now_;
    for (const int before = net.sends; net.sends == before && now_ - from < limit; now_ += frame) link_->send({}, now_);
    return now_ - from;
  }
  void sendLast() { link_->sendLast({}); }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream in(log_.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  Network net;

 private:
  std::ostringstream log_;
  Clock::time_point now_{1h};
  std::unique_ptr<PanelLink> link_;
};

TEST_F(PanelLinkTest, AHostNotFoundYetIsLookedUpEverySecondSaidOnceAndUsedOnceFound) {
  start("panel.test", "");
  play(2500ms);  // the name server does not answer: one lookup, waiting
  EXPECT_EQ(net.lookups, 1);
  EXPECT_EQ(lines().size(), 0u);

  net.answer = LookupAnswer{"", "cannot resolve \"panel.test\": Name or service not known"};
  play(3500ms);
  EXPECT_EQ(net.lookups, 5) << "the one that answered late, then one a second";
  EXPECT_EQ(net.opens + net.sends, 0);
  EXPECT_EQ(lines(), std::vector<std::string>{who + ": cannot resolve \"panel.test\": Name or service not known; "
                                                    "the demo goes on and looks it up again every second"});

  net.answer = LookupAnswer{"10.200.0.2", ""};
  EXPECT_LE(playUntilSent(5s), 1s + frame);
  EXPECT_EQ(net.socketAddress, "10.200.0.2");
  play(5s);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines().back(), who + ": found \"panel.test\" at 10.200.0.2");
  EXPECT_EQ(net.opens, 1);
}

TEST_F(PanelLinkTest, FailingSendsAreSaidOnceTheSocketOpenedAfreshEachSecondAndTheReturnOnce) {
  struct Case {
    const char* problem;
    bool everyOtherSend;
  };
  for (const Case& c : {Case{"Network is unreachable", false}, Case{"Connection refused", true}}) {
    SCOPED_TRACE(c.problem);
    net = Network{};
    start("", "");
    play(500ms);
    EXPECT_EQ(net.opens, 1);
    EXPECT_EQ(net.sends, 30);

    net.sendProblem = c.problem;
    net.everyOtherSend = c.everyOtherSend;
    play(5s);
    EXPECT_EQ(net.sends, 30 + 300) << "every frame is tried on the socket it has";
    EXPECT_GE(net.opens, 1 + 4);
    EXPECT_LE(net.opens, 1 + 5) << "opened afresh at most once a second";
    EXPECT_EQ(lines(), std::vector<std::string>{who + ": " + c.problem + "; the demo goes on and keeps trying"});

    net.sendProblem.clear();
    const int opens = net.opens;
    play(PanelLink::recoveryTime - 100ms);
    EXPECT_EQ(lines().size(), 1u) << "back only after a quiet spell";
    play(5s);
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines().back(), who + ": sending again");
    EXPECT_LE(net.opens, opens + 1) << "no more opening afresh once sends work";
  }
}

TEST_F(PanelLinkTest, WithoutASocketNothingIsSentUntilOneOpens) {
  net.openProblem = "cannot send multicast from 10.200.0.1: Cannot assign requested address";
  start("", "");
  play(3500ms);
  EXPECT_EQ(net.sends, 0);
  EXPECT_EQ(net.opens, 4);
  EXPECT_EQ(lines(), std::vector<std::string>{who + ": " + net.openProblem + "; the demo goes on and keeps trying"});

  net.openProblem.clear();
  EXPECT_LE(playUntilSent(5s), 1s + frame);
  play(5s);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines().back(), who + ": sending again");
}

TEST_F(PanelLinkTest, ALongFailureLooksTheNameUpAgainAndANewAddressIsUsedAtOnce) {
  start("panel.test", "10.200.0.2");
  net.socketAddress = "10.200.0.2";
  net.answer = LookupAnswer{"", "cannot resolve \"panel.test\": Temporary failure in name resolution"};
  net.sendProblem = "No route to host";
  play(PanelLink::lookUpFailingEvery - 100ms);
  EXPECT_EQ(net.lookups, 0);
  play(15s);
  EXPECT_EQ(net.lookups, 2) << "after ten seconds of failing, then every ten";
  EXPECT_EQ(lines().size(), 1u) << "a failed lookup of a name found before changes nothing";

  net.answer = LookupAnswer{"10.200.0.2", ""};
  play(10s);
  EXPECT_EQ(net.lookups, 3);
  EXPECT_EQ(lines().size(), 1u) << "the same address again";

  net.answer = LookupAnswer{"10.200.0.9", ""};
  play(10s);
  EXPECT_EQ(net.socketAddress, "10.200.0.9");
  EXPECT_EQ(lines().back(), who + ": found \"panel.test\" at 10.200.0.9");
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(PanelLinkTest, TheLastPacketsGoOnlyWhereASocketIsOpenAndSayNothing) {
  start("panel.test", "");
  net.answer = LookupAnswer{"10.200.0.2", ""};
  sendLast();
  EXPECT_EQ(net.sends, 0) << "not looked up yet";
  start("", "");
  sendLast();
  EXPECT_EQ(net.sends, 0) << "no socket before the first frame";

  play(frame);
  net.sendProblem = "Network is unreachable";
  sendLast();
  EXPECT_EQ(net.sends, 2);
  EXPECT_EQ(net.opens, 1);
  EXPECT_EQ(lines().size(), 0u);
}

// The real lookup, of a name every hosts file has: answered on its own
// thread, once per start, and a start while one is under way adds none.
TEST(HostLookup, AnswersOnItsOwnThreadOncePerStart) {
  HostLookup lookup("localhost", 4048);
  EXPECT_FALSE(lookup.take());
  lookup.start();
  lookup.start();
  std::optional<HostAnswer> answer;
  for (int i = 0; i < 500 && !answer; ++i) {
    std::this_thread::sleep_for(10ms);
    answer = lookup.take();
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->problem, "");
  const std::string address = udpAddressText(answer->address);
  EXPECT_TRUE(address == "127.0.0.1" || address == "::1") << address;
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(lookup.take()) << "one answer for one lookup";
}

}  // namespace
