// LED panels: the wire formats against bytes worked out by hand from each
// protocol's documents, the wiring maps, the URL reader and the receiver.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "panel/cid.h"
#include "panel/layout.h"
#include "panel/levels.h"
#include "panel/limiter.h"
#include "panel/payload.h"
#include "panel/protocols.h"
#include "panel/url.h"
#include "viewer/options.h"
#include "viewer/receiver.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Payload byte i holds i & 0xFF: every byte is told apart within a universe.
PanelPayload countingPayload(std::size_t bytes = 3 * 256) {
  // The default of 768 bytes is one 16 x 16 frame at three bytes a pixel. Tests of larger panels
  // pass their own size, such as 3 * 1024 for 32 x 32.
  PanelPayload payload(bytes);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
  return payload;
}

Datagram bytes(std::initializer_list<int> values) {
  Datagram out;
  for (const int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// The count must not exceed the datagram's size, since the end iterator is formed without a check.
// The truncation cases below use this to cut packets short.
Datagram head(const Datagram& datagram, std::size_t count) { return {datagram.begin(), datagram.begin() + count}; }

// Keeps the bytes and drops the universe each packet carries beside them, so tests that care about
// addressing read the packets themselves. The order of sending is kept, which the receiver tests
// rely on.
std::vector<Datagram> datagramsOf(const std::vector<Packet>& packets) {
  std::vector<Datagram> datagrams;
  for (const Packet& packet : packets) datagrams.push_back(packet.bytes);
  return datagrams;
}

// A fixed identifier lets whole E1.31 packets be compared byte for byte, where an installation's
// own would differ from one machine to the next.
constexpr Cid testCid{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x4d, 0xef, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// ------------------------------------------------------------------ encoders

TEST(PanelEncoders, DdpIsOnePushedPacketOfTheWholeFrame) {
  const PanelPayload payload = countingPayload();
  // The arguments after the size are the offset, the sequence and the push flag. The 778 bytes are
  // a 10-byte header and 768 of data. In the header, 0x41 is version 1 with the push bit, the
  // offset takes four bytes, and the length 0x0300 is big-endian 768.
  const Datagram packet = ddpPacket(payload.data(), payload.size(), 0, 7, true);
  ASSERT_EQ(packet.size(), 778u);
  EXPECT_EQ(head(packet, 10), bytes({0x41, 7, 0x0B, 1, 0, 0, 0, 0, 0x03, 0x00}));
  EXPECT_EQ(packet[10], 0);
  EXPECT_EQ(packet[777], 767 & 0xFF);
}

// Each layer's length runs from its own first byte to the end of the packet, so all three follow
// from the 132 bytes: 132 - 16 = 116 for the root, 132 - 38 = 94 for framing and 132 - 115 = 17
// for DMP. The high nibble 7 of each pair holds the flags. A change to the slot count moves all
// three lengths and the value count together.
TEST(PanelEncoders, E131DataPacketLayers) {
  const std::uint8_t slots[6] = {1, 2, 3, 4, 5, 6};
  const Datagram packet = e131Packet(slots, 6, {0x0102, 9}, testCid);
  ASSERT_EQ(packet.size(), 132u);
  // Root layer: preamble 16, postamble 0, "ASC-E1.17", flags 7 + length 116, vector 4, CID.
  EXPECT_EQ(head(packet, 22), bytes({0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0,
                                     0x70, 116, 0, 0, 0, 4}));
  EXPECT_EQ(Datagram(packet.begin() + 22, packet.begin() + 38), Datagram(testCid.begin(), testCid.end()));
  // Framing layer: length 94, vector 2, source name, priority 100, no sync, sequence, options, universe.
  EXPECT_EQ(Datagram(packet.begin() + 38, packet.begin() + 44), bytes({0x70, 94, 0, 0, 0, 2}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.data() + 44)), "glowtessera");
  EXPECT_EQ(packet[107], 0);  // the name is NUL-terminated within its 64 bytes
  EXPECT_EQ(Datagram(packet.begin() + 108, packet.begin() + 115), bytes({100, 0, 0, 9, 0, 0x01, 0x02}));
  // DMP layer: length 17, set property, 0xa1, address 0, increment 1, 7 values, start code 0, slots.
  EXPECT_EQ(Datagram(packet.begin() + 115, packet.end()),
            bytes({0x70, 17, 0x02, 0xA1, 0, 0, 0, 1, 0, 7, 0, 1, 2, 3, 4, 5, 6}));
}

// Three slots go out as four: the data is padded with a zero and the length field says 4, because
// the protocol wants an even length. Byte order is mixed within the header. The opcode 0x5000 and
// the universe 0x0123 are little-endian, while the protocol version 14 and the length are
// big-endian.
TEST(PanelEncoders, ArtDmxHeaderAndEvenLength) {
  const std::uint8_t slots[3] = {0xAA, 0xBB, 0xCC};
  const Datagram packet = artDmxPacket(slots, 3, 0x0123, 200);
  EXPECT_EQ(packet, bytes({'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, 200, 0, 0x23, 0x01, 0, 4, 0xAA,
                           0xBB, 0xCC, 0}));
}

// 768 bytes at 510 slots a universe leave 258 for the second one, so the split falls between
// pixels 169 and 170 and no pixel is torn across two packets. Both universes of a frame carry the
// same sequence number, as each keeps its own count and both start together.
TEST(PanelEncoders, FrameSplitsOverTwoUniversesEachWithItsOwnSequence) {
  const PanelPayload payload = countingPayload();
  // The offsets are positions in the packet. E1.31 counts from 0 through 255, so its 256th frame
  // carries 255. Art-Net uses 0 to say that sequences are off, so it starts at 1 and its 256th
  // frame is back at 1.
  struct Case {
    Protocol protocol;
    std::size_t header, universeAt, sequenceAt;
    std::uint8_t firstSequence, lastSequence, wrapsTo;  // after 1, 255 and 256 frames
  };
  const Case cases[] = {{Protocol::E131, e131HeaderBytes, 113, 111, 0, 254, 255},
                        {Protocol::ArtNet, artDmxHeaderBytes, 14, 12, 1, 255, 1}};
  for (const Case& c : cases) {
    PanelEncoder encoder({c.protocol, 7, 510, 100, 0, testCid});
    std::vector<Datagram> frame = datagramsOf(encoder.encode(payload));
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].size(), c.header + 510);
    EXPECT_EQ(frame[1].size(), c.header + 258);
    // The comparison adds 1 to the offset for E1.31 alone, whose universe is big-endian with the
    // low byte second. Art-Net puts the low byte first.
    EXPECT_EQ(frame[0][c.universeAt + (c.protocol == Protocol::E131)], 7);
    EXPECT_EQ(frame[1][c.universeAt + (c.protocol == Protocol::E131)], 8);
    EXPECT_EQ(frame[1][c.header], 510 & 0xFF);      // pixel 170's red
    EXPECT_EQ(frame[1].back(), 767 & 0xFF);          // pixel 255's blue
    EXPECT_EQ(frame[0][c.sequenceAt], c.firstSequence);
    EXPECT_EQ(frame[1][c.sequenceAt], c.firstSequence);
    // One frame was encoded above, so these 254 bring the total to 255, and the single frame after
    // them to 256.
    for (int i = 1; i < 255; ++i) frame = datagramsOf(encoder.encode(payload));
    EXPECT_EQ(frame[1][c.sequenceAt], c.lastSequence);
    frame = datagramsOf(encoder.encode(payload));
    EXPECT_EQ(frame[0][c.sequenceAt], c.wrapsTo);
  }
}

// The sequence field is four bits wide and 0 means the sender does not count, so the number after
// 15 is 1. Seventeen frames show the wrap and one step past it.
TEST(PanelEncoders, DdpSequenceRunsOneToFifteenAndNeverZero) {
  PanelEncoder encoder({Protocol::Ddp});
  std::vector<int> seen;
  for (int i = 0; i < 17; ++i) seen.push_back(encoder.encode(countingPayload())[0].bytes[1]);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}));
}

