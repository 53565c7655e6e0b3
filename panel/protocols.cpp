// glowtessera panels: DDP, E1.31 (sACN) and Art-Net encoders.
#include "panel/protocols.h"

#include <algorithm>
#include <cstring>

namespace {

// The casts keep only the low 16 bits, so 0x1234 becomes 0x12, 0x34 and anything above is lost.
// Nothing checks the bounds: the datagram must already reach at + 2.
void putBigEndian16(Datagram& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}

void putBigEndian32(Datagram& out, std::size_t at, std::uint32_t value) {
  putBigEndian16(out, at, value >> 16);
  putBigEndian16(out, at + 2, value & 0xFFFF);
}

// E1.31 PDUs start with flags 0x7 and a 12-bit length up to the packet's end.
void putPduLength(Datagram& out, std::size_t at) { putBigEndian16(out, at, 0x7000 | (out.size() - at)); }

constexpr std::uint8_t acnPacketIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr std::uint8_t artNetId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};

// The root layer both E1.31 packet kinds share, up to the CID.
Datagram e131Root(std::size_t size, std::uint32_t vector, const Cid& cid) {
  // The vector starts zeroed, and the encoders rely on that for each field they leave unwritten.
  // It is also made at its full size here, since putPduLength() works lengths out from out.size();
  // growing it later would make them wrong.
  Datagram out(size);
  putBigEndian16(out, 0, 0x0010);  // preamble size; the postamble size stays 0
  std::memcpy(out.data() + 4, acnPacketIdentifier, sizeof acnPacketIdentifier);
  // Counted from byte 16 itself to the end: with 510 slots the packet has 636 bytes, so the length
  // is 620 (0x26C) and the field reads 0x726C.
  putPduLength(out, 16);
  putBigEndian32(out, 18, vector);
  std::memcpy(out.data() + 22, cid.data(), cid.size());
  return out;
}

// ArtNet id, little-endian op code, protocol version 14.
Datagram artNetHeader(std::size_t size, std::uint16_t opCode) {
  // Zeroed at full size like the E1.31 root, so byte 10, the high half of the version, needs no
  // write.
  Datagram out(size);
  std::memcpy(out.data(), artNetId, sizeof artNetId);
  out[8] = opCode & 0xFF;
  out[9] = opCode >> 8;
  out[11] = artNetVersion;
  return out;
}

}  // namespace

// Rounds up, so a partly filled universe counts: 1000 bytes at 510 slots give 1509 / 510 = 2. No
// bytes give 0 universes; slots must not be 0.
std::size_t universesFor(std::size_t bytes, std::size_t slots) { return (bytes + slots - 1) / slots; }

std::array<std::uint8_t, 4> e131MulticastGroup(std::uint16_t universe) {
  return {239, 255, static_cast<std::uint8_t>(universe >> 8), static_cast<std::uint8_t>(universe & 0xFF)};
}

Datagram ddpPacket(const std::uint8_t* data, std::size_t count, std::uint32_t offset, std::uint8_t sequence, bool push) {
  Datagram out(ddpHeaderBytes + count);
  out[0] = static_cast<std::uint8_t>(ddpFlagsVersion1 | (push ? ddpFlagPush : 0));
  out[1] = sequence;
  out[2] = ddpTypeRgb8;
  out[3] = ddpDefaultOutput;
  putBigEndian32(out, 4, offset);
  putBigEndian16(out, 8, count);
  std::memcpy(out.data() + ddpHeaderBytes, data, count);
  return out;
}

Datagram e131Packet(const std::uint8_t* slots, std::size_t count, const E131Framing& framing, const Cid& cid) {
  Datagram out = e131Root(e131HeaderBytes + count, e131VectorRootData, cid);
  // Framing layer.
  putPduLength(out, 38);
  putBigEndian32(out, 40, e131VectorDataPacket);
  // Copies at most 63 characters into bytes 44 to 106. Byte 107 is never written and stays 0, so
  // the name is terminated whatever its length.
  std::strncpy(reinterpret_cast<char*>(out.data() + 44), e131SourceName, 63);
  out[108] = framing.priority;
  putBigEndian16(out, 109, framing.syncUniverse);
  out[111] = framing.sequence;
  out[112] = framing.options;
  putBigEndian16(out, 113, framing.universe);
  // DMP layer: start code 0 and the slots.
  putPduLength(out, 115);
  out[117] = 0x02;  // VECTOR_DMP_SET_PROPERTY
  out[118] = 0xA1;  // address and data type
  putBigEndian16(out, 121, 1);  // address increment; first address (119-120) stays 0
  // One more than the slots, because the start code at byte 125 counts as a property value too.
  // That byte is left at the 0 it was made with.
  putBigEndian16(out, 123, count + 1);
  std::memcpy(out.data() + e131HeaderBytes, slots, count);
  return out;
}

Datagram e131SyncPacket(std::uint16_t syncUniverse, std::uint8_t sequence, const Cid& cid) {
  Datagram out = e131Root(e131SyncBytes, e131VectorRootExtended, cid);
  putPduLength(out, 38);
  putBigEndian32(out, 40, e131VectorSynchronization);
  out[44] = sequence;
  putBigEndian16(out, 45, syncUniverse);  // two reserved bytes follow
  return out;
}

