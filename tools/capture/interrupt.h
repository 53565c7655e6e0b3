// glowtessera-capture: Ctrl-C and SIGTERM stop the capture cleanly.
#pragma once

// From now on SIGINT and SIGTERM are only noted.
void watchInterrupts();
// The signal that asked the capture to stop, or 0.
int pendingInterrupt();
