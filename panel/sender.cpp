// glowtessera panels: every --panel of a run, sent each frame over UDP.
#include "panel/sender.h"

#include <cstdio>

#include "panel/cid.h"

namespace {

constexpr std::chrono::seconds recoveryTime{2};

// A socket for the panel: its address resolved now, or for multicast its hop
// limit and outgoing interface; an empty string, else the problem.
std::string openSocket(const PanelSpec& spec, UdpSocket& socket) {
  return spec.multicast ? openUdpMulticastSender(spec.ttl, spec.interface, socket)
                        : openUdpSender(spec.host, spec.port, socket);
}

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
    if (!error.empty()) return error;
    specs.push_back(spec);
  }
  return {};
}

PanelSender::PanelSender(const std::vector<PanelSpec>& specs, std::string program, std::ostream& log)
    : program_(std::move(program)), log_(log) {
  Cid cid{};
  if (needsCid(specs)) {
    std::string warning;
    cid = installationCid(defaultConfigDir(), warning);
    if (!warning.empty()) log_ << program_ << ": " << warning << "\n";
  }
  panels_.reserve(specs.size());
  try {
    for (const PanelSpec& spec : specs) {
      const EncoderSettings settings{spec.protocol, spec.firstUniverse, spec.slots, spec.priority, spec.sync, cid};
      Panel panel{spec, panelLook(spec.geometry, spec.brightness, spec.gamma), PanelEncoder(settings), {},
                  false, false, {}, 0, 0, 0.0};
      const std::string error = openSocket(spec, panel.socket);
      if (!error.empty()) {
        closeUdp(panel.socket);
        throw PanelError("panel " + spec.url + ": " + error);
      }
      panels_.push_back(panel);
    }
  } catch (...) {
    for (Panel& panel : panels_) closeUdp(panel.socket);
    throw;
  }
}

PanelSender::~PanelSender() {
  end();
  for (Panel& panel : panels_) closeUdp(panel.socket);
}

// A refused port answers every other send (the error of one send arrives
// with the next), so a panel counts as working again only after a quiet spell.
void PanelSender::report(Panel& panel, int error) {
  const auto now = std::chrono::steady_clock::now();
  if (error != 0) {
    if (!panel.failing)
      log_ << program_ << ": panel " << panel.spec.url << ": " << udpErrorText(error)
           << "; the demo goes on and keeps trying" << std::endl;
    panel.failing = true;
    panel.lastFailure = now;
  } else if (panel.failing && now - panel.lastFailure > recoveryTime) {
    log_ << program_ << ": panel " << panel.spec.url << ": sending again" << std::endl;
    panel.failing = false;
  }
}

// Connected, the socket hears of an unreachable port or network on a later
// send; without a route yet, connecting is tried again with the next frame.
// Multicast sends each universe to its own group and stays unconnected.
int PanelSender::connectOnce(Panel& panel) {
  if (panel.connected) return 0;
  const int error = panel.spec.multicast ? 0 : connectUdp(panel.socket);
  panel.connected = error == 0;
  return error;
}

// Every packet, without waiting; the first error, or 0.
int PanelSender::sendPackets(Panel& panel, const std::vector<Packet>& packets) {
  int error = 0;
  for (const Packet& packet : packets) {
    const int sent = panel.spec.multicast
                         ? sendUdpTo(panel.socket, e131MulticastGroup(packet.universe), panel.spec.port,
                                     packet.bytes.data(), packet.bytes.size())
                         : sendUdp(panel.socket, packet.bytes.data(), packet.bytes.size());
    if (error == 0) error = sent;
  }
  return error;
}

void PanelSender::send(const Frame& frame) {
  for (Panel& panel : panels_) {
    PanelPayload payload = panelPayload(frame, panel.look);
    const double milliamps = limitCurrent(payload, panel.spec.limit);
    ++panel.frames;
    if (panel.spec.limit.budget != 0 && milliamps > panel.spec.limit.budget) ++panel.dimmedFrames;
    if (milliamps > panel.worstMilliamps) panel.worstMilliamps = milliamps;
    int error = connectOnce(panel);
    if (error == 0) error = sendPackets(panel, panel.encoder.encode(payload));
    report(panel, error);
  }
}

void PanelSender::summarise(const Panel& panel) {
  char line[160];
  std::snprintf(line, sizeof line, "%llu frames sent; the worst frame asked for %.0f mA",
                static_cast<unsigned long long>(panel.frames), panel.worstMilliamps);
  log_ << program_ << ": panel " << panel.spec.url << ": " << line;
  if (panel.spec.limit.budget != 0)
    log_ << " (limit " << panel.spec.limit.budget << " mA: " << panel.dimmedFrames << " frames dimmed to fit)";
  log_ << std::endl;
}

void PanelSender::end() {
  if (ended_) return;
  ended_ = true;
  for (Panel& panel : panels_) {
    if (panel.frames == 0) continue;  // a stream that never began has nothing to end or sum up
    if (connectOnce(panel) == 0) sendPackets(panel, panel.encoder.terminate());
    summarise(panel);
  }
}