Datagram artDmxPacket(const std::uint8_t* slots, std::size_t count, std::uint16_t universe, std::uint8_t sequence) {
  // Rounds up to even: 5 slots give a length of 6. Only count bytes are copied below, so the added
  // slot stays 0 and the source is not read past its end.
  const std::size_t length = count + count % 2;
  Datagram out = artNetHeader(artDmxHeaderBytes + length, artDmxOpCode);
  out[12] = sequence;
  // The universe is split low byte first: 0x1234 gives SubUni 0x34 and Net 0x12. Net has seven
  // bits, so the universe's top bit is dropped.
  out[14] = static_cast<std::uint8_t>(universe & 0xFF);  // SubUni; physical (13) stays 0
  out[15] = static_cast<std::uint8_t>((universe >> 8) & 0x7F);  // Net
  putBigEndian16(out, 16, length);
  std::memcpy(out.data() + artDmxHeaderBytes, slots, count);
  return out;
}

Datagram artSyncPacket() { return artNetHeader(artSyncBytes, artSyncOpCode); }  // Aux1 and Aux2 stay 0

PanelEncoder::PanelEncoder(const EncoderSettings& settings) : settings_(settings) {}

// Steps the stream's counter and returns the new value, so sequences_ holds the number last sent.
// Each call uses a number up and must go with one packet.
std::uint8_t PanelEncoder::nextSequence(std::size_t stream) {
  // A new stream starts at the value before its first number: 0xFF wraps to 0 for E1.31, and 0
  // steps to 1 for the others. Streams already counting keep their place.
  if (stream >= sequences_.size()) {
    // E1.31 starts every stream at 0, the others at 1.
    sequences_.resize(stream + 1, settings_.protocol == Protocol::E131 ? 0xFF : 0);
  }
  std::uint8_t& sequence = sequences_[stream];
  switch (settings_.protocol) {
    // Runs 1 to 15 and skips 0: 14 gives 15, then 15 % 15 + 1 gives 1.
    case Protocol::Ddp: sequence = static_cast<std::uint8_t>(sequence % 15 + 1); break;
    case Protocol::ArtNet: sequence = static_cast<std::uint8_t>(sequence % 255 + 1); break;
    // E1.31 uses the whole byte, so the wrap from 255 to 0 is wanted.
    default: ++sequence;
  }
  return sequence;
}

std::vector<Packet> PanelEncoder::universePackets(const PanelPayload& payload, std::uint8_t options) {
  std::vector<Packet> packets;
  const std::size_t universes = universesFor(payload.size(), settings_.slots);
  for (std::size_t i = 0; i < universes; ++i) {
    const std::size_t offset = i * settings_.slots;
    // The last universe may be short: 768 bytes at 510 slots go out as 510 and 258.
    const std::size_t count = std::min(settings_.slots, payload.size() - offset);
    const auto universe = static_cast<std::uint16_t>(settings_.firstUniverse + i);
    // Streams are counted by position in the payload, not by universe number, so the table stays
    // small however high firstUniverse is.
    const std::uint8_t sequence = nextSequence(i);
    if (settings_.protocol == Protocol::E131) {
      const E131Framing framing{universe, sequence, settings_.priority, settings_.sync, options};
      packets.push_back({e131Packet(payload.data() + offset, count, framing, settings_.cid), universe});
    } else {
      packets.push_back({artDmxPacket(payload.data() + offset, count, universe, sequence), universe});
    }
  }
  return packets;
}

std::vector<Packet> PanelEncoder::encode(const PanelPayload& payload) {
  // Kept for terminate(), which has to send the last frame again.
  last_ = payload;
  std::vector<Packet> packets;
  if (settings_.protocol == Protocol::Ddp) {
    for (std::size_t offset = 0; offset < payload.size(); offset += ddpMaxDataBytes) {
      const std::size_t count = std::min(ddpMaxDataBytes, payload.size() - offset);
      // Only the packet that reaches the payload's end carries the push flag. 3000 bytes go as
      // 1440 at 0, 1440 at 1440 and 120 at 2880, and the third one pushes. An empty payload makes
      // no packet at all.
      const bool last = offset + count == payload.size();
      packets.push_back({ddpPacket(payload.data() + offset, count, static_cast<std::uint32_t>(offset), nextSequence(0), last), 0});
    }
    return packets;
  }
  packets = universePackets(payload, 0);
  if (settings_.sync != 0 && settings_.protocol == Protocol::E131) {
    // The sync universe takes the stream just after the data universes: with two of them on 0 and
    // 1 it counts on 2. This holds while the payload keeps its size; a longer one would hand that
    // counter to a data universe.
    const std::size_t syncStream = universesFor(payload.size(), settings_.slots);
    // Sync goes last, since receivers show what they hold when it arrives.
    packets.push_back({e131SyncPacket(settings_.sync, nextSequence(syncStream), settings_.cid), settings_.sync});
  } else if (settings_.sync != 0) {
    packets.push_back({artSyncPacket(), 0});
  }
  return packets;
}

std::vector<Packet> PanelEncoder::terminate() {
  std::vector<Packet> packets;
  if (settings_.protocol != Protocol::E131 || last_.empty()) return packets;
  // Each round goes through universePackets() again rather than repeating bytes, so the sequence
  // numbers run on and receivers do not take later rounds for duplicates.
  for (int round = 0; round < e131TerminationPackets; ++round)
    for (Packet& packet : universePackets(last_, e131OptionStreamTerminated)) packets.push_back(std::move(packet));
  return packets;
}
