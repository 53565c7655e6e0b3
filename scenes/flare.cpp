// glowtessera: soft light spots, round or rayed.
#include "scenes/flare.h"

// Placeholders until the scene is written.
float gauss(float, float) { return 0; }
void render_flare(const Flare&, Frame&) {}
void render_flare_beams(const Flare&, float, float, Frame&) {}
