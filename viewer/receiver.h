// glowtessera-panel-view: frames put back together from DDP, E1.31 and
// Art-Net datagrams. Nothing in a datagram is trusted: anything malformed,
// stale or meant for another universe is dropped and counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "panel/protocols.h"
#include "pixel/utils.h"

enum class Drop { WrongSize, PastTheEnd, UnknownType, OutOfOrder, OtherUniverse };
constexpr std::size_t dropKinds = 5;

struct ReceiverStats {
  std::uint64_t packets = 0;
  std::uint64_t frames = 0;
  std::array<std::uint64_t, dropKinds> dropped{};
};

// What one datagram carries once its header has been checked.
struct PanelData {
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0;     // bytes of pixel data (DMX slots, or DDP data)
  std::size_t offset = 0;    // DDP: where the data goes in the frame
  std::uint16_t universe = 0;
  std::uint8_t sequence = 0;  // 0: the sender does not count
  bool push = false;          // DDP: the frame is complete
};

// The header checks of each protocol: true and `data` filled, or false and
// `drop` saying why.
bool parseDdp(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop);
bool parseE131(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop);
bool parseArtDmx(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop);

// One protocol's datagrams, as they arrive, to whole frames.
class PanelReceiver {
 public:
  PanelReceiver(Protocol protocol, std::uint16_t firstUniverse);

  // True when this datagram completes a frame; frame() then holds it.
  bool take(const std::uint8_t* datagram, std::size_t size);

  // The payload in row order as colour words, alpha 0xFF.
  const Frame& frame() const { return frame_; }
  const ReceiverStats& stats() const { return stats_; }

 private:
  bool inOrder(std::size_t stream, std::uint8_t sequence);
  bool place(const PanelData& data, Drop& drop);
  bool completeFrame();

  Protocol protocol_;
  std::uint16_t firstUniverse_;
  PanelPayload payload_{};
  unsigned universesSeen_ = 0;  // bit per universe since the last frame
  std::array<int, universeSlices.size()> lastSequence_{-1, -1};
  Frame frame_{};
  ReceiverStats stats_;
};
