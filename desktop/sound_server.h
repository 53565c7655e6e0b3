// glowtessera: the sound server, asked before SDL's audio starts, and the
// soundtrack's own stream on it.
#pragma once

#include <cstdint>

#include "playback/audio_clock.h"

// True when SDL would play into a PulseAudio server that answers and has no
// sink at all: SDL's own start-up crashes on such a server instead of failing.
bool soundServerHasNoSink();

// The default sink of a PulseAudio-protocol server (PulseAudio itself, or
// PipeWire through pipewire-pulse) as a device of the program's own, when SDL
// would play into such a server and one answers; nullptr otherwise, and SDL's
// device plays. The music is `sampleRate` Hz, 16-bit, `channels` channels.
AudioDevice* soundServerDevice(int sampleRate, int channels);
// How long the last block handed to that device takes to be heard, in sample
// frames, from its stream's own timing (what the server holds of it and its
// sink's latency): 0 until it has played, and always without it. It can be far
// less than the latency asked for: another client that asks the sink for a
// short latency shortens the sink's part; and it follows the stream to
// another sink.
std::uint64_t heardLatencyMeasured();
// True once that device's stream or connection has failed (its sink removed
// for good, the server gone): the front end reports a lost device.
bool soundServerDeviceLost();
