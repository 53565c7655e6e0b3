// LED panels: the wire formats against bytes worked out by hand from each
// protocol's documents, the wiring maps, the URL reader and the receiver.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "panel/cid.h"
#include "panel/levels.h"
#include "panel/payload.h"
#include "panel/protocols.h"
#include "panel/url.h"
#include "viewer/options.h"
#include "viewer/receiver.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Payload byte i holds i & 0xFF: every byte is told apart within a universe.
PanelPayload countingPayload() {
  PanelPayload payload{};
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
  return payload;
}

Datagram bytes(std::initializer_list<int> values) {
  Datagram out;
  for (const int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

Datagram head(const Datagram& datagram, std::size_t count) { return {datagram.begin(), datagram.begin() + count}; }

constexpr Cid testCid{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x4d, 0xef, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// ------------------------------------------------------------------ encoders

TEST(PanelEncoders, DdpIsOnePushedPacketOfTheWholeFrame) {
  const Datagram packet = ddpPacket(countingPayload(), 7);
  ASSERT_EQ(packet.size(), 778u);
  EXPECT_EQ(head(packet, 10), bytes({0x41, 7, 0x0B, 1, 0, 0, 0, 0, 0x03, 0x00}));
  EXPECT_EQ(packet[10], 0);
  EXPECT_EQ(packet[777], 767 & 0xFF);
}

TEST(PanelEncoders, E131DataPacketLayers) {
  const std::uint8_t slots[6] = {1, 2, 3, 4, 5, 6};
  const Datagram packet = e131Packet(slots, 6, 0x0102, 9, testCid);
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

TEST(PanelEncoders, ArtDmxHeaderAndEvenLength) {
  const std::uint8_t slots[3] = {0xAA, 0xBB, 0xCC};
  const Datagram packet = artDmxPacket(slots, 3, 0x0123, 200);
  EXPECT_EQ(packet, bytes({'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, 200, 0, 0x23, 0x01, 0, 4, 0xAA,
                           0xBB, 0xCC, 0}));
}

TEST(PanelEncoders, FrameSplitsOverTwoUniversesEachWithItsOwnSequence) {
  const PanelPayload payload = countingPayload();
  struct Case {
    Protocol protocol;
    std::size_t header, universeAt, sequenceAt;
    std::uint8_t firstSequence, lastSequence, wrapsTo;  // after 1, 255 and 256 frames
  };
  const Case cases[] = {{Protocol::E131, e131HeaderBytes, 113, 111, 0, 254, 255},
                        {Protocol::ArtNet, artDmxHeaderBytes, 14, 12, 1, 255, 1}};
  for (const Case& c : cases) {
    PanelEncoder encoder(c.protocol, 7, testCid);
    std::vector<Datagram> frame = encoder.encode(payload);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].size(), c.header + 510);
    EXPECT_EQ(frame[1].size(), c.header + 258);
    EXPECT_EQ(frame[0][c.universeAt + (c.protocol == Protocol::E131)], 7);
    EXPECT_EQ(frame[1][c.universeAt + (c.protocol == Protocol::E131)], 8);
    EXPECT_EQ(frame[1][c.header], 510 & 0xFF);      // pixel 170's red
    EXPECT_EQ(frame[1].back(), 767 & 0xFF);          // pixel 255's blue
    EXPECT_EQ(frame[0][c.sequenceAt], c.firstSequence);
    EXPECT_EQ(frame[1][c.sequenceAt], c.firstSequence);
    for (int i = 1; i < 255; ++i) frame = encoder.encode(payload);
    EXPECT_EQ(frame[1][c.sequenceAt], c.lastSequence);
    frame = encoder.encode(payload);
    EXPECT_EQ(frame[0][c.sequenceAt], c.wrapsTo);
  }
}

TEST(PanelEncoders, DdpSequenceRunsOneToFifteenAndNeverZero) {
  PanelEncoder encoder(Protocol::Ddp, 0, testCid);
  std::vector<int> seen;
  for (int i = 0; i < 17; ++i) seen.push_back(encoder.encode(countingPayload())[0][1]);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}));
}

// ------------------------------------------------------------- layout, levels

TEST(PanelLayout, WhereCellsLand) {
  struct Case {
    Wiring wiring;
    StartCorner start;
    int rotate;
    int topLeft, nextRight, nextDown;  // LEDs of cells (0,0), (1,0), (0,1)
  };
  using W = Wiring;
  using S = StartCorner;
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
    const PanelLayout layout{c.wiring, c.start, c.rotate};
    const std::string label = std::to_string(static_cast<int>(c.wiring)) + "/" +
                              std::to_string(static_cast<int>(c.start)) + "/" + std::to_string(c.rotate);
    EXPECT_EQ(ledIndex(layout, 0, 0), c.topLeft) << label;
    EXPECT_EQ(ledIndex(layout, 1, 0), c.nextRight) << label;
    EXPECT_EQ(ledIndex(layout, 0, 1), c.nextDown) << label;
  }
}

