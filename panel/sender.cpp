// glowtessera panels: every --panel of a run, sent each frame over UDP.
#include "panel/sender.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "panel/cid.h"

namespace {

constexpr std::chrono::seconds recoveryTime{2};

// A non-blocking datagram socket for the panel's address, resolved now.
int openSocket(const PanelSpec& spec, sockaddr_storage& address, socklen_t& addressLength) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(spec.host.c_str(), std::to_string(spec.port).c_str(), &hints, &found);
  if (status != 0) throw PanelError("panel " + spec.url + ": cannot resolve \"" + spec.host + "\": " + gai_strerror(status));
  const int fd = socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    freeaddrinfo(found);
    throw PanelError("panel " + spec.url + ": no socket: " + std::strerror(errno));
  }
  const int on = 1;
  // Art-Net and E1.31 controllers are often reached by broadcast.
  if (found->ai_family == AF_INET) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  addressLength = found->ai_addrlen;
  freeaddrinfo(found);
  return fd;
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
      Panel panel{spec, panelLook(spec.layout, spec.brightness, spec.gamma),
                  PanelEncoder(spec.protocol, spec.firstUniverse, cid), -1, {}, 0, false, false, {}};
      panel.socket = openSocket(spec, panel.address, panel.addressLength);
      panels_.push_back(panel);
    }
  } catch (...) {
    for (const Panel& panel : panels_) close(panel.socket);
    throw;
  }
}

PanelSender::~PanelSender() {
  for (const Panel& panel : panels_) close(panel.socket);
}

// A refused port answers every other send (the error of one send arrives
// with the next), so a panel counts as working again only after a quiet spell.
void PanelSender::report(Panel& panel, int error) {
  const auto now = std::chrono::steady_clock::now();
  if (error != 0) {
    if (!panel.failing)
      log_ << program_ << ": panel " << panel.spec.url << ": " << std::strerror(error)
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
  if (!panel.connected)
    panel.connected = connect(panel.socket, reinterpret_cast<const sockaddr*>(&panel.address), panel.addressLength) == 0;
  return panel.connected ? 0 : errno;
}

void PanelSender::send(const Frame& frame) {
  for (Panel& panel : panels_) {
    int error = connectOnce(panel);
    if (error != 0) {
      report(panel, error);
      continue;
    }
    for (const Datagram& datagram : panel.encoder.encode(panelPayload(frame, panel.look)))
      if (::send(panel.socket, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && error == 0)
        error = errno;
    report(panel, error);
  }
}
