// glowtessera: a look at the sound server before SDL's audio starts.
#pragma once

// True when SDL would play into a PulseAudio server that answers and has no
// sink at all: SDL's own start-up crashes on such a server instead of failing.
bool soundServerHasNoSink();