TEST(PanelLayout, EveryCombinationLightsEachLedOnce) {
  for (const Wiring wiring : {Wiring::Rows, Wiring::Serpentine, Wiring::Columns, Wiring::SerpentineColumns})
    for (const StartCorner start :
         {StartCorner::TopLeft, StartCorner::TopRight, StartCorner::BottomLeft, StartCorner::BottomRight})
      for (const int rotate : {0, 90, 180, 270}) {
        const PanelLayout layout{wiring, start, rotate};
        const auto sources = ledSources(layout);
        EXPECT_EQ(std::set<int>(sources.begin(), sources.end()).size(), 256u);
        for (int led = 0; led < 256; ++led)
          EXPECT_EQ(ledIndex(layout, sources[led] % 16, sources[led] / 16), led);
      }
}

TEST(PanelLevels, DefaultsChangeNothingAndOptionsScale) {
  const auto identity = levelTable(1.0, 1.0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(identity[v], v);
  EXPECT_EQ(levelTable(0.4, 1.0)[255], 102);
  EXPECT_EQ(levelTable(1.0, 2.2)[128], 56);
  EXPECT_EQ(levelTable(0.4, 2.0)[200], 63);
  EXPECT_EQ(levelTable(0.0, 1.0)[255], 0);
}

TEST(PanelPayload, FollowsTheWiringAndDropsAlpha) {
  Frame frame{};
  frame[1] = 0x80112233;  // cell (1, 0)
  frame[16] = 0xFF445566;  // cell (0, 1)
  const PanelPayload payload = panelPayload(frame, panelLook({Wiring::Serpentine, StartCorner::TopLeft, 0}, 1, 1));
  EXPECT_EQ(payload[3], 0x11);
  EXPECT_EQ(payload[5], 0x33);
  EXPECT_EQ(payload[3 * 31], 0x44);  // row 1 runs backwards
  EXPECT_EQ(payload[3 * 31 + 2], 0x66);
}

// ------------------------------------------------------------------------ URLs

TEST(PanelUrl, ReadsEveryPart) {
  PanelSpec spec;
  ASSERT_EQ(parsePanelUrl("ddp://192.168.1.50?map=serpentine&brightness=0.4", spec), "");
  EXPECT_EQ(spec.protocol, Protocol::Ddp);
  EXPECT_EQ(spec.host, "192.168.1.50");
  EXPECT_EQ(spec.port, 4048);
  EXPECT_EQ(spec.layout.wiring, Wiring::Serpentine);
  EXPECT_DOUBLE_EQ(spec.brightness, 0.4);
  EXPECT_DOUBLE_EQ(spec.gamma, 1.0);

  ASSERT_EQ(parsePanelUrl("e131://panel.local", spec), "");
  EXPECT_EQ(spec.port, 5568);
  EXPECT_EQ(spec.firstUniverse, 1);
  ASSERT_EQ(parsePanelUrl("artnet://[::1]:7000/5?start=bottom-right&rotate=270&gamma=2.2&map=serpentine-columns", spec),
            "");
  EXPECT_EQ(spec.protocol, Protocol::ArtNet);
  EXPECT_EQ(spec.host, "::1");
  EXPECT_EQ(spec.port, 7000);
  EXPECT_EQ(spec.firstUniverse, 5);
  EXPECT_EQ(spec.layout.start, StartCorner::BottomRight);
  EXPECT_EQ(spec.layout.rotate, 270);
  EXPECT_EQ(spec.layout.wiring, Wiring::SerpentineColumns);
  EXPECT_DOUBLE_EQ(spec.gamma, 2.2);
  ASSERT_EQ(parsePanelUrl("artnet://10.0.0.2", spec), "");
  EXPECT_EQ(spec.firstUniverse, 0);
  EXPECT_EQ(spec.port, 6454);
}

TEST(PanelUrl, RefusesMalformedUrlsAndOptionsNamingTheProblem) {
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
  };
  for (const auto& [url, problem] : cases) {
    PanelSpec spec;
    const std::string error = parsePanelUrl(url, spec);
    EXPECT_EQ(error.rfind(std::string("bad --panel \"") + url + "\": ", 0), 0u) << error;
    EXPECT_NE(error.find(problem), std::string::npos) << url << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << url;
  }
}

// ------------------------------------------------------------------------- CID

TEST(PanelCid, IsMadeOnceKeptPrivateAndReadAgain) {
  ScratchDir scratch;
  const std::string dir = (scratch / "config/glowtessera").string();
  std::string warning;
  const Cid first = installationCid(dir, warning);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(first[6] >> 4, 4);         // version 4
  EXPECT_EQ(first[8] & 0xC0, 0x80);    // RFC 4122 variant
  struct stat info {};
  ASSERT_EQ(stat((dir + "/e131-cid").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(installationCid(dir, warning), first);
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "e131-cid");  // no temporary file left behind
  ScratchDir other;
  EXPECT_NE(installationCid((other / "glowtessera").string(), warning), first);
}

TEST(PanelCid, FallsBackToTheHostNameWhenItCannotBeKept) {
  ScratchDir scratch;
  std::ofstream(scratch / "file") << "not a folder";
  std::string warning;
  const std::string dir = (scratch / "file/glowtessera").string();
  const Cid first = installationCid(dir, warning);
  EXPECT_NE(warning.find("host name"), std::string::npos);
  std::string again;
  EXPECT_EQ(installationCid(dir, again), first);
}

// -------------------------------------------------------------------- receiver

Frame testFrame() {
  Frame frame{};
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010305);
  return frame;
}

