// glowtessera: the sound server check where PulseAudio is not built in.
#include "desktop/sound_server.h"

bool soundServerHasNoSink() { return false; }

void watchHeardLatency() {}
std::uint64_t heardLatencyMeasured() { return 0; }
