// glowtessera panels: one panel's way to its receiver through a network that
// may come up after the program, go away and come back: its host name looked
// up in the background until found, its socket opened afresh while sends
// fail, and one line for each loss and each return, never one per frame.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "panel/protocols.h"

// A lookup's answer as a link sees it: the address found, as text, or the problem.
struct LookupAnswer {
  std::string address;
  std::string problem;
};

// What a link asks of the network: UDP in sender.cpp, a script in the tests.
class PanelTransport {
 public:
  virtual ~PanelTransport() = default;
  // Starts looking the host up in the background unless a lookup is under way.
  virtual void lookUp() = 0;
  // The last lookup's answer once it has come, given once. An address found
  // is the one the next reopen() connects to.
  virtual std::optional<LookupAnswer> lookedUp() = 0;
  // A fresh socket, replacing the old one only once it is ready; an empty
  // string, else the problem.
  virtual std::string reopen() = 0;
  // Every packet without waiting; an empty string, else the first problem.
  virtual std::string send(const std::vector<Packet>& packets) = 0;
};

class PanelLink {
 public:
  using Clock = std::chrono::steady_clock;
  // How often a host not found yet is looked up, and a socket whose sends
  // fail is opened afresh: it may keep an address of ours that is gone.
  static constexpr std::chrono::seconds retryEvery{1};
  // A host name is looked up again this often while its panel fails: the
  // controller may have been given a new address.
  static constexpr std::chrono::seconds lookUpFailingEvery{10};
  // A failing panel is back once sends have worked this long: a refused port
  // answers only every other send.
  static constexpr std::chrono::seconds recoveryTime{2};

  // host: the name to look up, empty when there is none (an address written
  // out, multicast); address: what it was found to be, empty when not yet.
  // The socket is opened with the first frame that has an address. Each line
  // goes to log after `who` ("glowtessera: panel ddp://…").
  PanelLink(std::unique_ptr<PanelTransport> transport, std::string host, std::string address, std::string who,
            std::ostream& log);

  // Sends the packets when it can, and tries again what failed when it is time.
  void send(const std::vector<Packet>& packets, Clock::time_point now);
  // The stream's last packets when a socket is open: nothing tried again, nothing said.
  void sendLast(const std::vector<Packet>& packets);

 private:
  void followLookup(Clock::time_point now);
  void heard(const LookupAnswer& answer);
  void openWhenDue(Clock::time_point now);
  void failed(const std::string& problem, Clock::time_point now);
  void worked(Clock::time_point now);
  void say(const std::string& line);

  std::unique_ptr<PanelTransport> transport_;
  std::string host_;
  std::string address_;
  std::string who_;
  std::ostream* log_;
  bool found_;
  bool openDue_;               // a new address wants a socket at once
  bool open_ = false;
  bool lookingUp_ = false;
  bool saidNotFound_ = false;
  bool lastFailed_ = false;    // the last open or send
  bool failing_ = false;       // said to be lost and not yet back
  std::optional<Clock::time_point> lastLookup_, lastOpen_;
  Clock::time_point lastFailure_, failingSince_;
};
