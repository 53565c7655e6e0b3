// Fuzzes the panel viewer's datagram parsers and frame assembly. The first
// byte picks the protocol; the rest is a run of datagrams, each preceded by
// its 16-bit big-endian length (cut short at the end of the input).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "viewer/receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Protocol protocols[] = {Protocol::Ddp, Protocol::E131, Protocol::ArtNet};
  const Protocol protocol = protocols[data[0] % 3];
  PanelReceiver receiver({protocol, static_cast<std::uint16_t>(protocol == Protocol::E131 ? 1 : 0)});
  std::uint64_t datagrams = 0, completed = 0;
  for (std::size_t at = 1; at + 2 <= size;) {
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(data[at] << 8 | data[at + 1]), size - at - 2);
    at += 2;
    ++datagrams;
    if (receiver.take(data + at, length)) {
      ++completed;
      for (const std::uint32_t word : receiver.frame())
        if (word >> 24 != 0xFF) std::abort();  // frames are opaque, whatever arrived
    }
    at += length;
  }
  // Every datagram is either used or dropped once; frames only come from used ones.
  const ReceiverStats& stats = receiver.stats();
  std::uint64_t dropped = 0;
  for (const std::uint64_t count : stats.dropped) dropped += count;
  if (stats.packets != datagrams || stats.frames != completed || dropped + stats.frames > datagrams) std::abort();
  return 0;
}
