// glowtessera panels: UDP on Linux and other POSIX systems.
#include "panel/udp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const sockaddr* peer(const UdpAddress& address) { return reinterpret_cast<const sockaddr*>(address.bytes); }

// A non-blocking socket of the family; an empty string, else the problem.
std::string openSocket(int family, UdpSocket& out) {
  // Non-blocking keeps a send from stalling a frame, and close-on-exec keeps started programs from
  // inheriting the socket. On failure the handle is -1, which closeUdp() passes over.
  out.handle = socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return out.handle < 0 ? std::string("no socket: ") + std::strerror(errno) : std::string();
}

// The problem with errno, the socket closed.
std::string closeWith(UdpSocket& socket, const std::string& context) {
  // The text is taken before closeUdp(), because close() may change errno.
  const std::string problem = context + std::strerror(errno);
  closeUdp(socket);
  return problem;
}

}  // namespace

std::string resolveUdp(const std::string& host, std::uint16_t port, bool numericOnly, UdpAddress& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo() would list the same address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  // The port is always digits, so no service name is looked up. AI_NUMERICHOST makes a name fail
  // at once instead of asking a name server.
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  // On failure out is untouched and there is no list to free.
  if (status != 0) return "cannot resolve \"" + host + "\": " + gai_strerror(status);
  // Only the first result is used, in the order the system prefers; the copy must come before
  // freeaddrinfo().
  std::memcpy(out.bytes, found->ai_addr, found->ai_addrlen);
  out.length = static_cast<int>(found->ai_addrlen);
  freeaddrinfo(found);
  return {};
}

std::string udpAddressText(const UdpAddress& address) {
  char text[NI_MAXHOST] = {};
  getnameinfo(peer(address), static_cast<socklen_t>(address.length), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  return text;
}

std::string openUdpSender(const UdpAddress& to, UdpSocket& out) {
  // The family comes from the address itself, so IPv4 and IPv6 receivers take the same path.
  const std::string error = openSocket(peer(to)->sa_family, out);
  if (!error.empty()) return error;
  const int fd = static_cast<int>(out.handle), on = 1;
  // Art-Net and E1.31 controllers are often reached by broadcast.
  if (peer(to)->sa_family == AF_INET) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Connecting a UDP socket sends nothing. It records the peer, which is why sendUdp() needs no
  // address, so success does not mean that a receiver is there.
  if (connect(fd, peer(to), static_cast<socklen_t>(to.length)) != 0) return closeWith(out, "");
  return {};
}

std::string openUdpListener(const std::string& address, std::uint16_t port, UdpSocket& out) {
  UdpAddress local;
  std::string error = resolveUdp(address, port, false, local);
  // Each step runs only while error is empty, so a failed lookup never reaches peer(local) with an
  // unfilled address.
  if (error.empty()) error = openSocket(peer(local)->sa_family, out);
  if (!error.empty()) return error;
  const int fd = static_cast<int>(out.handle), on = 1;
  // Has to be set before bind() to have any effect on it.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, peer(local), static_cast<socklen_t>(local.length)) != 0) return closeWith(out, "");
  return {};
}

std::string openUdpMulticastSender(int ttl, const std::string& outgoing, UdpSocket& out) {
  const std::string error = openSocket(AF_INET, out);
  if (!error.empty()) return error;
  const int fd = static_cast<int>(out.handle);
  // This option takes a single byte on many systems, hence the narrowing; ttl must lie in 0 to
  // 255, as 256 would become 0.
  const unsigned char hops = static_cast<unsigned char>(ttl);
  in_addr from{};
  // With no outgoing address the interface option is skipped and the system's routing picks the
  // way out.
  const bool chosen = !outgoing.empty() && inet_pton(AF_INET, outgoing.c_str(), &from) == 1;
  if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &hops, sizeof hops) != 0 ||
      (chosen && setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &from, sizeof from) != 0))
    return closeWith(out, "cannot send multicast" + (chosen ? " from " + outgoing : std::string()) + ": ");
  return {};
}

std::string joinUdpGroup(const UdpSocket& socket, const std::array<std::uint8_t, 4>& group, const std::string& local) {
  ip_mreq request{};
  // The four bytes are already in network order, so they are copied unswapped: {239, 255, 0, 1} is
  // 239.255.0.1.
  std::memcpy(&request.imr_multiaddr, group.data(), group.size());
  if (inet_pton(AF_INET, local.c_str(), &request.imr_interface) != 1) return "not an IPv4 address";
  if (setsockopt(static_cast<int>(socket.handle), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
    return std::strerror(errno);
  return {};
}

void closeUdp(UdpSocket& socket) {
  if (socket.handle >= 0) close(static_cast<int>(socket.handle));
  // The reset makes a second call do nothing; otherwise it could close an unrelated file that had
  // been given the same number. Other copies of the UdpSocket keep the old handle.
  socket.handle = -1;
}

int sendUdp(const UdpSocket& socket, const void* bytes, std::size_t size) {
  // A datagram goes whole or not at all, so only a negative result matters. A full send buffer
  // comes back as an error instead of a wait.
  return ::send(static_cast<int>(socket.handle), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 ? errno : 0;
}

int sendUdpTo(const UdpSocket& socket, const std::array<std::uint8_t, 4>& group, std::uint16_t port, const void* bytes,
              std::size_t size) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // The port is a host number and needs swapping, unlike the group's bytes.
  to.sin_port = htons(port);
  std::memcpy(&to.sin_addr, group.data(), group.size());
  return sendto(static_cast<int>(socket.handle), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0
             ? errno
             : 0;
}

long receiveUdp(const UdpSocket& socket, void* buffer, std::size_t size) {
  // An empty datagram returns 0, so callers must tell it from -1. One longer than the buffer is
  // cut to fit, and the rest is lost.
  return static_cast<long>(recv(static_cast<int>(socket.handle), buffer, size, MSG_DONTWAIT));
}

void waitForUdp(const std::vector<const UdpSocket*>& sockets, int milliseconds) {
  std::vector<pollfd> waits;
  for (const UdpSocket* socket : sockets) waits.push_back({static_cast<int>(socket->handle), POLLIN, 0});
  // The result is dropped: callers learn which socket is ready by trying receiveUdp() on each. A
  // signal can end the wait early, and a negative time waits without limit.
  poll(waits.data(), waits.size(), milliseconds);
}

std::string udpErrorText(int error) { return std::strerror(error); }
