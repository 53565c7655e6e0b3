// glowtessera panels: every --panel of a run, sent each frame over UDP.
#include "panel/sender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "panel/cid.h"

namespace {

constexpr std::chrono::seconds recoveryTime{2};

[[noreturn]] void failWith(const PanelSpec& spec, const std::string& what) {
  throw PanelError("panel " + spec.url + ": " + what + ": " + std::strerror(errno));
}

// An IPv4 socket for E1.31 multicast: its hop limit and outgoing interface.
int openMulticastSocket(const PanelSpec& spec) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) failWith(spec, "no socket");
  const unsigned char ttl = static_cast<unsigned char>(spec.ttl);
  in_addr interface{};
  const bool chosen = !spec.interface.empty() && inet_aton(spec.interface.c_str(), &interface) != 0;
  if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
      (chosen && setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0)) {
    close(fd);
    failWith(spec, "cannot send multicast" + (chosen ? " from " + spec.interface : std::string()));
  }
  return fd;
}

// The group of an E1.31 universe, on the panel's port.
sockaddr_in groupAddress(const PanelSpec& spec, std::uint16_t universe) {
  const auto group = e131MulticastGroup(universe);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(spec.port);
  std::memcpy(&address.sin_addr, group.data(), group.size());
  return address;
}

// A non-blocking datagram socket for the panel's address, resolved now.
int openSocket(const PanelSpec& spec, sockaddr_storage& address, socklen_t& addressLength) {
  if (spec.multicast) return openMulticastSocket(spec);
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
      const EncoderSettings settings{spec.protocol, spec.firstUniverse, spec.slots, spec.priority, spec.sync, cid};
      Panel panel{spec, panelLook(spec.geometry, spec.brightness, spec.gamma), PanelEncoder(settings), -1, {}, 0,
                  false, false, {}, 0, 0, 0.0};
      panel.socket = openSocket(spec, panel.address, panel.addressLength);
      panels_.push_back(panel);
    }
  } catch (...) {
    for (const Panel& panel : panels_) close(panel.socket);
    throw;
  }
}

PanelSender::~PanelSender() {
  end();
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
// Multicast sends each universe to its own group and stays unconnected.
int PanelSender::connectOnce(Panel& panel) {
  if (!panel.connected)
    panel.connected = panel.spec.multicast ||
                      connect(panel.socket, reinterpret_cast<const sockaddr*>(&panel.address), panel.addressLength) == 0;
  return panel.connected ? 0 : errno;
}

// Every packet, without waiting; the first error, or 0.
int PanelSender::sendPackets(Panel& panel, const std::vector<Packet>& packets) {
  int error = 0;
  for (const Packet& packet : packets) {
    const sockaddr_in group = groupAddress(panel.spec, packet.universe);
    const ssize_t sent =
        panel.spec.multicast
            ? sendto(panel.socket, packet.bytes.data(), packet.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&group), sizeof group)
            : ::send(panel.socket, packet.bytes.data(), packet.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && error == 0) error = errno;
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
