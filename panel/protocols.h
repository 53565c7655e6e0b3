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

// One frame as the panel takes it: its LEDs in chain order, R, G, B each.
using PanelPayload = std::vector<std::uint8_t>;
using Datagram = std::vector<std::uint8_t>;
// E1.31's component identifier: 16 bytes, one per installation.
using Cid = std::array<std::uint8_t, 16>;

// A DMX universe takes 510 slots (170 whole pixels) or all 512, in which
// case pixels run on from one universe into the next.
constexpr std::size_t defaultUniverseSlots = 510;
constexpr std::size_t maxUniverseSlots = 512;
// The number of universes a payload of `bytes` fills.
std::size_t universesFor(std::size_t bytes, std::size_t slots);

constexpr std::size_t ddpHeaderBytes = 10;
constexpr std::size_t ddpMaxDataBytes = 1440;  // 480 pixels: a packet fits an Ethernet frame
constexpr std::uint8_t ddpFlagsVersion1 = 0x40;
constexpr std::uint8_t ddpFlagPush = 0x01;
constexpr std::uint8_t ddpTypeRgb8 = 0x0B;
constexpr std::uint8_t ddpDefaultOutput = 1;

constexpr std::size_t e131HeaderBytes = 126;  // up to and including the start code
constexpr std::size_t e131SyncBytes = 49;
constexpr std::uint8_t e131DefaultPriority = 100;
constexpr std::uint8_t e131MaxPriority = 200;
constexpr std::uint8_t e131OptionPreview = 0x80;
constexpr std::uint8_t e131OptionStreamTerminated = 0x40;
constexpr std::uint32_t e131VectorRootData = 0x04;
constexpr std::uint32_t e131VectorRootExtended = 0x08;
constexpr std::uint32_t e131VectorDataPacket = 0x02;
constexpr std::uint32_t e131VectorSynchronization = 0x01;
constexpr const char* e131SourceName = "glowtessera";
// Receivers fall back when they see three stream-terminated packets.
constexpr int e131TerminationPackets = 3;

constexpr std::size_t artDmxHeaderBytes = 18;
constexpr std::size_t artSyncBytes = 14;
constexpr std::uint16_t artDmxOpCode = 0x5000;
constexpr std::uint16_t artSyncOpCode = 0x5200;
constexpr std::uint8_t artNetVersion = 14;

// The multicast group that carries an E1.31 universe: 239.255.hi.lo.
std::array<std::uint8_t, 4> e131MulticastGroup(std::uint16_t universe);

// One DDP packet: `count` bytes placed at byte `offset` of the frame; push
// tells the receiver the frame is complete.
Datagram ddpPacket(const std::uint8_t* data, std::size_t count, std::uint32_t offset, std::uint8_t sequence, bool push);

// What an E1.31 data packet's framing layer says besides the slots.
struct E131Framing {
  std::uint16_t universe = 1;
  std::uint8_t sequence = 0;
  std::uint8_t priority = e131DefaultPriority;
  std::uint16_t syncUniverse = 0;  // 0: shown at once; else held until that universe's sync packet
  std::uint8_t options = 0;
};
// One E1.31 data packet for one universe.
Datagram e131Packet(const std::uint8_t* slots, std::size_t count, const E131Framing& framing, const Cid& cid);
// One E1.31 universe-synchronisation packet.
Datagram e131SyncPacket(std::uint16_t syncUniverse, std::uint8_t sequence, const Cid& cid);
// One ArtDmx packet for one universe; an odd slot count is padded to even.
Datagram artDmxPacket(const std::uint8_t* slots, std::size_t count, std::uint16_t universe, std::uint8_t sequence);
// ArtSync: receivers show the ArtDmx they hold, all at once.
Datagram artSyncPacket();

struct EncoderSettings {
  Protocol protocol = Protocol::Ddp;
  std::uint16_t firstUniverse = 0;
  std::size_t slots = defaultUniverseSlots;
  std::uint8_t priority = e131DefaultPriority;
  std::uint16_t sync = 0;  // E1.31: the sync universe; Art-Net: 1 sends ArtSync; 0: none
  Cid cid{};
};

// A datagram and the universe it belongs to (a multicast sender's group);
// DDP and ArtSync packets name universe 0.
struct Packet {
  Datagram bytes;
  std::uint16_t universe;
};

// Turns frames into datagrams for one panel, counting the sequence numbers
// each protocol wants: DDP 1 to 15 per packet, E1.31 0 to 255 per universe
// (and its sync universe), Art-Net 1 to 255 per universe (0 would switch the
// receiver's ordering off).
class PanelEncoder {
 public:
  explicit PanelEncoder(const EncoderSettings& settings);

  std::vector<Packet> encode(const PanelPayload& payload);
  // What tells receivers that the stream ends: for E1.31, three rounds of
  // the last frame marked stream-terminated; nothing for the others.
  std::vector<Packet> terminate();

 private:
  std::uint8_t nextSequence(std::size_t stream);
  std::vector<Packet> universePackets(const PanelPayload& payload, std::uint8_t options);

  EncoderSettings settings_;
  std::vector<std::uint8_t> sequences_;  // per universe; E1.31 keeps its sync universe's last
  PanelPayload last_;
};
