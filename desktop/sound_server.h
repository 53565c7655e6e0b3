// glowtessera: the sound server, asked beside SDL's audio: before it starts,
// and how late what it plays is heard.
#pragma once

#include <cstdint>

// True when SDL would play into a PulseAudio server that answers and has no
// sink at all: SDL's own start-up crashes on such a server instead of failing.
bool soundServerHasNoSink();

// How long what the device callback hands over takes to be heard, in sample
// frames, as PulseAudio measures it for this program's own stream
// (its queue and its sink's latency): 0 until the first reading, and always
// without PulseAudio. It can be far less than the latency asked for: another
// client that asks the sink for a short latency shortens the sink's part.
// watchHeardLatency starts a thread that asks twice a second for as long as
// the program runs.
void watchHeardLatency();
std::uint64_t heardLatencyMeasured();
