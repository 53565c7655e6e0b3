// glowtessera-capture: Ctrl-C and SIGTERM stop the capture cleanly.
//
// The frame loop polls the flag, so temporary files and the encoder are
// cleaned up on the way out instead of being left behind.
#include "capture/interrupt.h"

#include "capture/files_os.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal) { stopSignal = signal; }

}  // namespace

void watchInterrupts() {
  onStopRequests(requestStop);
}

int pendingInterrupt() { return stopSignal; }

void stopIfInterrupted() {
  if (const int signal = pendingInterrupt()) throw CaptureInterrupted{signal};
}
