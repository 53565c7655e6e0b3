// glowtessera panels: a panel's host name looked up on a thread of its own,
// so that a name server that is slow or out of reach never holds up a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "panel/udp.h"

// The address found, or the problem.
struct HostAnswer {
  UdpAddress address;
  std::string problem;
};

// A lookup under way when the HostLookup goes is left to end on its own:
// nothing waits for a name server that does not answer, not even the exit.
class HostLookup {
 public:
  HostLookup(std::string host, std::uint16_t port);
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  // Starts a lookup unless one is under way.
  void start();
  // The last lookup's answer once it has come, given once.
  std::optional<HostAnswer> take();

 private:
  struct Shared;
  std::string host_;
  std::uint16_t port_;
  std::shared_ptr<Shared> shared_;
};
