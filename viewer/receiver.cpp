// glowtessera-panel-view: frames put back together from DDP, E1.31 and
// Art-Net datagrams.
#include "viewer/receiver.h"

#include <cstring>

namespace {

std::uint32_t bigEndian16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] << 8 | at[1]); }
std::uint32_t bigEndian32(const std::uint8_t* at) { return bigEndian16(at) << 16 | bigEndian16(at + 2); }

bool fail(Drop& drop, Drop why) {
  drop = why;
  return false;
}

// An E1.31 PDU's 12-bit length must reach exactly to the datagram's end.
bool pduFits(const std::uint8_t* datagram, std::size_t size, std::size_t at, Drop& drop) {
  const std::size_t length = bigEndian16(datagram + at) & 0x0FFF;
  if (at + length > size) return fail(drop, Drop::PastTheEnd);
  return at + length == size || fail(drop, Drop::WrongSize);
}

constexpr std::uint8_t acnPacketIdentifier[16] = {0, 0x10, 0, 0, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr std::uint8_t artNetId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr std::size_t maxSlots = 512;

// How far ahead a sequence number may be and still count as newer; DDP's
// counter only has 15 values, 1 to 15.
bool isNewer(Protocol protocol, int last, std::uint8_t sequence) {
  if (protocol == Protocol::Ddp) {
    const int step = (sequence - last + 15) % 15;
    return step >= 1 && step <= 7;
  }
  const auto step = static_cast<std::int8_t>(sequence - last);  // E1.31's rule: stale within 20 behind
  return step > 0 || step <= -20;
}

}  // namespace

bool parseDdp(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) {
  if (size < ddpHeaderBytes) return fail(drop, Drop::WrongSize);
  const std::uint8_t flags = datagram[0];
  const bool timecode = flags & 0x10;
  if ((flags >> 6) != 1 || (flags & 0x0C) != 0) return fail(drop, Drop::UnknownType);  // version 1, no query/reply
  const std::uint8_t type = datagram[2], destination = datagram[3];
  if ((type != ddpTypeRgb8 && type != 0) || destination > ddpDefaultOutput) return fail(drop, Drop::UnknownType);
  const std::size_t header = ddpHeaderBytes + (timecode ? 4 : 0);
  if (size < header) return fail(drop, Drop::WrongSize);
  data.offset = bigEndian32(datagram + 4);
  data.count = bigEndian16(datagram + 8);
  if (header + data.count > size || data.offset > payloadBytes || data.count > payloadBytes - data.offset)
    return fail(drop, Drop::PastTheEnd);
  data.bytes = datagram + header;
  data.sequence = datagram[1] & 0x0F;
  data.push = flags & 0x01;
  return true;
}

bool parseE131(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) {
  if (size < e131HeaderBytes) return fail(drop, Drop::WrongSize);
  if (std::memcmp(datagram, acnPacketIdentifier, sizeof acnPacketIdentifier) != 0) return fail(drop, Drop::UnknownType);
  if (!pduFits(datagram, size, 16, drop) || !pduFits(datagram, size, 38, drop) || !pduFits(datagram, size, 115, drop))
    return false;
  // Data packets only (not sync or discovery), no preview or stream-end
  // options, DMP set-property of byte values from address 0 in steps of 1,
  // and the null start code.
  if (bigEndian32(datagram + 18) != 0x04 || bigEndian32(datagram + 40) != 0x02 || (datagram[112] & 0xC0) != 0 ||
      datagram[117] != 0x02 || datagram[118] != 0xA1 || bigEndian16(datagram + 119) != 0 ||
      bigEndian16(datagram + 121) != 1 || datagram[125] != 0)
    return fail(drop, Drop::UnknownType);
  const std::size_t values = bigEndian16(datagram + 123);
  if (values != size - e131HeaderBytes + 1 || values - 1 > maxSlots) return fail(drop, Drop::WrongSize);
  data.bytes = datagram + e131HeaderBytes;
  data.count = values - 1;
  data.universe = static_cast<std::uint16_t>(bigEndian16(datagram + 113));
  data.sequence = datagram[111];
  return true;
}

