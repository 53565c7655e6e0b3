// glowtessera: the flight over the noise landscape and the sunrise.
#include "scenes/terrain.h"

// Placeholders until the scene is written.
void terrain() {}
void terrain_sunrise() {}
void terrain_sunrise_fadeout() {}
void terrain_render(std::int64_t, Frame&) {}
void terrain_sunrise_render(std::int64_t, Frame&) {}
