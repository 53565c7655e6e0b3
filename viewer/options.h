// glowtessera-panel-view: what the command line asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel/layout.h"
#include "panel/protocols.h"

struct ListenSpec {
  Protocol protocol;
  std::uint16_t port;
  std::uint16_t firstUniverse;
};

struct ViewOptions {
  std::string address = "127.0.0.1";
  std::vector<ListenSpec> listens;  // each protocol asked for, with its port
  std::string rawPath;              // empty: show a window
  std::uint64_t frames = 0;         // stop after this many; 0: run until stopped
  bool multicast = false;           // E1.31: join the groups of the universes listened for
  PanelGeometry geometry;           // how the panel the frames were sent to is wired
  std::size_t slots = defaultUniverseSlots;
};

struct ParsedViewOptions {
  ViewOptions options;
  bool help = false;
  bool version = false;  // --version: print it and exit
  std::string error;
};

ParsedViewOptions parseViewArgs(int argc, const char* const* argv);
const char* viewUsage();
