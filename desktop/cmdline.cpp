// glowtessera: command-line parsing.
#include "desktop/cmdline.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "pixel/whole_number.h"

namespace {

// Turns the arguments into one CommandLine, reading them left to right so that a later switch
// overwrites an earlier one. On/off switches go through findSwitch and setBool, those with a value
// through setValue, and the lines of a settings file reach the same setters by way of
// applySetting. The setters return an error text, empty on success; parseCommandLine prints it
// with the usage, readSettings with the file's name and line number. The first error ends parsing
// with a result that tells the caller to exit with status 2.
constexpr const char* usageText =
    "Usage: glowtessera [switches]\n"
    "PHOTOSENSITIVITY WARNING: the demo flashes white on every beat and fades through\n"
    "white; it may trigger seizures in people with photosensitive epilepsy. -gentle\n"
    "tames every flash.\n"
    "  -fullscreen\n"
    "    \tStart in full screen (F11 or Alt+Enter switches at any time)\n"
    "  -gentle\n"
    "    \tTame every flash to pass the photosensitivity limits: softer beat flashes\n"
    "    \tand fades to white, a flashing picture dimmed as a whole\n"
    "  -loop\n"
    "    \tRun the demo in a loop\n"
    "  -no-window\n"
    "    \tPlay without a window, for LED panels only (see -panel)\n"
    "  -silent\n"
    "    \tPlay without sound and without opening any audio device; the music's\n"
    "    \tclock runs on as if it played\n"
    "  -together\n"
    "    \tPlay in step with every other together player by the wall clock: the show\n"
    "    \thas looped since 2026-01-01T00:00:00Z, or starts at -start-at\n"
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
    "    \tsends each universe to 239.255.hi.lo, with &ttl=1&interface=ADDR\n"
    "  -start-at TIME\n"
    "    \tA together show that starts at TIME, ISO 8601 (2026-12-24T18:00:00Z, or with\n"
    "    \t+hh:mm) or Unix seconds: black until then, joined in progress after; it plays\n"
    "    \tonce, or pass after pass with -loop\n"
    "  -config FILE\n"
    "    \tRead settings from FILE, one \"name = value\" a line (loop = true,\n"
    "    \tpanel = URL, ...); # starts a comment line\n"
    "  -h, --help\n"
    "    \tShow this text and exit\n"
    "  --version\n"
    "    \tPrint the version and exit\n";

// The usage text and setValue's message spell this limit out too, so all three change together.
constexpr std::uint32_t maxFps = 1000;

// Ties a switch's name to the CommandLine member it sets, so one lookup serves every on/off
// switch.
struct BoolSwitch {
  const char* name;
  bool CommandLine::*field;
};

// A row here makes a switch known both on the command line and in settings files; the usage text
// is kept by hand.
constexpr BoolSwitch boolSwitches[] = {
    {"fullscreen", &CommandLine::fullscreen},
    {"loop", &CommandLine::loop},
    {"gentle", &CommandLine::gentle},
    {"no-window", &CommandLine::noWindow},
    {"silent", &CommandLine::silent},
    {"together", &CommandLine::together},
};

const BoolSwitch* findSwitch(const std::string& name) {
  for (const BoolSwitch& candidate : boolSwitches)
    if (name == candidate.name) return &candidate;
  return nullptr;
}

// Leaves value alone when the text is none of these spellings; "yes" or "tRUE" is refused.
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

// A command line that ends the program with status 2.
CommandLine failed() {
  // Starts from a fresh result, so nothing parsed before the error reaches the caller.
  CommandLine result;
  result.exit = true;
  result.exitStatus = 2;
  return result;
}

CommandLine failWith(std::ostream& err, const std::string& message) {
  err << message << "\n" << usageText;
  return failed();
}

bool parseFps(const std::string& text, std::uint32_t& value) {
  const auto fps = parseWholeNumber<std::uint32_t>(text);
  // 0 and 1001 are refused here, and value then keeps what it had.
  if (!fps || *fps < 1 || *fps > maxFps) return false;
  value = *fps;
  return true;
}

// These names take the next argument when no "=" is given. A new one also needs a case in setValue
// and, to work in settings files, a place in applySetting's list.
bool isValueSwitch(const std::string& name) {
  return name == "fps" || name == "panel" || name == "start-at" || name == "config";
}

// Stores a switch that takes a value; returns an error text.
std::string setValue(const std::string& name, const std::string& value, CommandLine& result) {
  if (name == "panel") {
    result.panels.push_back(value);
    return {};
  }
  if (name == "start-at") {
    result.startAt = parseWallTime(value);
    if (!result.startAt)
      return "invalid value \"" + value +
             "\" for switch -start-at: expected a time from 1970 to 2199 as 2026-12-24T18:00:00Z (ISO 8601, Z or "
             "+hh:mm) or Unix seconds";
    return {};
  }
  // Only fps is left here: both callers pass no other names than panel, start-at and fps.
  if (!parseFps(value, result.fps)) return "invalid value \"" + value + "\" for switch -fps: expected 1 to 1000";
  return {};
}

// Stores an on/off switch, on unless the value says otherwise; returns an error text.
std::string setBool(const BoolSwitch& boolSwitch, bool hasValue, const std::string& value, CommandLine& result) {
  bool on = true;
  if (hasValue && !parseBool(value, on))
    return "invalid value \"" + value + "\" for switch -" + boolSwitch.name + ": expected true or false";
  result.*(boolSwitch.field) = on;
  return {};
}

// The text without the blanks around it.
std::string trimmed(const std::string& text) {
  // The carriage return is there for files with Windows line ends, where getline may leave it on
  // the line.
  const char* blanks = " \t\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // For "  fps " the first kept character is 2 and the last 4, so 4 - 2 + 1 = 3 characters remain.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// One line of a settings file, not blank nor a comment; returns an error text.
std::string applySetting(const std::string& line, CommandLine& result) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return "expected name = value";
  const std::string name = trimmed(line.substr(0, eq));
  const std::string value = trimmed(line.substr(eq + 1));
  // config is left out, so a settings file cannot pull in another: the name ends up as an unknown
  // setting.
  if (name == "fps" || name == "panel" || name == "start-at") return setValue(name, value, result);
  const BoolSwitch* boolSwitch = findSwitch(name);
  if (!boolSwitch) return "unknown setting \"" + name + "\"";
  // A setting always counts as having a value, so "loop =" is an error, whereas a bare -loop means
  // on.
  return setBool(*boolSwitch, true, value, result);
}

// Reads a settings file into result; false after printing the one error.
bool readSettings(const std::string& path, CommandLine& result, std::ostream& err) {
  std::ifstream file(path);
  if (!file) {
    err << "glowtessera: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::string line;
  // Skipped lines are counted as well, so the number in an error matches the line in the file.
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string text = trimmed(line);
    // Only a "#" that opens the line makes a comment; further along it belongs to the value.
    if (text.empty() || text[0] == '#') continue;
    const std::string error = applySetting(text, result);
    if (error.empty()) continue;
    err << "glowtessera: " << path << ":" << number << ": " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& err) {
  CommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty argument or a lone "-" also ends parsing, without an error.
    if (arg.size() < 2 || arg[0] != '-') break;  // first non-switch argument
    if (arg == "--") break;
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    // With one or two dashes gone, this catches "---loop" and "-=true"; a bare "--" has already
    // ended the loop.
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
    if (name == "version") {
      result.version = true;
      result.exit = true;
      return result;
    }
    if (isValueSwitch(name)) {
      if (!hasValue && i + 1 == argc) return failWith(err, "switch needs an argument: -" + name);
      // The next argument is taken whatever it looks like: "-fps -loop" tries "-loop" as the frame
      // rate and fails. Advancing i keeps it from being read again as a switch.
      if (!hasValue) value = argv[++i];
      if (name == "config") {
        // readSettings has already printed its error, so this returns without adding the usage
        // text.
        if (!readSettings(value, result, err)) return failed();
        continue;
      }
      const std::string error = setValue(name, value, result);
      if (!error.empty()) return failWith(err, error);
      continue;
    }
    const BoolSwitch* boolSwitch = findSwitch(name);
    if (!boolSwitch) return failWith(err, "unknown switch: -" + name);
    const std::string error = setBool(*boolSwitch, hasValue, value, result);
    if (!error.empty()) return failWith(err, error);
  }
  // Done after the loop so that the order of switches does not matter: even a later
  // -together=false gives way to a start time.
  if (result.startAt) result.together = true;
  return result;
}
