// glowtessera: what the audio device's thread asks of the operating system,
// one implementation per platform (audio_os_posix.cpp, audio_os_windows.cpp).
#pragma once

// Asks for the calling thread to run before ordinary programs' threads; a
// refusal (no right to it) leaves it as it was.
void raiseThisThreadPriority();

// How much of our sound the sound server should hold, for streams opened
// from now on; a value the user set stays.
void setSoundServerLatency(int milliseconds);

// The latency in milliseconds that the sound server was asked for, by the
// user or by setSoundServerLatency; 0 when none is in force.
int soundServerLatency();

// The audio driver keeps its own error lines to itself (ALSA's "cannot find
// card", eight lines an attempt): a device tried every second would repeat
// them, and the program says once, with SDL's reason, that it plays without.
void quietAudioDriverErrors();
