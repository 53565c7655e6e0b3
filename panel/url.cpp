// glowtessera panels: reading a --panel URL.
#include "panel/url.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "pixel/whole_number.h"

namespace {

// The universes a frame may use: E1.31 allows 1 to 63999, Art-Net's 15-bit port
// address 0 to 32767; the frame takes the first and as many more as it needs.
struct SchemeRules {
  Protocol protocol;
  std::uint16_t port;
  bool hasUniverse;
  // Both bounds are inclusive. The zeros for ddp let its default universe pass the range check in
  // parseUrl.
  std::uint32_t firstUniverse, lowestUniverse, highestUniverse;
};

const std::map<std::string, SchemeRules>& schemes() {
  static const std::map<std::string, SchemeRules> rules = {
      {"ddp", {Protocol::Ddp, ddpPort, false, 0, 0, 0}},
      {"e131", {Protocol::E131, e131Port, true, 1, 1, 63999}},
      {"artnet", {Protocol::ArtNet, artNetPort, true, 0, 0, 32767}},
  };
  return rules;
}

// A plain decimal number: digits with at most one point, nothing else.
std::optional<double> parseDecimal(const std::string& text) {
  // Checked by hand because stod alone also takes signs, exponents, "inf" and trailing text. Here
  // "0.5", ".5" and "5." pass, while "-1", "1e3", "." and an empty text do not.
  std::size_t digits = 0, points = 0;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
    else if (c == '.') ++points;
    else return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  return std::stod(text);
}

// The names an option takes, in the order the help lists them.
template <typename T>
using Choices = std::vector<std::pair<std::string, T>>;

template <typename T>
std::string choose(const Choices<T>& choices, const std::string& key, const std::string& value, T& field) {
  // The list grows while the search goes on, so it is complete exactly when nothing matched:
  // map=zigzag gives "map wants rows|serpentine|columns|serpentine-columns" and the refused value.
  std::string names;
  for (const auto& [name, choice] : choices) {
    if (name == value) {
      field = choice;
      return {};
    }
    names += (names.empty() ? "" : "|") + name;
  }
  return key + " wants " + names + ", not \"" + value + "\"";
}

std::string setNumber(const std::string& key, const std::string& value, double low, double high, double& field) {
  const auto number = parseDecimal(value);
  if (!number || *number < low || *number > high) {
    char range[64];
    // %g prints the bounds briefly, 0.1 rather than the 0.100000 that std::to_string would give.
    std::snprintf(range, sizeof range, "%g to %g", low, high);
    return key + " wants a number from " + range + ", not \"" + value + "\"";
  }
  field = *number;
  return {};
}

// A whole number in [low, high]; step > 1 also wants a multiple of it.
template <typename T>
std::string setWhole(const std::string& key, const std::string& value, std::uint32_t low, std::uint32_t high, T& field,
                     std::uint32_t step = 1) {
  const auto number = parseWholeNumber<std::uint32_t>(value);
  // With size's range of 16 to 256 in steps of 16, 48 passes and 40 fails, as 40 % 16 is 8. The
  // default step of 1 leaves no remainder. The caller's high must fit T, because the cast below
  // does not check it.
  if (!number || *number < low || *number > high || *number % step != 0) {
    const std::string steps = step > 1 ? " in steps of " + std::to_string(step) : "";
    return key + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) + steps +
           ", not \"" + value + "\"";
  }
  field = static_cast<T>(*number);
  return {};
}

// COLUMNSxROWS of sub-panels, each 1 to 16.
std::string setTiles(const std::string& value, PanelGeometry& geometry) {
  const std::size_t x = value.find('x');
  const auto across = parseWholeNumber<std::uint32_t>(value.substr(0, x));
  // Without an x, find gives npos and the first substr takes the whole value, so the missing
  // second half must be caught here. The lower bound of 1 matters later: checkGeometry divides by
  // both counts.
  const auto down = x == std::string::npos ? std::nullopt : parseWholeNumber<std::uint32_t>(value.substr(x + 1));
  if (!across || !down || *across < 1 || *across > 16 || *down < 1 || *down > 16)
    return "tiles wants COLUMNSxROWS, each from 1 to 16, not \"" + value + "\"";
  geometry.tilesAcross = static_cast<int>(*across);
  geometry.tilesDown = static_cast<int>(*down);
  return {};
}

