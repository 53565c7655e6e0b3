// glowtessera: the command line: the switches `fullscreen`, `loop`,
// `gentle`, `no-window`, `silent`, `together`, `fps`, `panel`, `start-at`,
// and `config`, a file of the same settings.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "playback/wall_clock.h"

struct CommandLine {
  bool fullscreen = false;
  bool loop = false;
  bool gentle = false;  // every flash tamed
  bool noWindow = false;
  bool silent = false;  // no audio device: the music's clock runs without sound
  bool together = false;  // the show on the wall clock, in step with every other player
  std::optional<WallNanos> startAt;  // a one-off show's start (implies together)
  std::uint32_t fps = 60;             // frame rate without a window
  std::vector<std::string> panels;    // --panel URLs, read by the front end
  bool version = false;  // the program must print its version, then end with status 0
  bool exit = false;   // the program must end now (help, the version or an error)
  int exitStatus = 0;  // 0 after help or the version, 2 after an error
};

// Parses the arguments after the program name with the usual switch rules:
// -loop or --loop, optionally =true / =false (so -fullscreen and -no-window);
// -fps N, -panel URL, -start-at TIME and -config FILE take their value after "=" or as the
// next argument, and -panel may be repeated; -h, -help and --help print the
// usage; -version and --version set version, for the caller to print;
// parsing stops at the first non-switch argument or after "--". Help and
// errors go to err.
//
// -config FILE reads the same settings from a file, where the switch stands
// (later switches override it, panels add up): one `name = value` a line
// (`loop = true`, `fps = 30`, `panel = ddp://host`), blank lines and lines
// starting with `#` ignored. Nothing in it reaches a shell. A line that is not
// a setting is one error naming the file and the line, with status 2.
CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& err);
