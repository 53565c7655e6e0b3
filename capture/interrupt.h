// glowtessera-capture: Ctrl-C and SIGTERM stop the capture cleanly.
#pragma once

// From now on SIGINT and SIGTERM are only noted, and SIGPIPE is ignored.
void watchInterrupts();
// The signal that asked the capture to stop, or 0.
int pendingInterrupt();

// Thrown where a pending stop is noticed; carries the signal.
struct CaptureInterrupted {
  int signal;
};

// Throws CaptureInterrupted when a stop was asked for.
void stopIfInterrupted();