// A dotted IPv4 address: four whole numbers up to 255.
std::string setInterface(const std::string& value, std::string& field) {
  std::size_t parts = 0, at = 0;
  for (; at <= value.size() && parts < 5; ++parts) {
    const std::size_t dot = std::min(value.find('.', at), value.size());
    const auto part = parseWholeNumber<std::uint32_t>(value.substr(at, dot - at));
    if (!part || *part > 255) break;
    at = dot + 1;
  }
  if (parts != 4 || at != value.size() + 1) return "interface wants an IPv4 address such as 192.168.1.10, not \"" + value + "\"";
  field = value;
  return {};
}

using OptionSetter = std::function<std::string(const std::string& value, PanelSpec& spec)>;

const std::map<std::string, OptionSetter>& optionSetters() {
  static const Choices<Wiring> wirings = {{"rows", Wiring::Rows},
                                          {"serpentine", Wiring::Serpentine},
                                          {"columns", Wiring::Columns},
                                          {"serpentine-columns", Wiring::SerpentineColumns}};
  static const Choices<StartCorner> corners = {{"top-left", StartCorner::TopLeft},
                                               {"top-right", StartCorner::TopRight},
                                               {"bottom-left", StartCorner::BottomLeft},
                                               {"bottom-right", StartCorner::BottomRight}};
  static const Choices<std::size_t> slotCounts = {{"510", 510}, {"512", 512}};
  static const Choices<int> turns = {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}};
  // Each setter checks its own value alone and writes its field only when the value is good, so
  // options may come in any order. Rules that join several options wait for checkOptionsFit and
  // checkGeometry. The lambdas can use the choice lists without capturing them because those are
  // static.
  static const std::map<std::string, OptionSetter> setters = {
      {"map", [](const std::string& v, PanelSpec& s) { return choose(wirings, "map", v, s.geometry.layout.wiring); }},
      {"start", [](const std::string& v, PanelSpec& s) { return choose(corners, "start", v, s.geometry.layout.start); }},
      {"rotate", [](const std::string& v, PanelSpec& s) { return choose(turns, "rotate", v, s.geometry.layout.rotate); }},
      {"size", [](const std::string& v, PanelSpec& s) { return setWhole("size", v, 16, 256, s.geometry.size, 16); }},
      {"tiles", [](const std::string& v, PanelSpec& s) { return setTiles(v, s.geometry); }},
      {"tile-map", [](const std::string& v, PanelSpec& s) { return choose(wirings, "tile-map", v, s.geometry.tileWiring); }},
      {"tile-start", [](const std::string& v, PanelSpec& s) { return choose(corners, "tile-start", v, s.geometry.tileStart); }},
      {"slots", [](const std::string& v, PanelSpec& s) { return choose(slotCounts, "slots", v, s.slots); }},
      {"priority", [](const std::string& v, PanelSpec& s) { return setWhole("priority", v, 0, 200, s.priority); }},
      {"sync", [](const std::string& v, PanelSpec& s) { return setWhole("sync", v, 0, 63999, s.sync); }},
      {"ttl", [](const std::string& v, PanelSpec& s) { return setWhole("ttl", v, 1, 255, s.ttl); }},
      {"interface", [](const std::string& v, PanelSpec& s) { return setInterface(v, s.interface); }},
      {"limit", [](const std::string& v, PanelSpec& s) { return setWhole("limit", v, 1, 10000000, s.limit.budget); }},
      {"ma", [](const std::string& v, PanelSpec& s) { return setWhole("ma", v, 1, 1000, s.limit.milliampsPerChannel); }},
      {"brightness", [](const std::string& v, PanelSpec& s) { return setNumber("brightness", v, 0, 1, s.brightness); }},
      {"gamma", [](const std::string& v, PanelSpec& s) { return setNumber("gamma", v, 0.1, 10, s.gamma); }},
  };
  return setters;
}

std::string parseQuery(const std::string& query, PanelSpec& spec, std::set<std::string>& seen) {
  std::size_t at = 0;
  // The test is <= so that the text after a last "&" is still read. An empty query or a trailing
  // "&" therefore yields one empty pair, which is refused as an unknown option.
  while (at <= query.size()) {
    const std::size_t amp = std::min(query.find('&', at), query.size());
    const std::string pair = query.substr(at, amp - at);
    at = amp + 1;
    const std::size_t eq = pair.find('=');
    const std::string key = pair.substr(0, eq);
    const auto setter = optionSetters().find(key);
    if (setter == optionSetters().end()) return "unknown option \"" + key + "\"";
    if (eq == std::string::npos || eq + 1 == pair.size()) return "option " + key + " needs a value";
    // The set rejects repeats, and it also tells checkOptionsFit which options were written out.
    if (!seen.insert(key).second) return "option " + key + " is given twice";
    const std::string error = setter->second(pair.substr(eq + 1), spec);
    if (!error.empty()) return error;
  }
  return {};
}

