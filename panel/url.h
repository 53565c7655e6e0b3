// glowtessera panels: what one --panel URL asks for.
//
//   ddp://HOST[:PORT]
//   e131://HOST[:PORT][/FIRST_UNIVERSE]      (first universe 1 by default)
//   e131://multicast[:PORT][/FIRST_UNIVERSE] (each universe to 239.255.hi.lo)
//   artnet://HOST[:PORT][/FIRST_UNIVERSE]    (first universe 0 by default)
// then ?map=…&start=…&rotate=…&brightness=…&gamma=…&size=…&tiles=…&… in any
// order. An IPv6 address goes in brackets: ddp://[::1]:4048.
#pragma once

#include <cstdint>
#include <string>

#include "panel/layout.h"
#include "panel/limiter.h"
#include "panel/protocols.h"

struct PanelSpec {
  std::string url;  // as given, to name the panel in messages
  Protocol protocol = Protocol::Ddp;
  std::string host;
  std::uint16_t port = ddpPort;
  std::uint16_t firstUniverse = 0;
  bool multicast = false;     // E1.31: every universe to its own group
  int ttl = 1;                // multicast hops
  std::string interface;      // multicast: the outgoing interface's address; empty: the route's
  std::size_t slots = defaultUniverseSlots;
  std::uint8_t priority = e131DefaultPriority;
  std::uint16_t sync = 0;     // E1.31: sync universe; Art-Net: 1 for ArtSync
  PanelGeometry geometry;
  double brightness = 1.0;
  double gamma = 1.0;
  CurrentLimit limit;
};

// Fills spec from url. Returns what is wrong with it, empty when it is usable.
std::string parsePanelUrl(const std::string& url, PanelSpec& spec);

// Reads only the options after "?" (for a receiver that must know how the
// panel is wired); the same checks as in a URL.
std::string parsePanelOptions(const std::string& query, PanelSpec& spec);
