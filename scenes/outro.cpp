// glowtessera: the end logos over the noise.
#include "scenes/outro.h"

// Placeholders until the scene is written.
void end_logo1() {}
void end_logo_fade() {}
void end_logo2() {}
void outro_fadeout() {}
void end_logo_overlay(std::int64_t, Frame&) {}
