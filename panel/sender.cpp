// glowtessera panels: every --panel of a run, sent each frame over UDP.
#include "panel/sender.h"

#include "panel/cid.h"

namespace {

constexpr std::chrono::seconds recoveryTime{2};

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
      Panel panel{spec, panelLook(spec.layout, spec.brightness, spec.gamma),
                  PanelEncoder(spec.protocol, spec.firstUniverse, cid), {}, false, false, {}};
      const std::string error = openUdpSender(spec.host, spec.port, panel.socket);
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
int PanelSender::connectOnce(Panel& panel) {
  if (panel.connected) return 0;
  const int error = connectUdp(panel.socket);
  panel.connected = error == 0;
  return error;
}

void PanelSender::send(const Frame& frame) {
  for (Panel& panel : panels_) {
    int error = connectOnce(panel);
    if (error != 0) {
      report(panel, error);
      continue;
    }
    for (const Datagram& datagram : panel.encoder.encode(panelPayload(frame, panel.look))) {
      const int sent = sendUdp(panel.socket, datagram.data(), datagram.size());
      if (error == 0) error = sent;
    }
    report(panel, error);
  }
}
