// glowtessera-panel-view: frames put back together from DDP, E1.31 and
// Art-Net datagrams.
#include "viewer/receiver.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns datagrams of one protocol into whole frames. take counts each datagram, has parse check
// its header and describe it as a PanelData, then either handles a sync or stream end or lets
// place copy the bytes into payload_. completeFrame publishes payload_ to shown_ and frame_: on a
// DDP push, once each universe has been seen, or at a sync when the sender uses them. PanelData
// points into the caller's datagram, so it lasts no longer than that buffer.
std::uint32_t bigEndian16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] << 8 | at[1]); }
std::uint32_t bigEndian32(const std::uint8_t* at) { return bigEndian16(at) << 16 | bigEndian16(at + 2); }

// An opaque colour word from an LED's R, G, B bytes.
std::uint32_t rgbWord(const std::uint8_t* led) {
  return 0xFF000000u | static_cast<std::uint32_t>(led[0]) << 16 | static_cast<std::uint32_t>(led[1]) << 8 | led[2];
}

bool fail(Drop& drop, Drop why) {
  drop = why;
  return false;
}

// An E1.31 PDU's 12-bit length must reach exactly to the datagram's end.
bool pduFits(const std::uint8_t* datagram, std::size_t size, std::size_t at, Drop& drop) {
  // The low 12 bits hold the length, counted from the field itself: in a 638-byte datagram the one
  // at 16 must say 622, the one at 38 must say 600.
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
    // Steps run round a ring of 15: from 14 to 2 is (2 - 14 + 15) % 15 = 3, newer; from 2 to 14 is
    // 12, stale. A repeat gives 0 and is stale too.
    const int step = (sequence - last + 15) % 15;
    return step >= 1 && step <= 7;
  }
  // The cast wraps the difference to -128..127: from 250 to 3 is -247, which becomes 9, newer.
  // After 100, 90 is stale, but 80 is 20 behind and accepted. Art-Net goes through this rule as
  // well.
  const auto step = static_cast<std::int8_t>(sequence - last);  // E1.31's rule: stale within 20 behind
  return step > 0 || step <= -20;
}

}  // namespace

// On false, data may already be partly filled and must not be used. Bytes after the announced
// count are tolerated.
bool parseDdp(const std::uint8_t* datagram, std::size_t size, std::size_t frameBytes, PanelData& data, Drop& drop) {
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
  // Testing offset first keeps the subtraction from wrapping. In a 768-byte frame, offset 700
  // leaves 68 bytes, so a count of 100 is refused. place relies on this and copies unchecked.
  if (header + data.count > size || data.offset > frameBytes || data.count > frameBytes - data.offset)
    return fail(drop, Drop::PastTheEnd);
  data.bytes = datagram + header;
  data.sequence = datagram[1] & 0x0F;
  data.push = flags & ddpFlagPush;
  return true;
}

namespace {

// The universe-synchronisation packet: root and framing layers only.
bool parseE131Sync(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) {
  if (size != e131SyncBytes) return fail(drop, Drop::WrongSize);
  if (!pduFits(datagram, size, 16, drop) || !pduFits(datagram, size, 38, drop)) return false;
  if (bigEndian32(datagram + 40) != e131VectorSynchronization) return fail(drop, Drop::UnknownType);
  data.kind = PanelData::Kind::Sync;
  data.sequence = datagram[44];
  data.syncUniverse = static_cast<std::uint16_t>(bigEndian16(datagram + 45));
  return true;
}

}  // namespace

