// glowtessera panels: the E1.31 component identifier of this installation.
#include "panel/cid.h"

#include "panel/config_files.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <random>

namespace {

// Settles on a 16-byte identifier that stays the same from run to run. The kept file is tried
// first, then a random value is stored and read back, and last comes a hash of the host name. Both
// generated kinds pass through the UUID bit layout, while a value read from the file is taken as
// it stands.
constexpr const char* cidFileName = "e131-cid";

// Version 4, variant 1 (RFC 4122), whatever the other bits are.
Cid withUuidV4Layout(Cid cid) {
  cid[6] = static_cast<std::uint8_t>((cid[6] & 0x0F) | 0x40);
  cid[8] = static_cast<std::uint8_t>((cid[8] & 0x3F) | 0x80);
  return cid;
}

std::string uuidText(const Cid& cid) {
  std::string text;
  char hex[3];
  for (std::size_t i = 0; i < cid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02x", cid[i]);
    text += hex;
  }
  return text + "\n";
}

std::optional<Cid> parseUuid(const std::string& text) {
  Cid cid{};
  std::size_t byte = 0;
  // Stops at 16 bytes, so the newline that uuidText appends is not looked at.
  for (std::size_t i = 0; i < text.size() && byte < cid.size(); ++i) {
    if (text[i] == '-') continue;
    // Both digits are checked first because std::stoi throws when it finds no number. A hyphen may
    // stand between pairs but not inside one.
    if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return std::nullopt;
    cid[byte++] = static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16));
    ++i;
  }
  if (byte != cid.size()) return std::nullopt;
  return cid;
}

std::optional<Cid> readCid(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return std::nullopt;
  char text[64] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  return parseUuid(std::string(text, got));
}

Cid randomCid() {
  std::random_device source;  // the kernel's random source
  Cid cid{};
  for (auto& byte : cid) byte = static_cast<std::uint8_t>(source());
  return withUuidV4Layout(cid);
}

// FNV-1a over the host name, twice with different starting points: 16 bytes
// that are the same on every run on this machine.
Cid hostNameCid() {
  const std::string name = hostName();
  Cid cid{};
  for (int half = 0; half < 2; ++half) {
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ static_cast<std::uint64_t>(half);
    for (const char* c = name.c_str(); *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 0x100000001b3ULL;
    // Low byte first by shifting, so the result doesn't depend on the machine's byte order.
    for (int b = 0; b < 8; ++b) cid[static_cast<std::size_t>(half * 8 + b)] = static_cast<std::uint8_t>(hash >> (8 * b));
  }
  return withUuidV4Layout(cid);
}

}  // namespace

Cid installationCid(const std::string& configDir, std::string& warning) {
  const std::string path = configDir + "/" + cidFileName;
  if (const auto kept = readCid(path)) return *kept;
  const std::string error = storeFileOnce(configDir, path, uuidText(randomCid()));
  // Read back instead of returning the random value: storeFileOnce also succeeds when another
  // run's file is already there, and then that run's identifier must win.
  if (const auto stored = error.empty() ? readCid(path) : std::nullopt) return *stored;
  // No error text at this point means the file is in place but could not be read or parsed.
  warning = "cannot keep the E1.31 identity (" + (error.empty() ? path + ": unreadable" : error) +
            "); using one derived from the host name";
  return hostNameCid();
}