TEST(PanelEncoders, MulticastGroupOfAUniverse) {
  const std::pair<std::uint16_t, std::array<std::uint8_t, 4>> cases[] = {
      {1, {239, 255, 0, 1}}, {255, {239, 255, 0, 255}}, {256, {239, 255, 1, 0}}, {63999, {239, 255, 249, 255}}};
  for (const auto& [universe, group] : cases) EXPECT_EQ(e131MulticastGroup(universe), group) << universe;
}

TEST(PanelEncoders, E131FramingCarriesPrioritySyncAddressAndOptions) {
  const std::uint8_t slots[3] = {1, 2, 3};
  // The braces hold universe, sequence, priority, synchronization address and options, in that
  // order. Every value differs from the others, so two swapped fields would show up in the bytes.
  const Datagram packet = e131Packet(slots, 3, {7, 42, 150, 0x1234, e131OptionStreamTerminated}, testCid);
  // Priority, synchronization address, sequence, options (bit 6: stream terminated), universe.
  EXPECT_EQ(Datagram(packet.begin() + 108, packet.begin() + 115), bytes({150, 0x12, 0x34, 42, 0x40, 0, 7}));
}

// The sync packet is 49 bytes: 22 of root header, 16 of CID and 11 of framing. Its lengths again
// count from each layer's start, 49 - 16 = 33 and 49 - 38 = 11. ArtSync has no universe or
// sequence to fill in, so its 14 bytes are the same every time.
TEST(PanelEncoders, E131SyncAndArtSyncPackets) {
  Datagram sync = bytes({0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0,
                         0x70, 33, 0, 0, 0, 8});  // root: length 33, VECTOR_ROOT_E131_EXTENDED
  sync.insert(sync.end(), testCid.begin(), testCid.end());
  const Datagram framing = bytes({0x70, 11, 0, 0, 0, 1, 17, 0x02, 0x03, 0, 0});  // sync vector, sequence, address, reserved
  sync.insert(sync.end(), framing.begin(), framing.end());
  EXPECT_EQ(e131SyncPacket(0x0203, 17, testCid), sync);
  EXPECT_EQ(artSyncPacket(), bytes({'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x52, 0, 14, 0, 0}));
}

// 480 pixels are 1440 bytes. Only the last packet has the push bit, which tells the receiver that
// the frame is whole and may be shown, so pushing an earlier one would show a partly written
// frame.
TEST(PanelEncoders, DdpSplitsIntoPacketsOfAtMost480PixelsPushingOnlyTheLast) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> counts;
  };
  const Case cases[] = {
      {768, {768}},                       // 16 x 16
      {1440, {1440}},                     // exactly 480 pixels
      {1443, {1440, 3}},                  // one pixel more
      {3072, {1440, 1440, 192}},          // 32 x 32
      {4 * 3 * 48 * 48 / 4, {1440, 1440, 1440, 1440, 1152}},  // 48 x 48
  };
  for (const Case& c : cases) {
    const PanelPayload payload = countingPayload(c.bytes);
    PanelEncoder encoder({Protocol::Ddp});
    const std::vector<Packet> packets = encoder.encode(payload);
    ASSERT_EQ(packets.size(), c.counts.size()) << c.bytes;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      const Datagram& d = packets[i].bytes;
      const bool last = i + 1 == packets.size();
      // The sequence advances with each packet, not with each frame, and a fresh encoder starts it
      // at 1. The offset counts bytes, not pixels: for 32 x 32 the three packets start at 0, 1440
      // and 2880.
      EXPECT_EQ(head(d, 10), bytes({last ? 0x41 : 0x40, static_cast<int>(i % 15 + 1), 0x0B, 1, 0,
                                     static_cast<int>(offset >> 16), static_cast<int>(offset >> 8 & 0xFF),
                                     static_cast<int>(offset & 0xFF), static_cast<int>(c.counts[i] >> 8),
                                     static_cast<int>(c.counts[i] & 0xFF)}))
          << c.bytes << " bytes, packet " << i;
      EXPECT_EQ(Datagram(d.begin() + 10, d.end()),
                Datagram(payload.begin() + offset, payload.begin() + offset + c.counts[i]));
      // Running the offset on by each count also checks that the packets leave no gap and do not
      // overlap.
      offset += c.counts[i];
    }
  }
  // 256 x 256 pixels are 196608 bytes. 136 packets of 1440 take 195840 of them, which leaves 768
  // for the last.
  PanelEncoder largest({Protocol::Ddp});
  const std::vector<Packet> packets = largest.encode(countingPayload(3 * 256 * 256));
  EXPECT_EQ(packets.size(), 137u);  // 136 full packets and 768 bytes
  EXPECT_EQ(packets.back().bytes.size(), 10u + 768u);
}

// With 510 slots each universe holds 170 whole pixels. With 512 a pixel may straddle two
// universes, but a 32 x 32 frame of 3072 bytes then fits exactly six, where 510 needs a seventh
// for the last 12 bytes.
TEST(PanelEncoders, UniversesHold510Or512SlotsAsTheFrameNeeds) {
  struct Case {
    Protocol protocol;
    std::size_t bytes, slots;
    std::size_t universes, lastSlots;
  };
  const Case cases[] = {
      {Protocol::E131, 3 * 256, 510, 2, 258},   {Protocol::E131, 3 * 256, 512, 2, 256},
      {Protocol::E131, 3 * 1024, 510, 7, 12},   {Protocol::E131, 3 * 1024, 512, 6, 512},
      {Protocol::ArtNet, 3 * 1024, 510, 7, 12}, {Protocol::ArtNet, 3 * 4096, 512, 24, 512},
  };
  for (const Case& c : cases) {
    const PanelPayload payload = countingPayload(c.bytes);
    PanelEncoder encoder({c.protocol, 20, c.slots, 100, 0, testCid});
    const std::vector<Packet> packets = encoder.encode(payload);
    const std::size_t header = c.protocol == Protocol::E131 ? e131HeaderBytes : artDmxHeaderBytes;
    // Both offsets point at the low byte of the universe number. That is enough here, as the
    // largest number used is 20 + 23 = 43.
    const std::size_t universeAt = c.protocol == Protocol::E131 ? 114 : 14;
    const std::string label = std::to_string(c.bytes) + " bytes in " + std::to_string(c.slots);
    ASSERT_EQ(packets.size(), c.universes) << label;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      EXPECT_EQ(packets[i].universe, 20 + i) << label;
      EXPECT_EQ(packets[i].bytes[universeAt], 20 + i) << label;
      EXPECT_EQ(packets[i].bytes[header], payload[i * c.slots]) << label;  // each universe starts where the last stopped
    }
    EXPECT_EQ(packets.back().bytes.size(), header + c.lastSlots) << label;
  }
}

// With E1.31 the sync setting is a universe number: each data packet names it at bytes 109 and
// 110, and a third packet goes out to it after the frame's two. That packet has a sequence of its
// own, 0 and then 1 here. With Art-Net the setting is just a switch, and 1 adds an ArtSync.
TEST(PanelEncoders, SyncFollowsEveryFrameAndTheDataNamesIt) {
  const PanelPayload payload = countingPayload();
  PanelEncoder e131({Protocol::E131, 1, 510, 100, 9, testCid});
  for (int frame = 0; frame < 2; ++frame) {
    const std::vector<Packet> packets = e131.encode(payload);
    ASSERT_EQ(packets.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(head(Datagram(packets[i].bytes.begin() + 109, packets[i].bytes.end()), 2), bytes({0, 9}));
    EXPECT_EQ(packets[2].bytes, e131SyncPacket(9, static_cast<std::uint8_t>(frame), testCid));
    EXPECT_EQ(packets[2].universe, 9);  // sent to the sync universe's group
  }
  PanelEncoder artNet({Protocol::ArtNet, 0, 510, 100, 1, testCid});
  const std::vector<Packet> packets = artNet.encode(payload);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[2].bytes, artSyncPacket());
}