bool parseE131(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) {
  if (size < 22) return fail(drop, Drop::WrongSize);
  if (std::memcmp(datagram, acnPacketIdentifier, sizeof acnPacketIdentifier) != 0) return fail(drop, Drop::UnknownType);
  // Branches off before the next size check because a sync packet is shorter than a data header.
  if (bigEndian32(datagram + 18) == e131VectorRootExtended) return parseE131Sync(datagram, size, data, drop);
  if (size < e131HeaderBytes) return fail(drop, Drop::WrongSize);
  if (!pduFits(datagram, size, 16, drop) || !pduFits(datagram, size, 38, drop) || !pduFits(datagram, size, 115, drop))
    return false;
  // Data packets only (not discovery), no preview, DMP set-property of byte
  // values from address 0 in steps of 1, and the null start code.
  if (bigEndian32(datagram + 18) != e131VectorRootData || bigEndian32(datagram + 40) != e131VectorDataPacket ||
      (datagram[112] & e131OptionPreview) != 0 || datagram[117] != 0x02 || datagram[118] != 0xA1 ||
      bigEndian16(datagram + 119) != 0 || bigEndian16(datagram + 121) != 1 || datagram[125] != 0)
    return fail(drop, Drop::UnknownType);
  const std::size_t values = bigEndian16(datagram + 123);
  // The count includes the start code, which is also the header's last byte, hence the + 1: 638 -
  // 126 + 1 is 513 values, or 512 slots. The equality also keeps values - 1 from wrapping.
  if (values != size - e131HeaderBytes + 1 || values - 1 > maxSlots) return fail(drop, Drop::WrongSize);
  data.kind = (datagram[112] & e131OptionStreamTerminated) ? PanelData::Kind::StreamEnd : PanelData::Kind::Data;
  data.bytes = datagram + e131HeaderBytes;
  data.count = values - 1;
  data.universe = static_cast<std::uint16_t>(bigEndian16(datagram + 113));
  data.syncUniverse = static_cast<std::uint16_t>(bigEndian16(datagram + 109));
  data.sequence = datagram[111];
  return true;
}

bool parseArtNet(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) {
  if (size < 10) return fail(drop, Drop::WrongSize);
  if (std::memcmp(datagram, artNetId, sizeof artNetId) != 0) return fail(drop, Drop::UnknownType);
  // The opcode is low byte first, unlike the version and length fields read below.
  const std::uint32_t opCode = datagram[8] | datagram[9] << 8;
  if (opCode != artDmxOpCode && opCode != artSyncOpCode) return fail(drop, Drop::UnknownType);  // ArtPoll and others
  if (size < (opCode == artSyncOpCode ? artSyncBytes : artDmxHeaderBytes)) return fail(drop, Drop::WrongSize);
  if (bigEndian16(datagram + 10) < artNetVersion) return fail(drop, Drop::UnknownType);
  if (opCode == artSyncOpCode) {
    data.kind = PanelData::Kind::Sync;
    return true;
  }
  data.count = bigEndian16(datagram + 16);
  if (data.count < 2 || data.count > maxSlots || data.count % 2 != 0) return fail(drop, Drop::WrongSize);
  if (artDmxHeaderBytes + data.count > size) return fail(drop, Drop::PastTheEnd);
  data.bytes = datagram + artDmxHeaderBytes;
  data.universe = static_cast<std::uint16_t>((datagram[15] & 0x7F) << 8 | datagram[14]);
  data.sequence = datagram[12];
  return true;
}

// Members are initialised in declaration order, so shown_ can take its size from payload_. A last
// sequence of -1 means none received yet; at least one entry exists because DDP uses entry 0.
PanelReceiver::PanelReceiver(const ReceiverSettings& settings)
    : settings_(settings),
      cellLeds_(cellLeds(settings.geometry)),
      universes_(universesFor(3 * static_cast<std::size_t>(settings.geometry.leds()), settings.slots)),
      payload_(3 * static_cast<std::size_t>(settings.geometry.leds())),
      shown_(payload_.size()),
      seen_(universes_),
      lastSequence_(std::max<std::size_t>(universes_, 1), -1) {}

bool PanelReceiver::parse(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) const {
  switch (settings_.protocol) {
    case Protocol::Ddp: return parseDdp(datagram, size, payload_.size(), data, drop);
    case Protocol::E131: return parseE131(datagram, size, data, drop);
    default: return parseArtNet(datagram, size, data, drop);
  }
}

bool PanelReceiver::inOrder(std::size_t stream, std::uint8_t sequence) {
  // 0 passes without being recorded, so an E1.31 count running 255, 0, 1 compares 1 with 255 and
  // still moves forward by 2.
  if (sequence == 0) return true;
  if (lastSequence_[stream] >= 0 && !isNewer(settings_.protocol, lastSequence_[stream], sequence)) return false;
  lastSequence_[stream] = sequence;
  return true;
}