// The sub-panels must split the matrix evenly, and only square ones turn by 90.
std::string checkGeometry(const PanelGeometry& geometry) {
  const int size = geometry.size;
  // Size 32 with tiles 2x4 gives sub-panels 16 wide and 8 high; with tiles 3x1 it is refused, as
  // 32 % 3 is 2.
  if (size % geometry.tilesAcross != 0 || size % geometry.tilesDown != 0)
    return "tiles " + std::to_string(geometry.tilesAcross) + "x" + std::to_string(geometry.tilesDown) +
           " do not split size " + std::to_string(size) + " into whole sub-panels";
  // The matrix is size by size, so equal counts mean square sub-panels. A 16 by 8 one turned by 90
  // degrees would no longer fit its place.
  const bool square = geometry.tilesAcross == geometry.tilesDown;
  if (!square && (geometry.layout.rotate == 90 || geometry.layout.rotate == 270))
    return "rotate " + std::to_string(geometry.layout.rotate) + " needs square sub-panels";
  return {};
}

// Options that only some protocols or only multicast take.
std::string checkOptionsFit(const PanelSpec& spec, const std::set<std::string>& given) {
  // The checks go by the options given, not by the values in spec, which cannot show whether a
  // default was written out: priority is refused for ddp even at its default value.
  const bool ddp = spec.protocol == Protocol::Ddp, e131 = spec.protocol == Protocol::E131;
  if (given.count("priority") && !e131) return "priority is for e131 only";
  if ((given.count("slots") || given.count("sync")) && ddp) return "ddp has no universes: slots and sync are for e131 and artnet";
  // The setter accepts up to 63999 because it does not know the protocol; Art-Net's narrower range
  // is applied here.
  if (spec.protocol == Protocol::ArtNet && spec.sync > 1) return "sync for artnet wants 0 or 1 (ArtSync after each frame)";
  for (const char* key : {"ttl", "interface"})
    if (given.count(key) && !spec.multicast) return std::string(key) + " is for e131 multicast only";
  return checkGeometry(spec.geometry);
}

// The frame's universes must all exist.
std::string checkUniverses(const PanelSpec& spec, std::uint32_t highest) {
  if (spec.protocol == Protocol::Ddp) return {};
  const std::size_t count = universesFor(3 * static_cast<std::size_t>(spec.geometry.leds()), spec.slots);
  // The last universe used is first + count - 1. On Art-Net a frame of two universes may start at
  // 32766, but from 32767 it would need 32768 and is refused.
  if (spec.firstUniverse + count - 1 <= highest) return {};
  return "the first universe " + std::to_string(spec.firstUniverse) + " leaves no room: the frame takes " +
         std::to_string(count) + " universes and the last is " + std::to_string(highest);
}

// An E1.31 group given directly, 239.255.hi.lo: universe hi * 256 + lo.
std::optional<std::uint32_t> groupUniverse(const std::string& host) {
  const std::string prefix = "239.255.";
  if (host.rfind(prefix, 0) != 0) return std::nullopt;
  const std::size_t dot = host.find('.', prefix.size());
  if (dot == std::string::npos) return std::nullopt;
  const auto hi = parseWholeNumber<std::uint32_t>(host.substr(prefix.size(), dot - prefix.size()));
  const auto lo = parseWholeNumber<std::uint32_t>(host.substr(dot + 1));
  if (!hi || !lo || *hi > 255 || *lo > 255) return std::nullopt;
  return *hi * 256 + *lo;
}

