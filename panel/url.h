// glowtessera panels: what one --panel URL asks for.
//
//   ddp://HOST[:PORT]
//   e131://HOST[:PORT][/FIRST_UNIVERSE]      (first universe 1 by default)
//   artnet://HOST[:PORT][/FIRST_UNIVERSE]    (first universe 0 by default)
// then ?map=…&start=…&rotate=…&brightness=…&gamma=… in any order.
// An IPv6 address goes in brackets: ddp://[::1]:4048.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "panel/layout.h"
#include "panel/protocols.h"

struct PanelSpec {
  std::string url;  // as given, to name the panel in messages
  Protocol protocol = Protocol::Ddp;
  std::string host;
  std::uint16_t port = ddpPort;
  std::uint16_t firstUniverse = 0;
  PanelLayout layout;
  double brightness = 1.0;
  double gamma = 1.0;
};

// A whole number in plain decimal digits, nothing around them, that fits.
std::optional<std::uint32_t> parseWholeNumber(const std::string& text);

// Fills spec from url. Returns what is wrong with it, empty when it is usable.
std::string parsePanelUrl(const std::string& url, PanelSpec& spec);