// Ending a stream repeats the last frame's data with the terminated option set, three times over
// for both universes. The repeats make it likely that a receiver sees the end even when a datagram
// is lost. Before the first frame there is no data to repeat, so the result is empty.
TEST(PanelEncoders, E131EndsTheStreamWithThreeTerminatedRoundsOfTheLastFrame) {
  const PanelPayload payload = countingPayload();
  PanelEncoder encoder({Protocol::E131, 4, 510, 100, 0, testCid});
  EXPECT_TRUE(encoder.terminate().empty());  // nothing was sent, nothing to end
  encoder.encode(payload);
  const std::vector<Packet> packets = encoder.terminate();
  ASSERT_EQ(packets.size(), 6u);
  // Packets come round by round, so i % 2 picks the universe and i / 2 the round. Packet 3 is
  // therefore universe 5 in the second round, with sequence 2.
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Datagram& d = packets[i].bytes;
    EXPECT_EQ(d[112], e131OptionStreamTerminated);
    EXPECT_EQ(d[114], 4 + i % 2);
    EXPECT_EQ(d[111], 1 + i / 2);  // each universe counts on from the frame, sequence 0
    EXPECT_EQ(d[e131HeaderBytes], payload[(i % 2) * 510]);
  }
  // Neither of these protocols gets an end marker from the encoder, so a caller has nothing to
  // send for them.
  for (const Protocol protocol : {Protocol::Ddp, Protocol::ArtNet}) {
    PanelEncoder other({protocol});
    other.encode(payload);
    EXPECT_TRUE(other.terminate().empty());
  }
}

// ------------------------------------------------------------- layout, levels

TEST(PanelLayout, WhereCellsLand) {
  // Three neighbouring cells fix the whole map: the first gives the corner, the other two the
  // direction of each axis. They also tell a serpentine from plain rows, since the cell below the
  // first is LED 31 in one and LED 16 in the other.
  struct Case {
    Wiring wiring;
    StartCorner start;
    int rotate;
    int topLeft, nextRight, nextDown;  // LEDs of cells (0,0), (1,0), (0,1)
  };
  using W = Wiring;
  using S = StartCorner;
  // The start corner says where LED 0 sits, and rows or columns are counted from there. With rows
  // from the bottom left, the top row is the sixteenth, so cell (0, 0) is 15 * 16 = 240 and the
  // cell below it 224. In a serpentine that sixteenth row runs backwards, which makes the same
  // cell 255.
  const Case cases[] = {
      {W::Rows, S::TopLeft, 0, 0, 1, 16},
      {W::Rows, S::TopRight, 0, 15, 14, 31},
      {W::Rows, S::BottomLeft, 0, 240, 241, 224},
      {W::Rows, S::BottomRight, 0, 255, 254, 239},
      {W::Serpentine, S::TopLeft, 0, 0, 1, 31},
      {W::Serpentine, S::TopRight, 0, 15, 14, 16},
      {W::Serpentine, S::BottomLeft, 0, 255, 254, 224},
      {W::Serpentine, S::BottomRight, 0, 240, 241, 239},
      {W::Columns, S::TopLeft, 0, 0, 16, 1},
      {W::Columns, S::TopRight, 0, 240, 224, 241},
      {W::Columns, S::BottomLeft, 0, 15, 31, 14},
      {W::Columns, S::BottomRight, 0, 255, 239, 254},
      {W::SerpentineColumns, S::TopLeft, 0, 0, 31, 1},
      {W::SerpentineColumns, S::TopRight, 0, 255, 224, 254},
      {W::SerpentineColumns, S::BottomLeft, 0, 15, 16, 14},
      {W::SerpentineColumns, S::BottomRight, 0, 240, 239, 241},
      // Turning the picture clockwise: its top-left corner goes round the panel.
      {W::Rows, S::TopLeft, 90, 15, 31, 14},
      {W::Rows, S::TopLeft, 180, 255, 254, 239},
      {W::Rows, S::TopLeft, 270, 240, 224, 241},
      {W::Serpentine, S::BottomLeft, 90, 240, 239, 241},
      {W::Columns, S::TopRight, 270, 255, 254, 239},
      {W::SerpentineColumns, S::BottomRight, 180, 0, 31, 1},
  };
  for (const Case& c : cases) {
    // The picture is turned before the wiring is applied. At 90 degrees cell (0, 0) lands in the
    // top-right corner, LED 15 of plain rows. Moving right in the picture then goes down the panel
    // to 31, and moving down goes left to 14.
    const PanelLayout layout{c.wiring, c.start, c.rotate};
    const std::string label = std::to_string(static_cast<int>(c.wiring)) + "/" +
                              std::to_string(static_cast<int>(c.start)) + "/" + std::to_string(c.rotate);
    EXPECT_EQ(ledIndex(layout, 0, 0), c.topLeft) << label;
    EXPECT_EQ(ledIndex(layout, 1, 0), c.nextRight) << label;
    EXPECT_EQ(ledIndex(layout, 0, 1), c.nextDown) << label;
  }
}

// A panel map has to be a permutation, or some LED would stay dark while another got two cells.
// 256 different sources for 256 LEDs prove that.
TEST(PanelLayout, EveryCombinationLightsEachLedOnce) {
  for (const Wiring wiring : {Wiring::Rows, Wiring::Serpentine, Wiring::Columns, Wiring::SerpentineColumns})
    for (const StartCorner start :
         {StartCorner::TopLeft, StartCorner::TopRight, StartCorner::BottomLeft, StartCorner::BottomRight})
      for (const int rotate : {0, 90, 180, 270}) {
        const PanelLayout layout{wiring, start, rotate};
        const auto sources = ledSources(PanelGeometry{16, 1, 1, Wiring::Rows, StartCorner::TopLeft, layout});
        EXPECT_EQ(std::set<int>(sources.begin(), sources.end()).size(), 256u);
        // ledSources maps an LED to its cell and ledIndex a cell to its LED, so going there and
        // back must return the starting LED.
        for (int led = 0; led < 256; ++led)
          EXPECT_EQ(ledIndex(layout, sources[led] % 16, sources[led] / 16), led);
      }
}

