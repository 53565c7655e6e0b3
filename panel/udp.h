// glowtessera panels: the few UDP calls the panel sender and the viewer make,
// one implementation per platform (udp_posix.cpp, udp_windows.cpp). Sockets
// are non-blocking; errors are the platform's numbers, named by udpErrorText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An address and port, kept in the platform's own form.
struct UdpAddress {
  unsigned char bytes[128] = {};
  int length = 0;
};

struct UdpSocket {
  std::intptr_t handle = -1;
};

// Looks host and port up; an empty string, else the problem in a few words.
// A name may wait seconds on an absent name server; numericOnly takes only
// an address written out, and never waits.
std::string resolveUdp(const std::string& host, std::uint16_t port, bool numericOnly, UdpAddress& out);

// The address without its port, as people write it.
std::string udpAddressText(const UdpAddress& address);

// A socket connected to the address, broadcast allowed on IPv4: connecting
// fixes the peer and makes a refused port show up as the error of a later
// send. An empty string, else the problem; no socket is left open then.
std::string openUdpSender(const UdpAddress& to, UdpSocket& out);

// Resolves the local address and binds a socket to it.
std::string openUdpListener(const std::string& address, std::uint16_t port, UdpSocket& out);

// An IPv4 socket for multicast: its hop limit, and the outgoing interface
// when its address is given. No socket is left open on a problem.
std::string openUdpMulticastSender(int ttl, const std::string& outgoing, UdpSocket& out);

// Joins an IPv4 group on the interface with the local address given.
std::string joinUdpGroup(const UdpSocket& socket, const std::array<std::uint8_t, 4>& group, const std::string& local);

void closeUdp(UdpSocket& socket);

// 0, or the error.
int sendUdp(const UdpSocket& socket, const void* bytes, std::size_t size);
int sendUdpTo(const UdpSocket& socket, const std::array<std::uint8_t, 4>& group, std::uint16_t port, const void* bytes,
              std::size_t size);

// The size of the next waiting datagram read into buffer, or -1 when none is waiting.
long receiveUdp(const UdpSocket& socket, void* buffer, std::size_t size);

// Waits until one of the sockets has a datagram or the time is up.
void waitForUdp(const std::vector<const UdpSocket*>& sockets, int milliseconds);

std::string udpErrorText(int error);
