// glowtessera panels: the three UDP protocols a frame goes out in, as pure
// encoders from a frame's bytes to datagrams.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class Protocol { Ddp, E131, ArtNet };

constexpr std::uint16_t ddpPort = 4048;
constexpr std::uint16_t e131Port = 5568;
constexpr std::uint16_t artNetPort = 6454;

// One frame as the panel takes it: 256 LEDs in chain order, R, G, B each.
constexpr std::size_t payloadBytes = 3 * 256;
using PanelPayload = std::array<std::uint8_t, payloadBytes>;
using Datagram = std::vector<std::uint8_t>;
// E1.31's component identifier: 16 bytes, one per installation.
using Cid = std::array<std::uint8_t, 16>;

// DMX universes carry 170 whole pixels (510 slots): the frame takes two.
struct UniverseSlice {
  std::size_t offset, count;  // in payload bytes
};
constexpr std::array<UniverseSlice, 2> universeSlices{{{0, 510}, {510, payloadBytes - 510}}};

constexpr std::size_t ddpHeaderBytes = 10;
constexpr std::uint8_t ddpFlagsPush = 0x41;  // version 1, PUSH
constexpr std::uint8_t ddpTypeRgb8 = 0x0B;
constexpr std::uint8_t ddpDefaultOutput = 1;

constexpr std::size_t e131HeaderBytes = 126;  // up to and including the start code
constexpr std::uint8_t e131Priority = 100;
constexpr const char* e131SourceName = "glowtessera";

constexpr std::size_t artDmxHeaderBytes = 18;
constexpr std::uint16_t artDmxOpCode = 0x5000;
constexpr std::uint8_t artNetVersion = 14;

// One DDP packet: the whole payload at offset 0, pushed to the LEDs at once.
Datagram ddpPacket(const PanelPayload& payload, std::uint8_t sequence);
// One E1.31 data packet for one universe.
Datagram e131Packet(const std::uint8_t* slots, std::size_t count, std::uint16_t universe, std::uint8_t sequence,
                    const Cid& cid);
// One ArtDmx packet for one universe; an odd slot count is padded to even.
Datagram artDmxPacket(const std::uint8_t* slots, std::size_t count, std::uint16_t universe, std::uint8_t sequence);

// Turns frames into datagrams for one panel, counting the sequence numbers
// each protocol wants: DDP 1 to 15, E1.31 0 to 255 per universe, Art-Net
// 1 to 255 per universe (0 would switch the receiver's ordering off).
class PanelEncoder {
 public:
  PanelEncoder(Protocol protocol, std::uint16_t firstUniverse, const Cid& cid);

  std::vector<Datagram> encode(const PanelPayload& payload);

 private:
  Protocol protocol_;
  std::uint16_t firstUniverse_;
  Cid cid_;
  std::array<std::uint8_t, universeSlices.size()> sequences_{};
};
