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

// PulseAudio takes a whole positive number (as strtoul reads it with base 0)
// and ignores anything else.
int soundServerLatency() {
  const char* text = std::getenv("PULSE_LATENCY_MSEC");
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long milliseconds = std::strtoul(text, &end, 0);
  if (*end != '\0' || milliseconds > 10000000) return 0;
  return static_cast<int>(milliseconds);
}
