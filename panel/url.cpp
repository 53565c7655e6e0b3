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

// The universes a frame uses: E1.31 allows 1 to 63999, Art-Net's 15-bit port
// address 0 to 32767; the frame takes the first and the next.
struct SchemeRules {
  Protocol protocol;
  std::uint16_t port;
  bool hasUniverse;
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
    std::snprintf(range, sizeof range, "%g to %g", low, high);
    return key + " wants a number from " + range + ", not \"" + value + "\"";
  }
  field = *number;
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
  static const Choices<int> turns = {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}};
  static const std::map<std::string, OptionSetter> setters = {
      {"map", [](const std::string& v, PanelSpec& s) { return choose(wirings, "map", v, s.layout.wiring); }},
      {"start", [](const std::string& v, PanelSpec& s) { return choose(corners, "start", v, s.layout.start); }},
      {"rotate", [](const std::string& v, PanelSpec& s) { return choose(turns, "rotate", v, s.layout.rotate); }},
      {"brightness", [](const std::string& v, PanelSpec& s) { return setNumber("brightness", v, 0, 1, s.brightness); }},
      {"gamma", [](const std::string& v, PanelSpec& s) { return setNumber("gamma", v, 0.1, 10, s.gamma); }},
  };
  return setters;
}

std::string parseQuery(const std::string& query, PanelSpec& spec) {
  std::set<std::string> seen;
  std::size_t at = 0;
  while (at <= query.size()) {
    const std::size_t amp = std::min(query.find('&', at), query.size());
    const std::string pair = query.substr(at, amp - at);
    at = amp + 1;
    const std::size_t eq = pair.find('=');
    const std::string key = pair.substr(0, eq);
    const auto setter = optionSetters().find(key);
    if (setter == optionSetters().end()) return "unknown option \"" + key + "\"";
    if (eq == std::string::npos || eq + 1 == pair.size()) return "option " + key + " needs a value";
    if (!seen.insert(key).second) return "option " + key + " is given twice";
    const std::string error = setter->second(pair.substr(eq + 1), spec);
    if (!error.empty()) return error;
  }
  return {};
}

// HOST or [IPV6], then :PORT. Returns an error text.
std::string parseAuthority(const std::string& authority, PanelSpec& spec) {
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
  if (hostEnd == authority.size()) return {};
  if (authority[hostEnd] != ':') return "unexpected text after the host";
  const auto port = parseWholeNumber<std::uint32_t>(authority.substr(hostEnd + 1));
  if (!port || *port < 1 || *port > 65535) return "the port must be a whole number from 1 to 65535";
  spec.port = static_cast<std::uint16_t>(*port);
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
  spec.firstUniverse = static_cast<std::uint16_t>(rules.firstUniverse);

  const std::string rest = url.substr(sep + 3);
  const std::size_t queryAt = std::min(rest.find('?'), rest.size());
  const std::size_t pathAt = std::min(rest.find('/'), queryAt);
  std::string error = parseAuthority(rest.substr(0, pathAt), spec);
  if (!error.empty()) return error;
  if (pathAt < queryAt) {
    if (!rules.hasUniverse) return "ddp has no universes: nothing may follow the host and port";
    const auto universe = parseWholeNumber<std::uint32_t>(rest.substr(pathAt + 1, queryAt - pathAt - 1));
    if (!universe || *universe < rules.lowestUniverse || *universe >= rules.highestUniverse)
      return "the first universe must be a whole number from " + std::to_string(rules.lowestUniverse) + " to " +
             std::to_string(rules.highestUniverse - 1) + " (the frame takes it and the next)";
    spec.firstUniverse = static_cast<std::uint16_t>(*universe);
  }
  if (queryAt < rest.size()) return parseQuery(rest.substr(queryAt + 1), spec);
  return {};
}

}  // namespace

std::string parsePanelUrl(const std::string& url, PanelSpec& spec) {
  spec = PanelSpec{};
  spec.url = url;
  const std::string error = parseUrl(url, spec);
  return error.empty() ? error : "bad --panel \"" + url + "\": " + error;
}