TEST(PanelReceiver, RebuildsWhatEachEncoderSends) {
  const Frame frame = testFrame();
  const PanelLook look = panelLook({}, 1, 1);
  for (const Protocol protocol : {Protocol::Ddp, Protocol::E131, Protocol::ArtNet}) {
    PanelEncoder encoder(protocol, 3, testCid);
    PanelReceiver receiver(protocol, 3);
    for (int round = 0; round < 300; ++round) {  // past every sequence wrap
      const std::vector<Datagram> datagrams = encoder.encode(panelPayload(frame, look));
      for (std::size_t i = 0; i < datagrams.size(); ++i)
        EXPECT_EQ(receiver.take(datagrams[i].data(), datagrams[i].size()), i + 1 == datagrams.size());
    }
    EXPECT_EQ(receiver.frame(), frame);
    EXPECT_EQ(receiver.stats().frames, 300u);
    for (const std::uint64_t dropped : receiver.stats().dropped) EXPECT_EQ(dropped, 0u);
  }
}

TEST(PanelReceiver, DropsAndCountsWhatItCannotTrust) {
  const PanelPayload payload = countingPayload();
  const Datagram ddp = ddpPacket(payload, 5);
  const Datagram e131 = e131Packet(payload.data(), 510, 1, 5, testCid);
  const Datagram art = artDmxPacket(payload.data(), 510, 0, 5);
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
      {"e131 sync packet", Protocol::E131, edited(e131, 21, 8), Drop::UnknownType},
      {"e131 other start code", Protocol::E131, edited(e131, 125, 0xDD), Drop::UnknownType},
      {"e131 stream end", Protocol::E131, edited(e131, 112, 0x40), Drop::UnknownType},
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
    PanelReceiver receiver(c.protocol, c.protocol == Protocol::E131 ? 1 : 0);
    EXPECT_FALSE(receiver.take(c.datagram.data(), c.datagram.size())) << c.what;
    EXPECT_EQ(receiver.stats().dropped[static_cast<std::size_t>(c.why)], 1u) << c.what;
  }
}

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
    PanelReceiver receiver(c.protocol, 1);
    for (std::size_t i = 0; i < c.sequences.size(); ++i) {
      const auto sequence = static_cast<std::uint8_t>(c.sequences[i]);
      const Datagram d = c.protocol == Protocol::Ddp ? ddpPacket(payload, sequence)
                                                     : e131Packet(payload.data(), 510, 2, sequence, testCid);
      const std::uint64_t before = receiver.stats().dropped[static_cast<std::size_t>(Drop::OutOfOrder)];
      receiver.take(d.data(), d.size());
      EXPECT_EQ(receiver.stats().dropped[static_cast<std::size_t>(Drop::OutOfOrder)] == before, c.kept[i])
          << "sequence " << c.sequences[i] << " (packet " << i << ")";
    }
  }
}

TEST(PanelViewOptions, ListensWhereAskedAndRefusesTheRest) {
  const char* all[] = {"view"};
  const ParsedViewOptions defaults = parseViewArgs(1, all);
  ASSERT_EQ(defaults.error, "");
  EXPECT_EQ(defaults.options.address, "127.0.0.1");
  EXPECT_EQ(defaults.options.listens.size(), 3u);
  const char* one[] = {"view", "--protocol", "artnet", "--port=7000", "--universe", "4", "--raw", "v.raw", "--frames", "9"};
  const ParsedViewOptions artnet = parseViewArgs(10, one);
  ASSERT_EQ(artnet.error, "");
  ASSERT_EQ(artnet.options.listens.size(), 1u);
  EXPECT_EQ(artnet.options.listens[0].protocol, Protocol::ArtNet);
  EXPECT_EQ(artnet.options.listens[0].port, 7000);
  EXPECT_EQ(artnet.options.listens[0].firstUniverse, 4);
  EXPECT_EQ(artnet.options.rawPath, "v.raw");
  EXPECT_EQ(artnet.options.frames, 9u);

  const std::vector<std::vector<const char*>> bad = {
      {"--port", "4048"},           {"--protocol", "dmx"},           {"--protocol", "ddp", "--port", "0"},
      {"--protocol", "ddp", "--universe", "1"}, {"--frames", "0"}, {"--frames", "x"}, {"--raw"},
      {"--raw", "a", "--raw", "b"}, {"--loud"},                      {"--listen="}};
  for (const auto& args : bad) {
    std::vector<const char*> argv{"view"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_NE(parseViewArgs(static_cast<int>(argv.size()), argv.data()).error, "") << args[0];
  }
}

}  // namespace
