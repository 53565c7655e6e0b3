// glowtessera panels: UDP on Windows, through Winsock.
#include "panel/udp.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

namespace {

// Winsock is started once, on the first socket or lookup, and left running
// until the process ends.
void startWinsock() {
  static std::once_flag started;
  // Threads that arrive while the first call is still running wait here until WSAStartup has
  // returned, so none of them reaches a Winsock call ahead of it.
  std::call_once(started, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// A handle of -1 converts to INVALID_SOCKET, so a socket call on a closed UdpSocket fails with an
// error.
SOCKET handleOf(const UdpSocket& socket) { return static_cast<SOCKET>(socket.handle); }
const sockaddr* peer(const UdpAddress& address) { return reinterpret_cast<const sockaddr*>(address.bytes); }

// A non-blocking socket of the family; an empty string, else the problem.
std::string openSocket(int family, UdpSocket& out) {
  startWinsock();
  const SOCKET handle = socket(family, SOCK_DGRAM, 0);
  if (handle == INVALID_SOCKET) return "no socket: " + udpErrorText(WSAGetLastError());
  // The old handle is overwritten without being closed, so out must not hold an open socket.
  out.handle = static_cast<std::intptr_t>(handle);
  // With blocking off, recv returns at once when nothing is queued; the waiting is left to
  // waitForUdp.
  u_long nonBlocking = 1;
  ioctlsocket(handle, FIONBIO, &nonBlocking);
  return {};
}

// The problem with the last error, the socket closed.
std::string closeWith(UdpSocket& socket, const std::string& context) {
  // The text is built before closeUdp runs, because closesocket can replace the thread's last
  // error.
  const std::string problem = context + udpErrorText(WSAGetLastError());
  closeUdp(socket);
  return problem;
}

}  // namespace

std::string resolveUdp(const std::string& host, std::uint16_t port, bool numericOnly, UdpAddress& out) {
  startWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // The port is passed as digits, so no service name is looked up. AI_NUMERICHOST makes a host
  // name fail instead of asking DNS, which can block.
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (status != 0) return "cannot resolve \"" + host + "\": " + udpErrorText(status);
  // Only the first result is used. Its length goes with it, 16 bytes for IPv4 or 28 for IPv6,
  // since connect and bind need it; the copy must come before freeaddrinfo.
  std::memcpy(out.bytes, found->ai_addr, found->ai_addrlen);
  out.length = static_cast<int>(found->ai_addrlen);
  freeaddrinfo(found);
  return {};
}

std::string udpAddressText(const UdpAddress& address) {
  char text[NI_MAXHOST] = {};
  getnameinfo(peer(address), address.length, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  return text;
}

std::string openUdpSender(const UdpAddress& to, UdpSocket& out) {
  const std::string error = openSocket(peer(to)->sa_family, out);
  if (!error.empty()) return error;
  // The option has to be set before connect, which Winsock refuses for a broadcast address without
  // it. IPv6 has no broadcast.
  const BOOL on = TRUE;
  // Art-Net and E1.31 controllers are often reached by broadcast.
  if (peer(to)->sa_family == AF_INET)
    setsockopt(handleOf(out), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
  // Connecting a UDP socket sends nothing; it fixes the destination, which is why sendUdp takes no
  // address.
  if (connect(handleOf(out), peer(to), to.length) != 0) return closeWith(out, "");
  return {};
}

std::string openUdpListener(const std::string& address, std::uint16_t port, UdpSocket& out) {
  UdpAddress local;
  std::string error = resolveUdp(address, port, false, local);
  if (error.empty()) error = openSocket(peer(local)->sa_family, out);
  if (!error.empty()) return error;
  if (bind(handleOf(out), peer(local), local.length) != 0) return closeWith(out, "");
  return {};
}

// The socket stays unconnected, so one socket can serve many groups: sendUdpTo names the
// destination on each call.
std::string openUdpMulticastSender(int ttl, const std::string& outgoing, UdpSocket& out) {
  const std::string error = openSocket(AF_INET, out);
  if (!error.empty()) return error;
  const SOCKET handle = handleOf(out);
  const DWORD hops = static_cast<DWORD>(ttl);
  in_addr from{};
  const bool chosen = !outgoing.empty() && inet_pton(AF_INET, outgoing.c_str(), &from) == 1;
  if (setsockopt(handle, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&hops), sizeof hops) != 0 ||
      (chosen && setsockopt(handle, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&from), sizeof from) != 0))
    return closeWith(out, "cannot send multicast" + (chosen ? " from " + outgoing : std::string()) + ": ");
  return {};
}

std::string joinUdpGroup(const UdpSocket& socket, const std::array<std::uint8_t, 4>& group, const std::string& local) {
  ip_mreq request{};
  std::memcpy(&request.imr_multiaddr, group.data(), group.size());
  if (inet_pton(AF_INET, local.c_str(), &request.imr_interface) != 1) return "not an IPv4 address";
  // A failed join leaves the socket open, unlike the open functions, which close theirs.
  if (setsockopt(handleOf(socket), IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                 sizeof request) != 0)
    return udpErrorText(WSAGetLastError());
  return {};
}

void closeUdp(UdpSocket& socket) {
  if (socket.handle != -1) closesocket(handleOf(socket));
  socket.handle = -1;
}

int sendUdp(const UdpSocket& socket, const void* bytes, std::size_t size) {
  return ::send(handleOf(socket), static_cast<const char*>(bytes), static_cast<int>(size), 0) == SOCKET_ERROR
             ? WSAGetLastError()
             : 0;
}

int sendUdpTo(const UdpSocket& socket, const std::array<std::uint8_t, 4>& group, std::uint16_t port, const void* bytes,
              std::size_t size) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  std::memcpy(&to.sin_addr, group.data(), group.size());
  return sendto(handleOf(socket), static_cast<const char*>(bytes), static_cast<int>(size), 0,
                reinterpret_cast<const sockaddr*>(&to), sizeof to) == SOCKET_ERROR
             ? WSAGetLastError()
             : 0;
}

// Returns the datagram's length, where 0 is an empty datagram. -1 covers both an empty queue and
// real errors, among them a datagram longer than size, which Winsock reports as WSAEMSGSIZE.
long receiveUdp(const UdpSocket& socket, void* buffer, std::size_t size) {
  const int got = recv(handleOf(socket), static_cast<char*>(buffer), static_cast<int>(size), 0);
  return got == SOCKET_ERROR ? -1 : got;
}

void waitForUdp(const std::vector<const UdpSocket*>& sockets, int milliseconds) {
  std::vector<WSAPOLLFD> waits;
  for (const UdpSocket* socket : sockets) waits.push_back({handleOf(*socket), POLLRDNORM, 0});
  // WSAPoll fails at once when given no sockets, so without this branch a caller's loop would spin
  // instead of pausing.
  if (waits.empty()) {
    Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  WSAPoll(waits.data(), static_cast<ULONG>(waits.size()), milliseconds);
}

std::string udpErrorText(int error) {
  char text[256] = {};
  // No insert arguments are passed, so placeholders such as %1 must be left as they are.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error), 0, text,
                 sizeof text, nullptr);
  // System messages usually end in a full stop and a line break, which would spoil a longer
  // sentence. An unknown code leaves text empty and comes out as "error" and its number.
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : message;
}
