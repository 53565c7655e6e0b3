// glowtessera: sine layers and the greetings.
#include "scenes/sine.h"

// Placeholders until the scene is written.
void greets() {}
void sinewave_nokick() {}
void sinewave_snarehit() {}
void sinewave_fadewhite() {}
void fill_sine_layers(std::int64_t, Frame&) {}