TEST(PanelGeometry, WhereCellsLand) {
  using W = Wiring;
  using S = StartCorner;
  // The geometry lists the side in LEDs, the sub-panels across and down, how the sub-panels are
  // chained, and the wiring inside one of them. An LED number is the sub-panel's place in the
  // chain times its LED count, plus the place within it.
  struct Case {
    PanelGeometry geometry;
    int x, y;  // a frame cell
    int led;   // the LED of its block's top-left corner
  };
  const PanelLayout rows{}, serpentine{W::Serpentine, S::TopLeft, 0}, turned{W::Rows, S::TopLeft, 180};
  // Cell (9, 9) on a 32 x 32 panel starts at LED column 18, row 18. With 2 x 2 sub-panels of 256
  // LEDs that is column 2, row 2 of the last one, so 3 * 256 + 2 * 16 + 2 = 768 + 34. If the chain
  // is a serpentine, the lower row runs right to left and the same sub-panel comes third, at 512.
  const Case cases[] = {
      {{16, 1, 1, W::Rows, S::TopLeft, rows}, 3, 2, 35},
      {{32, 1, 1, W::Rows, S::TopLeft, rows}, 1, 0, 2},          // each cell 2 x 2 LEDs
      {{32, 1, 1, W::Rows, S::TopLeft, rows}, 0, 1, 64},
      {{32, 1, 1, W::Rows, S::TopLeft, serpentine}, 15, 0, 30},
      {{32, 1, 1, W::Rows, S::TopLeft, {W::Rows, S::TopLeft, 90}}, 0, 0, 31},
      {{32, 2, 2, W::Rows, S::TopLeft, rows}, 8, 0, 256},       // second sub-panel
      {{32, 2, 2, W::Rows, S::TopLeft, rows}, 0, 8, 512},
      {{32, 2, 2, W::Rows, S::TopLeft, rows}, 9, 9, 768 + 34},
      {{32, 2, 2, W::Serpentine, S::TopLeft, serpentine}, 0, 8, 768},  // the lower row of panels runs back
      {{32, 2, 2, W::Serpentine, S::TopLeft, serpentine}, 9, 9, 512 + 34},
      {{32, 2, 2, W::Serpentine, S::TopLeft, serpentine}, 0, 1, 32},
      {{32, 2, 2, W::Rows, S::BottomLeft, rows}, 0, 0, 512},
      {{32, 2, 2, W::Columns, S::TopLeft, rows}, 8, 0, 512},
      {{32, 2, 2, W::Rows, S::TopLeft, turned}, 0, 0, 255},      // each sub-panel hangs upside down
      {{48, 3, 1, W::Rows, S::TopLeft, rows}, 6, 0, 768 + 2},   // sub-panels of 16 x 48
      {{48, 3, 1, W::Rows, S::TopLeft, rows}, 0, 15, 720},
      {{48, 3, 1, W::Rows, S::TopLeft, turned}, 0, 0, 767},
      {{256, 1, 1, W::Rows, S::TopLeft, rows}, 15, 15, 240 * 256 + 240},
  };
  for (const Case& c : cases) {
    const PanelGeometry& g = c.geometry;
    // ledIndex takes LED coordinates here, so cells are scaled by size / 16. The product comes
    // first, but the division is exact either way because sizes are multiples of 16.
    EXPECT_EQ(ledIndex(g, c.x * g.size / 16, c.y * g.size / 16), c.led)
        << g.size << " " << g.tilesAcross << "x" << g.tilesDown << " cell " << c.x << "," << c.y;
    // cellLeds gives the same answer straight from the cell number, so the two ways of finding a
    // block's corner must agree.
    EXPECT_EQ(cellLeds(g)[static_cast<std::size_t>(c.y * 16 + c.x)], c.led);
  }
}

TEST(PanelGeometry, EveryLedIsLitExactlyOnceByItsCell) {
  // The geometries are collected first and checked in one loop below. Four of the six shapes have
  // square sub-panels and take all four rotations, while 4 x 1 and 2 x 4 take only two.
  std::vector<PanelGeometry> geometries;
  for (const auto& [size, across, down] : std::vector<std::array<int, 3>>{{16, 1, 1}, {32, 2, 2}, {48, 3, 3}, {64, 4, 1}, {64, 2, 4}, {96, 1, 1}})
    for (const Wiring tileWiring : {Wiring::Rows, Wiring::Serpentine, Wiring::SerpentineColumns})
      for (const StartCorner tileStart : {StartCorner::TopLeft, StartCorner::BottomRight})
        for (const Wiring wiring : {Wiring::Rows, Wiring::Serpentine, Wiring::Columns, Wiring::SerpentineColumns})
          for (const StartCorner start : {StartCorner::TopRight, StartCorner::BottomLeft})
            for (const int rotate : {0, 90, 180, 270})
              if (across == down || rotate == 0 || rotate == 180)
                geometries.push_back({size, across, down, tileWiring, tileStart, {wiring, start, rotate}});
  // The largest size is added just once, with a single wiring, as its 65536 LEDs make it the most
  // costly to walk through.
  geometries.push_back({256, 4, 4, Wiring::Serpentine, StartCorner::TopLeft, {Wiring::Serpentine, StartCorner::TopLeft, 0}});
  for (const PanelGeometry& g : geometries) {
    // Counts how often each LED is hit. If the number of LEDs hit exactly once equals the number
    // of LEDs, none is missed and none is shared.
    std::vector<int> hits(static_cast<std::size_t>(g.leds()));
    for (int y = 0; y < g.size; ++y)
      for (int x = 0; x < g.size; ++x) {
        const int led = ledIndex(g, x, y);
        // This must stop the test at once, because the index is used for the write below and a
        // value out of range would land outside the vector.
        ASSERT_TRUE(led >= 0 && led < g.leds());
        ++hits[static_cast<std::size_t>(led)];
      }
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), g.leds())
        << g.size << " " << g.tilesAcross << "x" << g.tilesDown << " rotate " << g.layout.rotate;
    // Each cell's block shows that cell.
    const std::vector<std::uint8_t> sources = ledSources(g);
    // A block is the square of LEDs that shows one cell, 3 x 3 on a 48 x 48 panel. There LED
    // position (7, 4) belongs to cell (2, 1), which is source 18.
    const int block = g.size / 16;
    // Steps of 5 down and 3 across sample the panel, so this part does not visit each LED as the
    // count above does.
    for (int y = 0; y < g.size; y += 5)
      for (int x = 0; x < g.size; x += 3)
        EXPECT_EQ(sources[static_cast<std::size_t>(ledIndex(g, x, y))], y / block * 16 + x / block);
  }
}

