// glowtessera-panel-view: frames put back together from DDP, E1.31 and
// Art-Net datagrams. Nothing in a datagram is trusted: anything malformed,
// stale or meant for another universe is dropped and counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel/layout.h"
#include "panel/protocols.h"
#include "pixel/utils.h"

enum class Drop { WrongSize, PastTheEnd, UnknownType, OutOfOrder, OtherUniverse };
constexpr std::size_t dropKinds = 5;

struct ReceiverStats {
  std::uint64_t packets = 0;
  std::uint64_t frames = 0;
  std::uint64_t incomplete = 0;  // syncs that came before all of their frame's universes
  std::array<std::uint64_t, dropKinds> dropped{};
};

// What one datagram carries once its header has been checked.
struct PanelData {
  enum class Kind { Data, Sync, StreamEnd };
  Kind kind = Kind::Data;
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0;     // bytes of pixel data (DMX slots, or DDP data)
  std::size_t offset = 0;    // DDP: where the data goes in the frame
  std::uint16_t universe = 0;
  std::uint16_t syncUniverse = 0;  // E1.31: data held for this universe's sync; the sync's own universe
  std::uint8_t sequence = 0;  // 0: the sender does not count
  bool push = false;          // DDP: the frame is complete
};

// The header checks of each protocol: true and `data` filled, or false and
// `drop` saying why. DDP data must fit a frame of `frameBytes`.
bool parseDdp(const std::uint8_t* datagram, std::size_t size, std::size_t frameBytes, PanelData& data, Drop& drop);
bool parseE131(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop);
bool parseArtNet(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop);

// What the receiver expects: the protocol, the frame's universes and how the
// panel it stands in for is wired.
struct ReceiverSettings {
  ReceiverSettings(Protocol protocol, std::uint16_t firstUniverse, const PanelGeometry& geometry = {},
                   std::size_t slots = defaultUniverseSlots)
      : protocol(protocol), firstUniverse(firstUniverse), geometry(geometry), slots(slots) {}

  Protocol protocol;
  std::uint16_t firstUniverse;
  PanelGeometry geometry;
  std::size_t slots;
};

// One protocol's datagrams, as they arrive, to whole frames: a frame split
// over universes is shown only once all of them have arrived, and when the
// sender synchronises, only at its sync, never half old and half new.
class PanelReceiver {
 public:
  explicit PanelReceiver(const ReceiverSettings& settings);

  // True when this datagram completes a frame; frame() then holds it.
  bool take(const std::uint8_t* datagram, std::size_t size);

  // Each cell as its block's top-left LED shows it, alpha 0xFF.
  const Frame& frame() const { return frame_; }
  const ReceiverStats& stats() const { return stats_; }
  // The sender said its stream ended, and nothing has come since.
  bool streamEnded() const { return ended_; }
  // The last frame as the LEDs show it, size x size words in picture order.
  std::vector<std::uint32_t> ledPicture() const;
  // The E1.31 universe whose sync packets the data waits for; 0: none.
  std::uint16_t syncUniverse() const { return syncUniverse_; }

 private:
  bool parse(const std::uint8_t* datagram, std::size_t size, PanelData& data, Drop& drop) const;
  bool inOrder(std::size_t stream, std::uint8_t sequence);
  bool place(const PanelData& data, Drop& drop);
  bool synchronise(const PanelData& data);
  bool completeFrame();

  ReceiverSettings settings_;
  std::array<int, panelLeds> cellLeds_;
  std::size_t universes_;
  PanelPayload payload_;
  PanelPayload shown_;  // the payload of the last whole frame
  std::vector<bool> seen_;  // per universe since the last frame
  std::size_t seenCount_ = 0;
  std::vector<int> lastSequence_;
  std::uint16_t syncUniverse_ = 0;
  bool artSync_ = false;  // an ArtSync has arrived: frames wait for the next
  bool ended_ = false;
  Frame frame_{};
  ReceiverStats stats_;
};
