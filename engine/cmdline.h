// glowtessera: the command line: the boolean switches `fullscreen` and `loop`.
#pragma once

#include <ostream>

struct CommandLine {
  bool fullscreen = false;
  bool loop = false;
  bool exit = false;   // the program must end now (help or an error)
  int exitStatus = 0;  // 0 after help, 2 after an error
};

// Parses the arguments after the program name with the usual switch rules:
// -loop or --loop, optionally =true / =false (the same for -fullscreen);
// -h, -help and --help print the usage; parsing stops at the first
// non-switch argument or after "--". Help and errors go to err.
CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& err);