// Gamma bends the level first and brightness scales the outcome, rounded to the nearest whole
// number. Level 200 at brightness 0.4 and gamma 2 gives 0.4 * (200 / 255)^2 * 255 = 62.7, hence
// 63. In the other order the brightness would be squared too and the LED would come out much
// darker.
TEST(PanelLevels, DefaultsChangeNothingAndOptionsScale) {
  const auto identity = levelTable(1.0, 1.0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(identity[v], v);
  EXPECT_EQ(levelTable(0.4, 1.0)[255], 102);
  EXPECT_EQ(levelTable(1.0, 2.2)[128], 56);
  EXPECT_EQ(levelTable(0.4, 2.0)[200], 63);
  EXPECT_EQ(levelTable(0.0, 1.0)[255], 0);
}

// Alpha is left out, not multiplied in: the half-transparent 0x80112233 still sends 0x11 and 0x33
// unscaled. Each LED takes three bytes, red first, so LED n starts at 3 * n.
TEST(PanelPayload, FollowsTheWiringAndDropsAlpha) {
  Frame frame{};
  frame[1] = 0x80112233;  // cell (1, 0)
  frame[16] = 0xFF445566;  // cell (0, 1)
  PanelGeometry serpentine;
  serpentine.layout.wiring = Wiring::Serpentine;
  const PanelPayload payload = panelPayload(frame, panelLook(serpentine, 1, 1));
  EXPECT_EQ(payload[3], 0x11);
  EXPECT_EQ(payload[5], 0x33);
  EXPECT_EQ(payload[3 * 31], 0x44);  // row 1 runs backwards
  EXPECT_EQ(payload[3 * 31 + 2], 0x66);
}

// The whole frame is scaled by one factor, which keeps the colours' proportions. The estimate is
// the sum of all levels times the milliamps per channel over 255. For 255 + 255 + 51 = 561 at 20
// mA that is 44 mA, and a budget of 22 halves each level. Rounding down means the result cannot
// creep back over the budget.
TEST(PanelLimiter, ScalesAFrameOverTheBudgetAsAWhole) {
  struct Case {
    PanelPayload before;
    // The limit holds the budget in mA and then the draw of one channel at full level. A budget of
    // 0 switches the limiter off.
    CurrentLimit limit;
    PanelPayload after;
    double estimate;  // before, in mA
  };
  const Case cases[] = {
      {{255, 255, 0, 51}, {22, 20}, {127, 127, 0, 25}, 44.0},  // 561 levels x 20 mA / 255; halved, rounded down
      {{255, 255, 0, 51}, {44, 20}, {255, 255, 0, 51}, 44.0},  // exactly at the budget: untouched
      {{255, 255, 0, 51}, {0, 20}, {255, 255, 0, 51}, 44.0},   // no budget
      {{255, 255, 255}, {30, 60}, {42, 42, 42}, 180.0},       // a sixth of 255, down
  };
  for (const Case& c : cases) {
    PanelPayload payload = c.before;
    // The payload is changed in place, and the value returned is the estimate before scaling, even
    // when the frame was cut down.
    EXPECT_DOUBLE_EQ(limitCurrent(payload, c.limit), c.estimate);
    EXPECT_EQ(payload, c.after);
  }
}

// ------------------------------------------------------------------------ URLs

TEST(PanelUrl, ReadsEveryPart) {
  // The same spec is parsed into again and again, so each call also shows that nothing of the
  // previous URL stays behind. The port goes from 4048 to 5568, 7000 and 6454, and the universe
  // drops from 5 back to 0.
  PanelSpec spec;
  ASSERT_EQ(parsePanelUrl("ddp://192.168.1.50?map=serpentine&brightness=0.4", spec), "");
  EXPECT_EQ(spec.protocol, Protocol::Ddp);
  EXPECT_EQ(spec.host, "192.168.1.50");
  EXPECT_EQ(spec.port, 4048);
  EXPECT_EQ(spec.geometry.layout.wiring, Wiring::Serpentine);
  EXPECT_DOUBLE_EQ(spec.brightness, 0.4);
  EXPECT_DOUBLE_EQ(spec.gamma, 1.0);

  ASSERT_EQ(parsePanelUrl("e131://panel.local", spec), "");
  EXPECT_EQ(spec.port, 5568);
  EXPECT_EQ(spec.firstUniverse, 1);
  // The brackets keep the colons of an IPv6 address apart from the one before the port, and they
  // are not part of the stored host.
  ASSERT_EQ(parsePanelUrl("artnet://[::1]:7000/5?start=bottom-right&rotate=270&gamma=2.2&map=serpentine-columns", spec),
            "");
  EXPECT_EQ(spec.protocol, Protocol::ArtNet);
  EXPECT_EQ(spec.host, "::1");
  EXPECT_EQ(spec.port, 7000);
  EXPECT_EQ(spec.firstUniverse, 5);
  EXPECT_EQ(spec.geometry.layout.start, StartCorner::BottomRight);
  EXPECT_EQ(spec.geometry.layout.rotate, 270);
  EXPECT_EQ(spec.geometry.layout.wiring, Wiring::SerpentineColumns);
  EXPECT_DOUBLE_EQ(spec.gamma, 2.2);
  // Without a path the first universe is the lowest the protocol allows, which is 0 for Art-Net
  // and 1 for E1.31.
  ASSERT_EQ(parsePanelUrl("artnet://10.0.0.2", spec), "");
  EXPECT_EQ(spec.firstUniverse, 0);
  EXPECT_EQ(spec.port, 6454);
}

TEST(PanelUrl, RefusesMalformedUrlsAndOptionsNamingTheProblem) {
  // Each pair is a URL and a piece of the message it must produce. Some universes are refused for
  // the size of the frame, not for their own value: 63999 is valid by itself, but a 16 x 16 frame
  // needs two universes. At size 32 a frame takes seven, so 63994 would reach 64000.
  const std::pair<const char*, const char*> cases[] = {
      {"192.168.1.50", "does not start with"},
      {"udp://host", "unknown protocol \"udp\""},
      {"ddp://", "no host"},
      {"ddp://:4048", "no host"},
      {"ddp://host:0", "port"},
      {"ddp://host:65536", "port"},
      {"ddp://host:40x8", "port"},
      {"ddp://host:", "port"},
      {"ddp://host/1", "ddp has no universes"},
      {"ddp://[::1", "unclosed ["},
      {"ddp://ho st", "character"},
      {"e131://host/0", "first universe"},
      {"e131://host/63999", "first universe"},
      {"e131://host/64000", "first universe"},
      {"e131://host/x", "first universe"},
      {"artnet://host/32767", "first universe"},
      {"ddp://host?map=zigzag", "map wants"},
      {"ddp://host?start=middle", "start wants"},
      {"ddp://host?rotate=45", "rotate wants"},
      {"ddp://host?brightness=1.5", "brightness wants"},
      {"ddp://host?brightness=-0.1", "brightness wants"},
      {"ddp://host?brightness=nan", "brightness wants"},
      {"ddp://host?brightness=.", "brightness wants"},
      {"ddp://host?gamma=0", "gamma wants"},
      {"ddp://host?gamma=1e3", "gamma wants"},
      {"ddp://host?map=", "map needs a value"},
      {"ddp://host?map", "map needs a value"},
      {"ddp://host?", "unknown option \"\""},
      {"ddp://host?colour=red", "unknown option \"colour\""},
      {"ddp://host?map=rows&map=columns", "given twice"},
      {"ddp://host?map=rows&", "unknown option \"\""},
      {"artnet://multicast", "multicast is for e131 only"},
      {"e131://239.255.0.5/6", "universe 5, not the first universe 6"},
      {"e131://239.255.0.0", "first universe"},
      {"e131://host?ttl=2", "ttl is for e131 multicast only"},
      {"e131://host?interface=10.0.0.1", "interface is for e131 multicast only"},
      {"e131://multicast?ttl=0", "ttl wants"},
      {"e131://multicast?interface=10.0.0", "interface wants"},
      {"e131://multicast?interface=10.0.0.256", "interface wants"},
      {"e131://multicast?interface=eth0", "interface wants"},
      {"e131://host?slots=511", "slots wants 510|512"},
      {"ddp://host?slots=510", "ddp has no universes"},
      {"e131://host?priority=201", "priority wants"},
      {"artnet://host?priority=100", "priority is for e131 only"},
      {"artnet://host?sync=2", "sync for artnet wants 0 or 1"},
      {"e131://host?sync=64000", "sync wants"},
      {"ddp://host?sync=1", "ddp has no universes"},
      {"ddp://host?size=24", "size wants a whole number from 16 to 256 in steps of 16"},
      {"ddp://host?size=272", "size wants"},
      {"ddp://host?size=0", "size wants"},
      {"ddp://host?tiles=2", "tiles wants"},
      {"ddp://host?tiles=0x1", "tiles wants"},
      {"ddp://host?tiles=2x", "tiles wants"},
      {"ddp://host?size=48&tiles=5x1", "do not split size 48"},
      {"ddp://host?size=32&tiles=2x1&rotate=90", "rotate 90 needs square sub-panels"},
      {"ddp://host?tile-map=zigzag", "tile-map wants"},
      {"ddp://host?tile-start=centre", "tile-start wants"},
      {"ddp://host?limit=0", "limit wants"},
      {"ddp://host?ma=0", "ma wants"},
      {"e131://host/63994?size=32", "first universe 63994 leaves no room"},
      {"artnet://host/32767?size=16", "first universe 32767 leaves no room"},
  };
  for (const auto& [url, problem] : cases) {
    // A new spec for each URL keeps one refused case from affecting the next.
    PanelSpec spec;
    const std::string error = parsePanelUrl(url, spec);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix. The message quotes the URL as given, which lets a user with several panels see which
    // one is wrong.
    EXPECT_EQ(error.rfind(std::string("bad --panel \"") + url + "\": ", 0), 0u) << error;
    EXPECT_NE(error.find(problem), std::string::npos) << url << ": " << error;
    // The error has to fit on one line of output.
    EXPECT_EQ(error.find('\n'), std::string::npos) << url;
  }
}

TEST(PanelUrl, ReadsMulticastUniversesTilingAndTheLimit) {
  PanelSpec spec;
  ASSERT_EQ(parsePanelUrl("e131://multicast/7?ttl=4&interface=10.0.0.3&slots=512&priority=150&sync=9", spec), "");
  EXPECT_TRUE(spec.multicast);
  EXPECT_EQ(spec.firstUniverse, 7);
  EXPECT_EQ(spec.ttl, 4);
  EXPECT_EQ(spec.interface, "10.0.0.3");
  EXPECT_EQ(spec.slots, 512u);
  EXPECT_EQ(spec.priority, 150);
  EXPECT_EQ(spec.sync, 9);
  ASSERT_EQ(parsePanelUrl("e131://239.255.1.2", spec), "");  // a group names its universe
  EXPECT_TRUE(spec.multicast);
  EXPECT_EQ(spec.firstUniverse, 258);
  // A plain address after a multicast one must bring the defaults back: a ttl of 1, 510 slots and
  // priority 100.
  ASSERT_EQ(parsePanelUrl("e131://10.0.0.9", spec), "");
  EXPECT_FALSE(spec.multicast);
  EXPECT_EQ(spec.ttl, 1);
  EXPECT_EQ(spec.slots, 510u);
  EXPECT_EQ(spec.priority, 100);
  // 64 LEDs split four across and two down give sub-panels 16 wide and 32 high. They need not be
  // square as long as the rotation is 0 or 180.
  ASSERT_EQ(parsePanelUrl("ddp://h?size=64&tiles=4x2&tile-map=serpentine&tile-start=bottom-right&limit=8000&ma=15", spec), "");
  EXPECT_EQ(spec.geometry.size, 64);
  EXPECT_EQ(spec.geometry.tilesAcross, 4);
  EXPECT_EQ(spec.geometry.tilesDown, 2);
  EXPECT_EQ(spec.geometry.tileWiring, Wiring::Serpentine);
  EXPECT_EQ(spec.geometry.tileStart, StartCorner::BottomRight);
  EXPECT_EQ(spec.limit.budget, 8000u);
  EXPECT_EQ(spec.limit.milliampsPerChannel, 15u);
  ASSERT_EQ(parsePanelUrl("artnet://h?sync=1", spec), "");
  EXPECT_EQ(spec.sync, 1);
  ASSERT_EQ(parsePanelUrl("e131://h/63992?size=32", spec), "");  // seven universes, up to the last
}

// ------------------------------------------------------------------------- CID

TEST(PanelCid, IsMadeOnceKeptPrivateAndReadAgain) {
  // The folder is two levels deep inside a fresh scratch directory, so the call has to create the
  // path as well as the file.
  ScratchDir scratch;
  const std::string dir = (scratch / "config/glowtessera").string();
  std::string warning;
  const Cid first = installationCid(dir, warning);
  EXPECT_EQ(warning, "");
  // The high nibble of byte 6 holds the UUID version and the top two bits of byte 8 the variant.
  // The other bits are free to differ between installations.
  EXPECT_EQ(first[6] >> 4, 4);         // version 4
  EXPECT_EQ(first[8] & 0xC0, 0x80);    // RFC 4122 variant
  // The struct keyword is needed because stat is also the name of the function called next.
  struct stat info {};
  ASSERT_EQ(stat((dir + "/e131-cid").c_str(), &info), 0);
  // The mask removes the file type bits, leaving the permissions. 0600 lets only the owner read
  // and write the identifier.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(installationCid(dir, warning), first);
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "e131-cid");  // no temporary file left behind
  ScratchDir other;
  // A second folder on the same machine gets another identifier, so a stored one is not simply
  // derived from the host.
  EXPECT_NE(installationCid((other / "glowtessera").string(), warning), first);
}

