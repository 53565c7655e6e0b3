// glowtessera: texture-mapped scenes: sphere, tunnels, wobble and planes.
#include "scenes/texturemap.h"

// Placeholders until the scene is written.
void sphere() {}
void sphere_fadeout() {}
void tunnel() {}
void tunnel_fadeout() {}
void tunnel2() {}
void wobble() {}
void wobble_fadeout() {}
void planes2() {}
void planes_whiteout() {}
void planes() {}
void planes_fov_out() {}
void planes_fadeout() {}
void sphere_render(std::int64_t, Frame&) {}
void tunnel_render(std::int64_t, Frame&) {}
void tunnel2_render(std::int64_t, Frame&) {}
void wobble3(std::int64_t, Frame&) {}
void planes2_render(std::int64_t, Frame&) {}
void planes_render(std::int64_t, Frame&) {}
