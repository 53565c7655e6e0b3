// glowtessera-capture: Ctrl-C and SIGTERM stop the capture cleanly.
#pragma once

// From now on SIGINT and SIGTERM only raise a flag.
void watchInterrupts();
bool interruptRequested();