TEST(PanelCid, FallsBackToTheHostNameWhenItCannotBeKept) {
  ScratchDir scratch;
  // The unnamed stream is closed at the end of this statement, so the file exists before the call
  // below. A regular file in the middle of the path makes it impossible to create the folder.
  std::ofstream(scratch / "file") << "not a folder";
  std::string warning;
  const std::string dir = (scratch / "file/glowtessera").string();
  const Cid first = installationCid(dir, warning);
  EXPECT_NE(warning.find("host name"), std::string::npos);
  std::string again;
  // With nothing stored, the second call has to work the identifier out afresh. Getting the same
  // one shows that the fallback is stable and not random, so receivers still see one source.
  EXPECT_EQ(installationCid(dir, again), first);
}

// -------------------------------------------------------------------- receiver

Frame testFrame() {
  // Alpha is 0xFF throughout because the wire carries no alpha and the receiver returns opaque
  // pixels, so any other value could not survive the round trip. The product runs past 24 bits for
  // the last two pixels, but the OR keeps their alpha at 0xFF. All 256 colours differ, so a
  // misplaced cell is noticed.
  Frame frame{};
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010305);
  return frame;
}

TEST(PanelReceiver, RebuildsWhatEachEncoderSends) {
  const Frame frame = testFrame();
  const PanelLook look = panelLook({}, 1, 1);
  for (const Protocol protocol : {Protocol::Ddp, Protocol::E131, Protocol::ArtNet}) {
    PanelEncoder encoder({protocol, 3, 510, 100, 0, testCid});
    // The receiver must be told the same first universe as the encoder, or it would drop the data
    // as belonging to another universe.
    PanelReceiver receiver({protocol, 3});
    for (int round = 0; round < 300; ++round) {  // past every sequence wrap
      const std::vector<Datagram> datagrams = datagramsOf(encoder.encode(panelPayload(frame, look)));
      // take returns true only for the datagram that completes a frame. With DDP that is the
      // single packet, with the other two the second universe.
      for (std::size_t i = 0; i < datagrams.size(); ++i)
        EXPECT_EQ(receiver.take(datagrams[i].data(), datagrams[i].size()), i + 1 == datagrams.size());
    }
    EXPECT_EQ(receiver.frame(), frame);
    EXPECT_EQ(receiver.stats().frames, 300u);
    // Not one drop in 300 rounds means that a sequence wrapping round is not mistaken for an old
    // packet.
    for (const std::uint64_t dropped : receiver.stats().dropped) EXPECT_EQ(dropped, 0u);
  }
}

TEST(PanelReceiver, DropsAndCountsWhatItCannotTrust) {
  const PanelPayload payload = countingPayload();
  // These three are valid packets, and most cases below damage one of them in a single place, so
  // that the drop can be put down to that change.
  const Datagram ddp = ddpPacket(payload.data(), payload.size(), 0, 5, true);
  const Datagram e131 = e131Packet(payload.data(), 510, {1, 5}, testCid);
  const Datagram art = artDmxPacket(payload.data(), 510, 0, 5);
  // The datagram is taken by value, so the originals stay intact for the next case and edits can
  // be nested.
  auto edited = [](Datagram d, std::size_t at, std::uint8_t value) {
    d[at] = value;
    return d;
  };
  struct Case {
    const char* what;
    Protocol protocol;
    Datagram datagram;
    Drop why;
  };
  // Some edits work through the arithmetic of a field. A 1 in byte 6 of the DDP packet makes the
  // offset 256, and 256 + 768 passes the end of a 768-byte frame. In the Art-Net length 0x01FE, a
  // low byte of 0xFD gives the odd 509 and a high byte of 3 gives 1022. A 9 in byte 123 turns the
  // E1.31 value count from 511 into 2559.
  const Case cases[] = {
      {"empty", Protocol::Ddp, {}, Drop::WrongSize},
      {"ddp header cut", Protocol::Ddp, head(ddp, 9), Drop::WrongSize},
      {"ddp data cut", Protocol::Ddp, head(ddp, 500), Drop::PastTheEnd},
      {"ddp offset past the frame", Protocol::Ddp, edited(ddp, 6, 1), Drop::PastTheEnd},
      {"ddp version 2", Protocol::Ddp, edited(ddp, 0, 0x81), Drop::UnknownType},
      {"ddp query", Protocol::Ddp, edited(ddp, 0, 0x49), Drop::UnknownType},
      {"ddp 16-bit colour", Protocol::Ddp, edited(ddp, 2, 0x0D), Drop::UnknownType},
      {"ddp status destination", Protocol::Ddp, edited(ddp, 3, 251), Drop::UnknownType},
      {"e131 cut", Protocol::E131, head(e131, 400), Drop::PastTheEnd},
      {"e131 header cut", Protocol::E131, head(e131, 100), Drop::WrongSize},
      {"e131 not ACN", Protocol::E131, edited(e131, 4, 'X'), Drop::UnknownType},
      {"e131 extended vector on a data packet", Protocol::E131, edited(e131, 21, 8), Drop::WrongSize},
      {"e131 discovery", Protocol::E131, edited(e131SyncPacket(1, 0, testCid), 43, 2), Drop::UnknownType},
      {"e131 other start code", Protocol::E131, edited(e131, 125, 0xDD), Drop::UnknownType},
      {"e131 preview", Protocol::E131, edited(e131, 112, 0x80), Drop::UnknownType},
      {"e131 stream end of another universe", Protocol::E131, edited(edited(e131, 112, 0x40), 114, 9), Drop::OtherUniverse},
      {"e131 sync cut", Protocol::E131, head(e131SyncPacket(1, 0, testCid), 48), Drop::WrongSize},
      {"artsync cut", Protocol::ArtNet, head(artSyncPacket(), 12), Drop::WrongSize},
      {"e131 value count past the end", Protocol::E131, edited(e131, 123, 9), Drop::WrongSize},
      {"e131 other universe", Protocol::E131, edited(e131, 114, 9), Drop::OtherUniverse},
      {"artnet poll", Protocol::ArtNet, edited(head(art, 14), 9, 0x20), Drop::UnknownType},
      {"artnet header cut", Protocol::ArtNet, head(art, 17), Drop::WrongSize},
      {"artnet data cut", Protocol::ArtNet, head(art, 300), Drop::PastTheEnd},
      {"artnet odd length", Protocol::ArtNet, edited(art, 17, 0xFD), Drop::WrongSize},
      {"artnet length over 512", Protocol::ArtNet, edited(art, 16, 3), Drop::WrongSize},
      {"artnet too few slots", Protocol::ArtNet, artDmxPacket(payload.data(), 100, 0, 5), Drop::WrongSize},
      {"artnet other universe", Protocol::ArtNet, edited(art, 15, 1), Drop::OtherUniverse},
  };
  for (const Case& c : cases) {
    // A new receiver for each case starts its counters at zero, so a count of 1 can come only from
    // this datagram. The first universe matches the one the valid packet was made for.
    PanelReceiver receiver({c.protocol, static_cast<std::uint16_t>(c.protocol == Protocol::E131 ? 1 : 0)});
    EXPECT_FALSE(receiver.take(c.datagram.data(), c.datagram.size())) << c.what;
    EXPECT_EQ(receiver.stats().dropped[static_cast<std::size_t>(c.why)], 1u) << c.what;
  }
}