// HOST or [IPV6], then :PORT. Returns an error text.
std::string parseAuthority(const std::string& authority, PanelSpec& spec) {
  // hostEnd ends up just past the host, brackets included. For "[::1]:4048" the bracket closes at
  // 4, the host is "::1" and hostEnd is 5, where the colon must stand. Without brackets the first
  // colon ends the host, so a bare "::1" leaves it empty and is refused.
  std::size_t hostEnd = 0;
  if (!authority.empty() && authority[0] == '[') {
    hostEnd = authority.find(']');
    if (hostEnd == std::string::npos) return "unclosed [ in the host";
    spec.host = authority.substr(1, hostEnd - 1);
    ++hostEnd;
  } else {
    hostEnd = std::min(authority.find(':'), authority.size());
    spec.host = authority.substr(0, hostEnd);
  }
  if (spec.host.empty()) return "no host";
  for (const char c : spec.host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '_' && c != '%')
      return "the host \"" + spec.host + "\" has a character a host name cannot have";
  // With no port given, the scheme's default stays, so parseUrl has to set spec.port before
  // calling this.
  if (hostEnd == authority.size()) return {};
  if (authority[hostEnd] != ':') return "unexpected text after the host";
  const auto port = parseWholeNumber<std::uint32_t>(authority.substr(hostEnd + 1));
  if (!port || *port < 1 || *port > 65535) return "the port must be a whole number from 1 to 65535";
  spec.port = static_cast<std::uint16_t>(*port);
  return {};
}

// "multicast", or a group given directly, picks E1.31 multicast; a group
// names the first universe.
std::string readMulticast(PanelSpec& spec, std::optional<std::uint32_t>& universe) {
  const auto group = groupUniverse(spec.host);
  spec.multicast = spec.host == "multicast" || group;
  if (!spec.multicast) return {};
  if (spec.protocol != Protocol::E131) return "multicast is for e131 only";
  if (group && universe && *universe != *group)
    return "the group " + spec.host + " is universe " + std::to_string(*group) + ", not the first universe " +
           std::to_string(*universe);
  if (group) universe = group;
  return {};
}

std::string parseUrl(const std::string& url, PanelSpec& spec) {
  const std::size_t sep = url.find("://");
  if (sep == std::string::npos) return "it does not start with ddp://, e131:// or artnet://";
  const auto scheme = schemes().find(url.substr(0, sep));
  if (scheme == schemes().end()) return "unknown protocol \"" + url.substr(0, sep) + "\": use ddp, e131 or artnet";
  const SchemeRules& rules = scheme->second;
  spec.protocol = rules.protocol;
  spec.port = rules.port;

  const std::string rest = url.substr(sep + 3);
  const std::size_t queryAt = std::min(rest.find('?'), rest.size());
  const std::size_t pathAt = std::min(rest.find('/'), queryAt);
  std::string error = parseAuthority(rest.substr(0, pathAt), spec);
  if (!error.empty()) return error;
  std::optional<std::uint32_t> universe;
  if (pathAt < queryAt) {
    if (!rules.hasUniverse) return "ddp has no universes: nothing may follow the host and port";
    universe = parseWholeNumber<std::uint32_t>(rest.substr(pathAt + 1, queryAt - pathAt - 1));
    if (!universe) return "the first universe must be a whole number";
  }
  error = readMulticast(spec, universe);
  if (!error.empty()) return error;
  // The check has to precede the cast to 16 bits, which would turn 65537 into 1.
  const std::uint32_t first = universe.value_or(rules.firstUniverse);
  if (first < rules.lowestUniverse || first > rules.highestUniverse)
    return "the first universe must be a whole number from " + std::to_string(rules.lowestUniverse) + " to " +
           std::to_string(rules.highestUniverse);
  spec.firstUniverse = static_cast<std::uint16_t>(first);
  std::set<std::string> given;
  if (queryAt < rest.size()) error = parseQuery(rest.substr(queryAt + 1), spec, given);
  // This needs the protocol, the multicast flag and all options in place, so it runs after the
  // query. checkUniverses comes last because size and slots decide how many universes a frame
  // takes.
  if (error.empty()) error = checkOptionsFit(spec, given);
  return error.empty() ? checkUniverses(spec, rules.highestUniverse) : error;
}

}  // namespace

std::string parsePanelUrl(const std::string& url, PanelSpec& spec) {
  // The reset keeps settings of an earlier URL from leaking into this one. It also means url must
  // not refer to spec.url itself, which would be emptied before it is read. After an error, spec
  // may be partly filled.
  spec = PanelSpec{};
  spec.url = url;
  const std::string error = parseUrl(url, spec);
  return error.empty() ? error : "bad --panel \"" + url + "\": " + error;
}

std::string parsePanelOptions(const std::string& query, PanelSpec& spec) {
  // Here the set only catches repeats. Unlike parsePanelUrl, this does not reset spec, so options
  // left out keep the caller's values. With no protocol or host read, only each option's own range
  // and the geometry are checked.
  std::set<std::string> given;
  const std::string error = parseQuery(query, spec, given);
  return error.empty() ? checkGeometry(spec.geometry) : error;
}
