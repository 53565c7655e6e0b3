// glowtessera: the worm flip-book that opens the demo.
#include "scenes/mato.h"

// Placeholders until the scene is written.
void mato_init() {}
void mato_play() {}
void matorender(std::int64_t, Frame&) {}