// A packet a little behind the last accepted one is late or repeated and is dropped, but one far
// behind means that the sender started over. In E1.31 the step from 11 to 3 is 8 back and is
// refused, while 200 is 67 back modulo 256 and is followed. The comparison is circular, so 255 to
// 0 is one step forward.
TEST(PanelReceiver, DropsStaleSequencesButFollowsARestartedSender) {
  const PanelPayload payload = countingPayload();
  struct Case {
    Protocol protocol;
    std::vector<int> sequences;
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {Protocol::Ddp, {5, 6, 6, 4, 7, 14, 15, 1}, {true, true, false, false, true, true, true, true}},
      {Protocol::Ddp, {9, 3, 0, 0}, {true, false, true, true}},  // 0: the sender does not count
      {Protocol::E131, {10, 11, 11, 3, 200, 201}, {true, true, false, false, true, true}},
      {Protocol::E131, {255, 0, 250, 1}, {true, true, false, true}},
  };
  for (const Case& c : cases) {
    PanelReceiver receiver({c.protocol, 1});
    for (std::size_t i = 0; i < c.sequences.size(); ++i) {
      const auto sequence = static_cast<std::uint8_t>(c.sequences[i]);
      const Datagram d = c.protocol == Protocol::Ddp ? ddpPacket(payload.data(), payload.size(), 0, sequence, true)
                                                     : e131Packet(payload.data(), 510, {2, sequence}, testCid);
      // The counter before and after is compared instead of take's result, because the E1.31
      // packets here are all for universe 2. Universe 1 never arrives, so no frame completes and
      // take returns false even for a packet that was kept.
      const std::uint64_t before = receiver.stats().dropped[static_cast<std::size_t>(Drop::OutOfOrder)];
      receiver.take(d.data(), d.size());
      EXPECT_EQ(receiver.stats().dropped[static_cast<std::size_t>(Drop::OutOfOrder)] == before, c.kept[i])
          << "sequence " << c.sequences[i] << " (packet " << i << ")";
    }
  }
}

TEST(PanelReceiver, RebuildsTiledFramesOverEveryProtocolSizeAndSync) {
  const Frame frame = testFrame();
  // The first geometry chains four 16 x 16 sub-panels in a serpentine. The second is one 64 x 64
  // panel wired in columns and turned by 90 degrees. Together they cover tiling, scaled cells and
  // rotation.
  PanelGeometry tiled{32, 2, 2, Wiring::Serpentine, StartCorner::TopLeft, {Wiring::Serpentine, StartCorner::TopLeft, 0}};
  PanelGeometry large{64, 1, 1, Wiring::Rows, StartCorner::TopLeft, {Wiring::Columns, StartCorner::BottomRight, 90}};
  struct Case {
    Protocol protocol;
    PanelGeometry geometry;
    std::size_t slots;
    std::uint16_t sync;
  };
  // The sync universe 40 lies outside the data, which fills universes 3 to 8 at 512 slots, so the
  // two cannot be confused. For Art-Net the 1 only turns ArtSync on.
  const Case cases[] = {
      {Protocol::Ddp, tiled, 510, 0},    {Protocol::Ddp, large, 510, 0},     {Protocol::E131, tiled, 510, 0},
      {Protocol::E131, tiled, 512, 40},  {Protocol::E131, large, 512, 0},    {Protocol::ArtNet, tiled, 510, 1},
      {Protocol::ArtNet, large, 512, 0},
  };
  for (const Case& c : cases) {
    PanelEncoder encoder({c.protocol, 3, c.slots, 100, c.sync, testCid});
    // Geometry and slot count are not carried in the packets, so the receiver has to be given the
    // encoder's values to put the bytes back in place.
    PanelReceiver receiver({c.protocol, 3, c.geometry, c.slots});
    const PanelLook look = panelLook(c.geometry, 1, 1);
    for (int round = 0; round < 20; ++round) {
      const std::vector<Datagram> datagrams = datagramsOf(encoder.encode(panelPayload(frame, look)));
      // Art-Net receivers wait for ArtSync only once they have seen one.
      const bool settled = round > 0 || c.protocol != Protocol::ArtNet;
      // In the first Art-Net round the data alone may complete the frame, before the receiver
      // knows that a sync will follow. From the second round on, completion must fall on the last
      // datagram, sync or not.
      for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const bool complete = receiver.take(datagrams[i].data(), datagrams[i].size());
        if (settled) {
          EXPECT_EQ(complete, i + 1 == datagrams.size());
        }
      }
    }
    EXPECT_EQ(receiver.frame(), frame) << c.geometry.size << " slots " << c.slots << " sync " << c.sync;
    // The count covers the first Art-Net round too, whose individual results go unchecked above:
    // it must have added one frame and not two.
    EXPECT_EQ(receiver.stats().frames, 20u);
    // The window shows every LED where it hangs: each cell as its block.
    const std::vector<std::uint32_t> picture = receiver.ledPicture();
    // The picture is in the order of the eye, not of the wire, so the LED at (x, y) is compared
    // with its cell by division. At size 64 a block is 4 wide, and LED (9, 5) shows cell (2, 1).
    const int size = c.geometry.size, block = size / 16;
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(picture[static_cast<std::size_t>(y * size + x)], frame[static_cast<std::size_t>(y / block * 16 + x / block)])
            << x << "," << y;
  }
}

