// glowtessera panels: every --panel of a run, sent each frame over UDP.
#include "panel/sender.h"

#include <cstdio>
#include <memory>

#include "panel/cid.h"
#include "panel/lookup.h"
#include "panel/udp.h"

namespace {

// A link's network on UDP: the host looked up on a thread of its own; a
// socket connected to the address found (unicast), or sending each universe
// to its own group (multicast).
class UdpTransport final : public PanelTransport {
 public:
  // No lookup starts and no socket opens here; the link decides when to call lookUp() and
  // reopen().
  UdpTransport(const PanelSpec& spec, const UdpAddress& address)
      : spec_(spec), address_(address), lookup_(spec.host, spec.port) {}
  ~UdpTransport() override { closeUdp(socket_); }
  UdpTransport(const UdpTransport&) = delete;
  UdpTransport& operator=(const UdpTransport&) = delete;

  void lookUp() override { lookup_.start(); }

  std::optional<LookupAnswer> lookedUp() override {
    const std::optional<HostAnswer> answer = lookup_.take();
    if (!answer) return std::nullopt;
    // A failed lookup leaves address_ alone, so a reopen() after it still goes to the address
    // known before.
    if (!answer->problem.empty()) return LookupAnswer{{}, answer->problem};
    address_ = answer->address;
    return LookupAnswer{udpAddressText(address_), {}};
  }

  std::string reopen() override {
    // Opened beside the old socket, so that a failure returns with socket_ still as it was.
    UdpSocket fresh;
    const std::string problem = spec_.multicast ? openUdpMulticastSender(spec_.ttl, spec_.interface, fresh)
                                                : openUdpSender(address_, fresh);
    if (!problem.empty()) return problem;
    closeUdp(socket_);
    // UdpSocket is a bare handle without a destructor: this copy hands the ownership over, and
    // fresh must not be closed as well.
    socket_ = fresh;
    return {};
  }

  std::string send(const std::vector<Packet>& packets) override {
    int error = 0;
    for (const Packet& packet : packets) {
      const int sent = spec_.multicast ? sendUdpTo(socket_, e131MulticastGroup(packet.universe), spec_.port,
                                                   packet.bytes.data(), packet.bytes.size())
                                       : sendUdp(socket_, packet.bytes.data(), packet.bytes.size());
      // Keeps the first error but goes on sending, so one failing universe does not hold back the
      // rest: results 0, 5, 7 report 5.
      if (error == 0) error = sent;
    }
    return error == 0 ? std::string() : udpErrorText(error);
  }

 private:
  PanelSpec spec_;
  UdpAddress address_;
  HostLookup lookup_;
  UdpSocket socket_;
};

bool needsCid(const std::vector<PanelSpec>& specs) {
  for (const PanelSpec& spec : specs)
    if (spec.protocol == Protocol::E131) return true;
  return false;
}

}  // namespace

std::string parsePanelUrls(const std::vector<std::string>& urls, std::vector<PanelSpec>& specs) {
  specs.clear();
  for (const std::string& url : urls) {
    PanelSpec spec;
    const std::string error = parsePanelUrl(url, spec);
    // Stops at the first bad URL; the specs read before it stay in the vector.
    if (!error.empty()) return error;
    specs.push_back(spec);
  }
  return {};
}

PanelSender::PanelSender(const std::vector<PanelSpec>& specs, std::string program, std::ostream& log,
                         UnknownHost unknown)
    : program_(std::move(program)), log_(log) {
  Cid cid{};
  // The identifier is fetched only when some panel speaks E1.31, so other runs neither touch the
  // configuration directory nor warn about it. One value serves all panels.
  if (needsCid(specs)) {
    std::string warning;
    cid = installationCid(defaultConfigDir(), warning);
    if (!warning.empty()) log_ << program_ << ": " << warning << "\n";
  }
  panels_.reserve(specs.size());
  for (const PanelSpec& spec : specs) {
    const EncoderSettings settings{spec.protocol, spec.firstUniverse, spec.slots, spec.priority, spec.sync, cid};
    panels_.push_back({spec, panelLook(spec.geometry, spec.brightness, spec.gamma), PanelEncoder(settings),
                       openLink(spec, unknown), 0, 0, 0.0});
  }
}

// An address written out is taken at once, a name looked up: now with
// Fails, else in the background by the link.
PanelLink PanelSender::openLink(const PanelSpec& spec, UnknownHost unknown) {
  UdpAddress address;
  // A numeric-only attempt tells an address from a name without waiting, and fills in address when
  // it succeeds. Multicast skips it, since its groups come from the universes.
  const bool named = !spec.multicast && !resolveUdp(spec.host, spec.port, true, address).empty();
  std::string found;
  if (named && unknown == UnknownHost::Fails) {
    const std::string problem = resolveUdp(spec.host, spec.port, false, address);
    // Thrown while the constructor runs, so ~PanelSender() is not called: panels set up earlier
    // are dropped without end() or a summary.
    if (!problem.empty()) throw PanelError("panel " + spec.url + ": " + problem);
    found = udpAddressText(address);
  }
  return PanelLink(std::make_unique<UdpTransport>(spec, address), named ? spec.host : "", found,
                   program_ + ": panel " + spec.url, log_);
}

PanelSender::~PanelSender() { end(); }

void PanelSender::send(const Frame& frame) {
  // Read once, so every panel's retry times are measured from the same moment within a frame.
  const auto now = PanelLink::Clock::now();
  for (Panel& panel : panels_) {
    PanelPayload payload = panelPayload(frame, panel.look);
    // Has to come before encode(), which sends the payload as it stands here and keeps it for the
    // stream's end.
    const double milliamps = limitCurrent(payload, panel.spec.limit);
    ++panel.frames;
    // A budget of 0 means no limit. With 2000 mA, a frame of 2600 counts as dimmed and one of
    // exactly 2000 does not.
    if (panel.spec.limit.budget != 0 && milliamps > panel.spec.limit.budget) ++panel.dimmedFrames;
    if (milliamps > panel.worstMilliamps) panel.worstMilliamps = milliamps;
    // Encoding happens even while the link cannot send, so sequence numbers move on with the
    // frames.
    panel.link.send(panel.encoder.encode(payload), now);
  }
}

void PanelSender::summarise(const Panel& panel) {
  char line[160];
  // Only the two numbers go through the fixed buffer; the URL may have any length and is streamed
  // separately.
  std::snprintf(line, sizeof line, "%llu frames sent; the worst frame asked for %.0f mA",
                static_cast<unsigned long long>(panel.frames), panel.worstMilliamps);
  log_ << program_ << ": panel " << panel.spec.url << ": " << line;
  if (panel.spec.limit.budget != 0)
    log_ << " (limit " << panel.spec.limit.budget << " mA: " << panel.dimmedFrames << " frames dimmed to fit)";
  log_ << std::endl;
}

void PanelSender::end() {
  if (ended_) return;
  // Set before the work, so the destructor's call after an explicit end() finds nothing left to
  // do.
  ended_ = true;
  for (Panel& panel : panels_) {
    if (panel.frames == 0) continue;  // a stream that never began has nothing to end or sum up
    panel.link.sendLast(panel.encoder.terminate());
    summarise(panel);
  }
}
