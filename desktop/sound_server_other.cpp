// glowtessera: the sound server check where PulseAudio is not built in.
#include "desktop/sound_server.h"

bool soundServerHasNoSink() { return false; }

AudioDevice* soundServerDevice(int, int) { return nullptr; }
std::uint64_t heardLatencyMeasured() { return 0; }
bool soundServerDeviceLost() { return false; }