bool parseArtDmx(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) {
  if (size < 10) return fail(drop, Drop::WrongSize);
  if (std::memcmp(datagram, artNetId, sizeof artNetId) != 0) return fail(drop, Drop::UnknownType);
  if ((datagram[8] | datagram[9] << 8) != artDmxOpCode) return fail(drop, Drop::UnknownType);  // ArtPoll and others
  if (size < artDmxHeaderBytes) return fail(drop, Drop::WrongSize);
  if (bigEndian16(datagram + 10) < artNetVersion) return fail(drop, Drop::UnknownType);
  data.count = bigEndian16(datagram + 16);
  if (data.count < 2 || data.count > maxSlots || data.count % 2 != 0) return fail(drop, Drop::WrongSize);
  if (artDmxHeaderBytes + data.count > size) return fail(drop, Drop::PastTheEnd);
  data.bytes = datagram + artDmxHeaderBytes;
  data.universe = static_cast<std::uint16_t>((datagram[15] & 0x7F) << 8 | datagram[14]);
  data.sequence = datagram[12];
  return true;
}

PanelReceiver::PanelReceiver(Protocol protocol, std::uint16_t firstUniverse)
    : protocol_(protocol), firstUniverse_(firstUniverse) {}

bool PanelReceiver::inOrder(std::size_t stream, std::uint8_t sequence) {
  if (sequence == 0) return true;
  if (lastSequence_[stream] >= 0 && !isNewer(protocol_, lastSequence_[stream], sequence)) return false;
  lastSequence_[stream] = sequence;
  return true;
}

// Copies the data into the payload; for DMX, only the slots of whole pixels
// this frame's universe holds.
bool PanelReceiver::place(const PanelData& data, Drop& drop) {
  if (protocol_ == Protocol::Ddp) {
    if (!inOrder(0, data.sequence)) return fail(drop, Drop::OutOfOrder);
    std::memcpy(payload_.data() + data.offset, data.bytes, data.count);
    return true;
  }
  const std::size_t index = static_cast<std::size_t>(data.universe - firstUniverse_);
  if (data.universe < firstUniverse_ || index >= universeSlices.size()) return fail(drop, Drop::OtherUniverse);
  const UniverseSlice slice = universeSlices[index];
  if (data.count < slice.count) return fail(drop, Drop::WrongSize);
  if (!inOrder(index, data.sequence)) return fail(drop, Drop::OutOfOrder);
  std::memcpy(payload_.data() + slice.offset, data.bytes, slice.count);
  universesSeen_ |= 1u << index;
  return true;
}

bool PanelReceiver::completeFrame() {
  for (std::size_t i = 0; i < frame_.size(); ++i)
    frame_[i] = 0xFF000000u | static_cast<std::uint32_t>(payload_[3 * i]) << 16 |
                static_cast<std::uint32_t>(payload_[3 * i + 1]) << 8 | payload_[3 * i + 2];
  ++stats_.frames;
  return true;
}

bool PanelReceiver::take(const std::uint8_t* datagram, std::size_t size) {
  ++stats_.packets;
  PanelData data;
  Drop drop = Drop::WrongSize;
  const bool parsed = protocol_ == Protocol::Ddp    ? parseDdp(datagram, size, data, drop)
                      : protocol_ == Protocol::E131 ? parseE131(datagram, size, data, drop)
                                                    : parseArtDmx(datagram, size, data, drop);
  if (!parsed || !place(data, drop)) {
    ++stats_.dropped[static_cast<std::size_t>(drop)];
    return false;
  }
  if (protocol_ == Protocol::Ddp) return data.push && completeFrame();
  if (universesSeen_ != (1u << universeSlices.size()) - 1) return false;
  universesSeen_ = 0;
  return completeFrame();
}