// Two frames, each split over two universes: a frame is shown only whole,
// however far apart its universes arrive, and with a sync only at the sync.
TEST(PanelReceiver, NeverShowsHalfOfOneFrameAndHalfOfAnother) {
  // Each frame is one flat colour, so a mixture of the two would differ from both.
  Frame first{}, second{};
  first.fill(0xFF102030);
  second.fill(0xFF405060);
  const PanelLook look = panelLook({}, 1, 1);
  struct Case {
    Protocol protocol;
    std::uint16_t sync;
  };
  for (const Case& c : {Case{Protocol::E131, 0}, Case{Protocol::E131, 9}, Case{Protocol::ArtNet, 0}, Case{Protocol::ArtNet, 1}}) {
    const std::string label = std::to_string(static_cast<int>(c.protocol)) + " sync " + std::to_string(c.sync);
    PanelEncoder encoder({c.protocol, 1, 510, 100, c.sync, testCid});
    PanelReceiver receiver({c.protocol, 1});
    auto take = [&receiver](const Datagram& d) { return receiver.take(d.data(), d.size()); };
    // Both frames are encoded before anything is delivered, which leaves the test free to stop
    // between two datagrams. Their sequence numbers still follow each other, so the second frame
    // is not taken for a stale one.
    const std::vector<Datagram> a = datagramsOf(encoder.encode(panelPayload(first, look)));
    const std::vector<Datagram> b = datagramsOf(encoder.encode(panelPayload(second, look)));
    // This delivers the sync as well where there is one. Art-Net depends on that: once the
    // receiver has seen an ArtSync, it waits for the next one before it shows the second frame.
    for (const Datagram& d : a) take(d);
    ASSERT_EQ(receiver.frame(), first) << label;
    EXPECT_FALSE(take(b[0])) << label;  // the second frame's first universe, the other one still to come
    EXPECT_EQ(receiver.frame(), first) << label;
    const bool synced = c.sync != 0;
    // Without a sync the second universe completes the frame and shows it. With one, the frame is
    // complete but held back, so the result is false.
    EXPECT_EQ(take(b[1]), !synced) << label;
    if (synced) {
      EXPECT_EQ(receiver.frame(), first) << label;  // whole, but waiting for its sync
      EXPECT_TRUE(take(b[2])) << label;
    }
    EXPECT_EQ(receiver.frame(), second) << label;
    if (!synced) continue;
    // A sync before all of its frame's universes shows nothing.
    const std::vector<Datagram> c3 = datagramsOf(encoder.encode(panelPayload(first, look)));
    // The second universe is left out on purpose. The sync then finds half a frame, keeps the old
    // picture and raises the incomplete count instead of showing the mixture.
    EXPECT_FALSE(take(c3[0]));
    EXPECT_FALSE(take(c3[2]));
    EXPECT_EQ(receiver.frame(), second) << label;
    EXPECT_EQ(receiver.stats().incomplete, 1u) << label;
  }
}

TEST(PanelReceiver, NoticesTheEndOfAStream) {
  const PanelPayload payload = countingPayload();
  PanelEncoder encoder({Protocol::E131, 1, 510, 100, 0, testCid});
  PanelReceiver receiver({Protocol::E131, 1});
  for (const Datagram& d : datagramsOf(encoder.encode(payload))) receiver.take(d.data(), d.size());
  // A copy is needed here, as the receiver goes on to take more datagrams before the comparison.
  const Frame shown = receiver.frame();
  EXPECT_FALSE(receiver.streamEnded());
  // The six closing datagrams repeat picture data, yet none of them completes a frame or counts as
  // a drop. The last picture therefore stays up when the sender stops.
  for (const Datagram& d : datagramsOf(encoder.terminate())) EXPECT_FALSE(receiver.take(d.data(), d.size()));
  EXPECT_TRUE(receiver.streamEnded());
  EXPECT_EQ(receiver.frame(), shown);
  for (const std::uint64_t dropped : receiver.stats().dropped) EXPECT_EQ(dropped, 0u);
  // The closing rounds ended at sequence 3, so a 0 would look late within the same stream. After
  // an end it counts as a new start and clears the flag.
  const Datagram again = e131Packet(payload.data(), 510, {1, 0}, testCid);  // a new stream starts
  receiver.take(again.data(), again.size());
  EXPECT_FALSE(receiver.streamEnded());
}

// Without a protocol the viewer listens for all three at once, on the local address only. Naming a
// protocol narrows this to one, and only then do a port or a universe make sense.
TEST(PanelViewOptions, ListensWhereAskedAndRefusesTheRest) {
  const char* all[] = {"view"};
  const ParsedViewOptions defaults = parseViewArgs(1, all);
  ASSERT_EQ(defaults.error, "");
  EXPECT_EQ(defaults.options.address, "127.0.0.1");
  EXPECT_EQ(defaults.options.listens.size(), 3u);
  // Values are accepted both after an equals sign and as the next argument. The first number
  // passed to the parser counts the program name too.
  const char* one[] = {"view", "--protocol", "artnet", "--port=7000", "--universe", "4", "--raw", "v.raw", "--frames", "9"};
  const ParsedViewOptions artnet = parseViewArgs(10, one);
  ASSERT_EQ(artnet.error, "");
  ASSERT_EQ(artnet.options.listens.size(), 1u);
  EXPECT_EQ(artnet.options.listens[0].protocol, Protocol::ArtNet);
  EXPECT_EQ(artnet.options.listens[0].port, 7000);
  EXPECT_EQ(artnet.options.listens[0].firstUniverse, 4);
  EXPECT_EQ(artnet.options.rawPath, "v.raw");
  EXPECT_EQ(artnet.options.frames, 9u);
  // The wiring uses the option syntax of a panel URL without the rest of the URL, so a sender's
  // settings can be copied over as they are.
  const char* joined[] = {"view", "--protocol", "e131", "--multicast", "--wiring", "size=32&tiles=2x2&slots=512"};
  const ParsedViewOptions multicast = parseViewArgs(6, joined);
  ASSERT_EQ(multicast.error, "");
  EXPECT_TRUE(multicast.options.multicast);
  EXPECT_EQ(multicast.options.geometry.size, 32);
  EXPECT_EQ(multicast.options.geometry.tilesAcross, 2);
  EXPECT_EQ(multicast.options.slots, 512u);

  // Several of these are refused for the combination, not for the word: a port without a protocol,
  // a universe or multicast with ddp, and 3 x 3 sub-panels on the default size of 16, which does
  // not divide by 3.
  const std::vector<std::vector<const char*>> bad = {
      {"--port", "4048"},           {"--protocol", "dmx"},           {"--protocol", "ddp", "--port", "0"},
      {"--protocol", "ddp", "--universe", "1"}, {"--frames", "0"}, {"--frames", "x"}, {"--raw"},
      {"--raw", "a", "--raw", "b"}, {"--loud"},                      {"--listen="},
      {"--multicast"},              {"--protocol", "ddp", "--multicast"}, {"--wiring", "size=20"},
      {"--wiring", "tiles=3x3"}};
  for (const auto& args : bad) {
    // The program name goes first because parsing starts at the second argument.
    std::vector<const char*> argv{"view"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_NE(parseViewArgs(static_cast<int>(argv.size()), argv.data()).error, "") << args[0];
  }
}

// --version ends parsing where it stands, as -h does; the viewer's switches
// all start with two dashes, so -version is not one of them.
TEST(PanelViewOptions, VersionIsASwitchLikeHelp) {
  // Arguments are read from left to right, so the place of a bad one matters. After --version it
  // is never looked at, but before it the error wins and the switch is not reached.
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{"--version"}, true}, {{"--listen", "0.0.0.0", "--version"}, true}, {{"--version", "--loud"}, true},
      {{"-version"}, false}, {{"--version=1"}, false}, {{"--loud", "--version"}, false}};
  for (const auto& [args, version] : cases) {
    std::vector<const char*> argv{"view"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ParsedViewOptions parsed = parseViewArgs(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(parsed.version, version) << args[0];
    // The two results exclude each other: either the version is asked for and there is no error,
    // or the arguments are refused.
    EXPECT_EQ(parsed.error.empty(), version) << args[0];
  }
  const std::string help = viewUsage();
  // The newline and two spaces in front make sure that the switch has its own line in the help and
  // is not just mentioned in the text of another.
  EXPECT_NE(help.find("\n  -h, --help "), std::string::npos);
  EXPECT_NE(help.find("\n  --version "), std::string::npos);
}

}  // namespace
