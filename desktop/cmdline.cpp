// glowtessera: command-line parsing.
#include "desktop/cmdline.h"

#include <string>

#include "pixel/whole_number.h"

namespace {

constexpr const char* usageText =
    "Usage: glowtessera [switches]\n"
    "PHOTOSENSITIVITY WARNING: the demo flashes white on every beat and fades through\n"
    "white; it may trigger seizures in people with photosensitive epilepsy. -gentle\n"
    "tames every flash.\n"
    "  -fullscreen\n"
    "    \tStart in full screen (F11 or Alt+Enter switches at any time)\n"
    "  -gentle\n"
    "    \tTame every flash: the picture's brightness swings slowly enough to pass\n"
    "    \tthe photosensitivity limits\n"
    "  -loop\n"
    "    \tRun the demo in a loop\n"
    "  -no-window\n"
    "    \tPlay without a window, for LED panels only (see -panel)\n"
    "  -fps int\n"
    "    \tFrames per second without a window, 1 to 1000 (default 60)\n"
    "  -panel URL\n"
    "    \tAlso send every frame to an LED panel (repeatable):\n"
    "    \tddp://HOST[:PORT], e131://HOST[:PORT][/UNIVERSE], artnet://HOST[:PORT][/UNIVERSE],\n"
    "    \toptions ?map=rows|serpentine|columns|serpentine-columns&start=top-left|top-right|\n"
    "    \tbottom-left|bottom-right&rotate=0|90|180|270&brightness=0..1&gamma=G,\n"
    "    \t&size=16..256&tiles=CxR&tile-map=rows|serpentine&tile-start=CORNER (sub-panels),\n"
    "    \t&slots=510|512&priority=0..200 (e131)&sync=UNIVERSE (e131) or 1 (artnet),\n"
    "    \t&limit=MA&ma=20 (current budget, mA per full channel); e131://multicast[/UNIVERSE]\n"
    "    \tsends each universe to 239.255.hi.lo, with &ttl=1&interface=ADDR\n";

constexpr std::uint32_t maxFps = 1000;

struct BoolSwitch {
  const char* name;
  bool CommandLine::*field;
};

constexpr BoolSwitch boolSwitches[] = {
    {"fullscreen", &CommandLine::fullscreen},
    {"loop", &CommandLine::loop},
    {"gentle", &CommandLine::gentle},
    {"no-window", &CommandLine::noWindow},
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

CommandLine failWith(std::ostream& err, const std::string& message) {
  err << message << "\n" << usageText;
  CommandLine failed;
  failed.exit = true;
  failed.exitStatus = 2;
  return failed;
}

bool parseFps(const std::string& text, std::uint32_t& value) {
  const auto fps = parseWholeNumber<std::uint32_t>(text);
  if (!fps || *fps < 1 || *fps > maxFps) return false;
  value = *fps;
  return true;
}

bool isValueSwitch(const std::string& name) { return name == "fps" || name == "panel"; }

// Stores a switch that takes a value; returns an error text.
std::string setValue(const std::string& name, const std::string& value, CommandLine& result) {
  if (name == "panel") {
    result.panels.push_back(value);
    return {};
  }
  if (!parseFps(value, result.fps)) return "invalid value \"" + value + "\" for switch -fps: expected 1 to 1000";
  return {};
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
      result.exit = true;
      return result;
    }
    if (isValueSwitch(name)) {
      if (!hasValue && i + 1 == argc) return failWith(err, "switch needs an argument: -" + name);
      const std::string error = setValue(name, hasValue ? value : std::string(argv[++i]), result);
      if (!error.empty()) return failWith(err, error);
      continue;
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
