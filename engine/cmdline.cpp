// glowtessera: command-line parsing.
#include "engine/cmdline.h"

#include <string>

namespace {

constexpr const char* usageText =
    "Usage: glowtessera [switches]\n"
    "  -loop\n"
    "    \tRun the demo in a loop\n";

bool parseBool(const std::string& text, bool& value) {
  if (text == "1" || text == "t" || text == "T" || text == "true" || text == "TRUE" || text == "True") {
    value = true;
    return true;
  }
  if (text == "0" || text == "f" || text == "F" || text == "false" || text == "FALSE" || text == "False") {
    value = false;
    return true;
  }
  return false;
}

CommandLine failWith(std::ostream& err, const std::string& message) {
  err << message << "\n" << usageText;
  return {false, true, 2};
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& err) {
  CommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // first non-switch argument
    if (arg == "--") break;
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (name.empty() || name[0] == '-' || name[0] == '=') return failWith(err, "bad switch syntax: " + arg);
    std::string value;
    const std::size_t eq = name.find('=');
    const bool hasValue = eq != std::string::npos;
    if (hasValue) {
      value = name.substr(eq + 1);
      name.erase(eq);
    }
    if (name == "h" || name == "help") {
      err << usageText;
      return {result.loop, true, 0};
    }
    if (name != "loop") return failWith(err, "unknown switch: -" + name);
    bool loop = true;
    if (hasValue && !parseBool(value, loop))
      return failWith(err, "invalid value \"" + value + "\" for switch -loop: expected true or false");
    result.loop = loop;
  }
  return result;
}
