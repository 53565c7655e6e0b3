// glowtessera: the audio thread's operating-system calls on Linux and other
// POSIX systems.
#include "desktop/audio_os.h"

#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <string>

namespace {

// Round robin just below PulseAudio's own I/O threads (5).
constexpr int devicePriority = 4;

}  // namespace

void raiseThisThreadPriority() {
  sched_param param{};
  param.sched_priority = devicePriority;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

// PulseAudio reads it as each stream opens.
void setSoundServerLatency(int milliseconds) {
  setenv("PULSE_LATENCY_MSEC", std::to_string(milliseconds).c_str(), 0);
}
