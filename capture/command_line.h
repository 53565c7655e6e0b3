// glowtessera-capture: arguments joined into one Windows command line.
#pragma once

#include <string>
#include <vector>

// The command line from which a program's C runtime parses args back, each
// one whole: quoted where it holds blanks or quotes or is empty, with
// backslashes doubled only where they come before a quote.
std::string windowsCommandLine(const std::vector<std::string>& args);
