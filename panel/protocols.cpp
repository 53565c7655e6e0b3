// glowtessera panels: DDP, E1.31 (sACN) and Art-Net ArtDmx encoders.
#include "panel/protocols.h"

#include <cstring>

namespace {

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

std::uint8_t nextSequence(Protocol protocol, std::uint8_t previous) {
  switch (protocol) {
    case Protocol::Ddp: return static_cast<std::uint8_t>(previous % 15 + 1);
    case Protocol::ArtNet: return static_cast<std::uint8_t>(previous % 255 + 1);
    default: return static_cast<std::uint8_t>(previous + 1);
  }
}

}  // namespace

Datagram ddpPacket(const PanelPayload& payload, std::uint8_t sequence) {
  Datagram out(ddpHeaderBytes + payload.size());
  out[0] = ddpFlagsPush;
  out[1] = sequence;
  out[2] = ddpTypeRgb8;
  out[3] = ddpDefaultOutput;
  putBigEndian32(out, 4, 0);
  putBigEndian16(out, 8, payload.size());
  std::memcpy(out.data() + ddpHeaderBytes, payload.data(), payload.size());
  return out;
}

Datagram e131Packet(const std::uint8_t* slots, std::size_t count, std::uint16_t universe, std::uint8_t sequence,
                    const Cid& cid) {
  Datagram out(e131HeaderBytes + count);
  // Root layer.
  putBigEndian16(out, 0, 0x0010);  // preamble size; the postamble size stays 0
  std::memcpy(out.data() + 4, acnPacketIdentifier, sizeof acnPacketIdentifier);
  putPduLength(out, 16);
  putBigEndian32(out, 18, 0x00000004);  // VECTOR_ROOT_E131_DATA
  std::memcpy(out.data() + 22, cid.data(), cid.size());
  // Framing layer.
  putPduLength(out, 38);
  putBigEndian32(out, 40, 0x00000002);  // VECTOR_E131_DATA_PACKET
  std::strncpy(reinterpret_cast<char*>(out.data() + 44), e131SourceName, 63);
  out[108] = e131Priority;
  out[111] = sequence;  // synchronization address (109-110) and options (112) stay 0
  putBigEndian16(out, 113, universe);
  // DMP layer: start code 0 and the slots.
  putPduLength(out, 115);
  out[117] = 0x02;  // VECTOR_DMP_SET_PROPERTY
  out[118] = 0xA1;  // address and data type
  putBigEndian16(out, 121, 1);  // address increment; first address (119-120) stays 0
  putBigEndian16(out, 123, count + 1);
  std::memcpy(out.data() + e131HeaderBytes, slots, count);
  return out;
}

Datagram artDmxPacket(const std::uint8_t* slots, std::size_t count, std::uint16_t universe, std::uint8_t sequence) {
  const std::size_t length = count + count % 2;
  Datagram out(artDmxHeaderBytes + length);
  std::memcpy(out.data(), artNetId, sizeof artNetId);
  out[8] = artDmxOpCode & 0xFF;  // the op code is little-endian, the rest big-endian
  out[9] = artDmxOpCode >> 8;
  out[11] = artNetVersion;
  out[12] = sequence;
  out[14] = static_cast<std::uint8_t>(universe & 0xFF);  // SubUni; physical (13) stays 0
  out[15] = static_cast<std::uint8_t>((universe >> 8) & 0x7F);  // Net
  putBigEndian16(out, 16, length);
  std::memcpy(out.data() + artDmxHeaderBytes, slots, count);
  return out;
}

PanelEncoder::PanelEncoder(Protocol protocol, std::uint16_t firstUniverse, const Cid& cid)
    : protocol_(protocol), firstUniverse_(firstUniverse), cid_(cid) {
  if (protocol == Protocol::E131) sequences_.fill(0xFF);  // the first packet of each universe is 0
}

std::vector<Datagram> PanelEncoder::encode(const PanelPayload& payload) {
  if (protocol_ == Protocol::Ddp) {
    sequences_[0] = nextSequence(protocol_, sequences_[0]);
    return {ddpPacket(payload, sequences_[0])};
  }
  std::vector<Datagram> datagrams;
  for (std::size_t i = 0; i < universeSlices.size(); ++i) {
    const UniverseSlice slice = universeSlices[i];
    const auto universe = static_cast<std::uint16_t>(firstUniverse_ + i);
    sequences_[i] = nextSequence(protocol_, sequences_[i]);
    const std::uint8_t* slots = payload.data() + slice.offset;
    datagrams.push_back(protocol_ == Protocol::E131 ? e131Packet(slots, slice.count, universe, sequences_[i], cid_)
                                                    : artDmxPacket(slots, slice.count, universe, sequences_[i]));
  }
  return datagrams;
}