// Copies the data into the payload; for DMX, the slots of this universe's
// part of the frame.
bool PanelReceiver::place(const PanelData& data, Drop& drop) {
  if (settings_.protocol == Protocol::Ddp) {
    if (!inOrder(0, data.sequence)) return fail(drop, Drop::OutOfOrder);
    std::memcpy(payload_.data() + data.offset, data.bytes, data.count);
    return true;
  }
  // A universe below the first one wraps to a huge index, so the next line must reject it before
  // index is used.
  const std::size_t index = static_cast<std::size_t>(data.universe - settings_.firstUniverse);
  if (data.universe < settings_.firstUniverse || index >= universes_) return fail(drop, Drop::OtherUniverse);
  const std::size_t offset = index * settings_.slots;
  // The last universe may carry less: 768 bytes in 510-slot universes need 510 and then 258. Extra
  // slots are ignored.
  const std::size_t count = std::min(settings_.slots, payload_.size() - offset);
  if (data.count < count) return fail(drop, Drop::WrongSize);
  // Comes after the other checks, so a datagram dropped by them does not advance the sequence.
  if (!inOrder(index, data.sequence)) return fail(drop, Drop::OutOfOrder);
  std::memcpy(payload_.data() + offset, data.bytes, count);
  // A universe sent twice before the frame is complete overwrites its bytes but counts once.
  if (!seen_[index]) ++seenCount_;
  seen_[index] = true;
  syncUniverse_ = data.syncUniverse;
  return true;
}

// A sync shows what arrived since the last one, if all of it did.
bool PanelReceiver::synchronise(const PanelData& data) {
  // An E1.31 sync counts only if the last placed data named its universe; 0 there means the data
  // does not wait.
  if (settings_.protocol == Protocol::E131 && (syncUniverse_ == 0 || data.syncUniverse != syncUniverse_)) return false;
  artSync_ = settings_.protocol == Protocol::ArtNet;
  if (seenCount_ == 0) return false;
  if (seenCount_ == universes_) return completeFrame();
  // The bytes already placed stay in payload_, but every universe has to arrive again before a
  // frame can complete.
  ++stats_.incomplete;
  std::fill(seen_.begin(), seen_.end(), false);
  seenCount_ = 0;
  return false;
}

std::vector<std::uint32_t> PanelReceiver::ledPicture() const {
  const int size = settings_.geometry.size;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::size_t led = static_cast<std::size_t>(ledIndex(settings_.geometry, x, y));
      picture[static_cast<std::size_t>(y * size + x)] = rgbWord(shown_.data() + 3 * led);
    }
  return picture;
}

bool PanelReceiver::completeFrame() {
  // A copy, not a swap: DDP data may cover only part of a frame, and the next push shows the rest
  // from what payload_ still holds.
  shown_ = payload_;
  for (std::size_t i = 0; i < frame_.size(); ++i) {
    frame_[i] = rgbWord(payload_.data() + 3 * static_cast<std::size_t>(cellLeds_[i]));
  }
  std::fill(seen_.begin(), seen_.end(), false);
  seenCount_ = 0;
  ++stats_.frames;
  return true;
}

bool PanelReceiver::take(const std::uint8_t* datagram, std::size_t size) {
  ++stats_.packets;
  PanelData data;
  Drop drop = Drop::WrongSize;
  if (!parse(datagram, size, data, drop)) {
    ++stats_.dropped[static_cast<std::size_t>(drop)];
    return false;
  }
  if (data.kind == PanelData::Kind::Sync) return synchronise(data);
  if (data.kind == PanelData::Kind::StreamEnd) {
    const bool ours = data.universe >= settings_.firstUniverse && static_cast<std::size_t>(data.universe - settings_.firstUniverse) < universes_;
    if (!ours) ++stats_.dropped[static_cast<std::size_t>(Drop::OtherUniverse)];
    // Stays set until data is placed again; a stream end for a foreign universe does not change
    // it.
    ended_ = ended_ || ours;
    return false;
  }
  if (!place(data, drop)) {
    ++stats_.dropped[static_cast<std::size_t>(drop)];
    return false;
  }
  ended_ = false;
  if (settings_.protocol == Protocol::Ddp) return data.push && completeFrame();
  const bool waitsForSync = syncUniverse_ != 0 || artSync_;
  // completeFrame has side effects, so it stands last and runs only when the other two conditions
  // hold.
  return !waitsForSync && seenCount_ == universes_ && completeFrame();
}
