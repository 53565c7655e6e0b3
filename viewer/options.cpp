// glowtessera-panel-view: command-line parsing.
#include "viewer/options.h"

#include <map>
#include <optional>

#include "pixel/whole_number.h"
#include "panel/url.h"

namespace {

// Turns the argument list into a ParsedViewOptions in two passes. The first gathers each named
// option's text in a map; the second converts the texts and checks them against each other once
// the list of listens is known. The first problem found ends the parse and comes back as a message
// in error, so a caller has to look at error, help and version before using options.
struct ProtocolDefaults {
  Protocol protocol;
  std::uint16_t port;
  std::uint16_t firstUniverse;
};

// std::map sorts by key, so without --protocol the listens come out as artnet, ddp, e131, not in
// the order written here.
const std::map<std::string, ProtocolDefaults>& protocols() {
  static const std::map<std::string, ProtocolDefaults> table = {
      {"ddp", {Protocol::Ddp, ddpPort, 0}},
      {"e131", {Protocol::E131, e131Port, 1}},
      {"artnet", {Protocol::ArtNet, artNetPort, 0}},
  };
  return table;
}

// Both bounds are inclusive: with 1 to 65535, 65535 passes, while 65536 or text that is no number
// gives nullopt.
std::optional<std::uint32_t> parseCount(const std::string& text, std::uint32_t low, std::uint32_t high) {
  const auto value = parseWholeNumber<std::uint32_t>(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Starts from a fresh result, so nothing parsed before the error reaches the caller.
ParsedViewOptions failure(const std::string& message) {
  ParsedViewOptions parsed;
  parsed.error = message;
  return parsed;
}

}  // namespace

ParsedViewOptions parseViewArgs(int argc, const char* const* argv) {
  ParsedViewOptions parsed;
  ViewOptions& options = parsed.options;
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help and version return at once and leave later arguments unread, but an unknown option
    // before them still fails first.
    if (arg == "-h" || arg == "--help") {
      parsed.help = true;
      return parsed;
    }
    if (arg == "--version") {
      parsed.version = true;
      return parsed;
    }
    if (arg == "--multicast") {
      options.multicast = true;
      continue;
    }
    // Only the first = splits, so --wiring=size=16&tiles=2x2 keeps size=16&tiles=2x2 whole as its
    // value. Without one, substr(0, npos) takes the whole argument as the name.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name != "--listen" && name != "--protocol" && name != "--port" && name != "--universe" && name != "--raw" &&
        name != "--frames" && name != "--wiring")
      return failure("unknown option \"" + arg + "\"");
    if (values.count(name)) return failure(name + " is given twice");
    if (eq == std::string::npos && i + 1 == argc) return failure(name + " needs a value");
    // The next argument is consumed whatever it looks like: --raw --help records to a file named
    // --help.
    values[name] = eq == std::string::npos ? argv[++i] : arg.substr(eq + 1);
    if (values[name].empty()) return failure(name + " needs a value");
  }
  if (values.count("--listen")) options.address = values["--listen"];
  if (values.count("--raw")) options.rawPath = values["--raw"];
  if (values.count("--frames")) {
    // 0 is refused because options.frames uses it for running until stopped.
    const auto frames = parseCount(values["--frames"], 1, UINT32_MAX);
    if (!frames) return failure("--frames wants a whole number from 1, not \"" + values["--frames"] + "\"");
    options.frames = *frames;
  }
  if (values.count("--wiring")) {
    PanelSpec wiring;
    const std::string error = parsePanelOptions(values["--wiring"], wiring);
    if (!error.empty()) return failure("--wiring: " + error);
    options.geometry = wiring.geometry;
    options.slots = wiring.slots;
  }
  // An unknown protocol name matches no entry and leaves the list empty, which the check below
  // reports.
  for (const auto& [name, defaults] : protocols())
    if (!values.count("--protocol") || values["--protocol"] == name)
      options.listens.push_back({defaults.protocol, defaults.port, defaults.firstUniverse});
  if (options.listens.empty()) return failure("--protocol wants ddp, e131 or artnet, not \"" + values["--protocol"] + "\"");
  const bool one = options.listens.size() == 1;
  if (values.count("--port")) {
    const auto port = parseCount(values["--port"], 1, 65535);
    if (!port) return failure("--port wants a whole number from 1 to 65535, not \"" + values["--port"] + "\"");
    if (!one) return failure("--port needs --protocol: the three protocols listen on three ports");
    options.listens[0].port = static_cast<std::uint16_t>(*port);
  }
  if (values.count("--universe")) {
    const auto universe = parseCount(values["--universe"], 0, 63998);
    if (!universe) return failure("--universe wants a whole number from 0 to 63998, not \"" + values["--universe"] + "\"");
    // DDP data carries a byte offset instead of a universe, so there is no first universe to set.
    if (!one || options.listens[0].protocol == Protocol::Ddp) return failure("--universe needs --protocol e131 or artnet");
    options.listens[0].firstUniverse = static_cast<std::uint16_t>(*universe);
  }
  // Checked last, since --multicast may stand before the --protocol it depends on.
  if (options.multicast && (!one || options.listens[0].protocol != Protocol::E131))
    return failure("--multicast needs --protocol e131");
  return parsed;
}

// The ports and first universes are typed into the text, so a change to the defaults in
// protocols() has to be repeated here.
const char* viewUsage() {
  return "usage: glowtessera-panel-view [options]\n"
         "Receives LED panel frames over DDP, E1.31 and Art-Net and shows them as the\n"
         "512x512 grid, or records them.\n"
         "\n"
         "options:\n"
         "  --listen ADDR      address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
         "  --protocol P       only ddp, e131 or artnet (default: all three, on ports 4048, 5568, 6454)\n"
         "  --port N           the port of the one --protocol\n"
         "  --universe N       the first of the frame's universes (default 1 for e131, 0 for artnet)\n"
         "  --multicast        e131: join the groups 239.255.hi.lo of those universes (and of the sync\n"
         "                     universe the data names), on the interface of --listen\n"
         "  --wiring OPTIONS   how the panel is wired, as in a --panel URL: size=N&tiles=CxR&tile-map=..&\n"
         "                     tile-start=..&map=..&start=..&rotate=..&slots=510|512\n"
         "  --raw FILE|-       record the frames as 256 little-endian 32-bit words each, no window\n"
         "  --frames N         stop after N frames\n"
         "  -h, --help         show this text\n"
         "  --version          print the version and exit\n"
         "Escape, closing the window, Ctrl-C or SIGTERM end it; a summary of what arrived\n"
         "and what was dropped goes to standard error, as does a line when a sender ends its stream.\n";
}
