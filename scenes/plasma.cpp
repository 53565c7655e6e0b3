// glowtessera: the sine plasma and the noise plasma.
#include "scenes/plasma.h"

// Placeholders until the scene is written.
void iso_plasma() {}
void plasma_fadewhite() {}
void perlin_plasma() {}
void plasma_fadeblack() {}
void plasma(std::int64_t, Frame&) {}
void noiseplasma(std::int64_t, Frame&) {}
