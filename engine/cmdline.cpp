// glowtessera: command-line parsing.
#include "engine/cmdline.h"

#include <string>

namespace {

// Reads switches from left to right into a CommandLine and stops early on help, an error or the
// first other argument. Each switch is stripped of its dashes, split at the first equals sign and
// looked up in boolSwitches, whose member pointer says which field to set. A switch given twice
// keeps its last value. A new boolean switch takes a field, a table row and a line in usageText.
constexpr const char* usageText =
    "Usage: glowtessera [switches]\n"
    "  -fullscreen\n"
    "    \tStart in full screen (F11 or Alt+Enter switches at any time)\n"
    "  -loop\n"
    "    \tRun the demo in a loop\n";

struct BoolSwitch {
  const char* name;
  bool CommandLine::*field;
};

constexpr BoolSwitch boolSwitches[] = {
    {"fullscreen", &CommandLine::fullscreen},
    {"loop", &CommandLine::loop},
};

const BoolSwitch* findSwitch(const std::string& name) {
  for (const BoolSwitch& candidate : boolSwitches)
    if (name == candidate.name) return &candidate;
  return nullptr;
}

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

// Starts from a fresh CommandLine, so switches read before the error are dropped.
CommandLine failWith(std::ostream& err, const std::string& message) {
  err << message << "\n" << usageText;
  CommandLine failed;
  failed.exit = true;
  failed.exitStatus = 2;
  return failed;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& err) {
  CommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // first non-switch argument
    if (arg == "--") break;
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    // Refuses ---loop and -=true, where no name follows the dashes.
    if (name.empty() || name[0] == '-' || name[0] == '=') return failWith(err, "bad switch syntax: " + arg);
    std::string value;
    const std::size_t eq = name.find('=');
    const bool hasValue = eq != std::string::npos;
    if (hasValue) {
      // For -loop=false the name is loop and the value false; -loop= gives an empty value, which
      // parseBool refuses.
      value = name.substr(eq + 1);
      name.erase(eq);
    }
    // Help is not in boolSwitches, so it has to be caught before findSwitch rejects it.
    if (name == "h" || name == "help") {
      err << usageText;
      result.exit = true;
      return result;
    }
    const BoolSwitch* boolSwitch = findSwitch(name);
    if (!boolSwitch) return failWith(err, "unknown switch: -" + name);
    bool on = true;
    if (hasValue && !parseBool(value, on))
      return failWith(err, "invalid value \"" + value + "\" for switch -" + name + ": expected true or false");
    result.*(boolSwitch->field) = on;
  }
  return result;
}
