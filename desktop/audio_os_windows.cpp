// glowtessera: the audio thread's operating-system calls on Windows.
#include "desktop/audio_os.h"

#include <windows.h>

void raiseThisThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); }

// Windows' audio engine keeps its own buffer; there is no server to ask.
void setSoundServerLatency(int) {}
int soundServerLatency() { return 0; }
