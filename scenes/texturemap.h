// glowtessera: texture-mapped scenes: sphere, tunnels, wobble and planes.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void sphere();
void sphere_fadeout();
void tunnel();
void tunnel_fadeout();
void tunnel2();
void wobble();
void wobble_fadeout();
void planes2();
void planes_whiteout();
void planes();
void planes_fov_out();
void planes_fadeout();
void sphere_render(std::int64_t frame, Frame& buffer);
void tunnel_render(std::int64_t frame, Frame& buffer);
void tunnel2_render(std::int64_t frame, Frame& buffer);
void wobble3(std::int64_t frame, Frame& buffer);
void planes2_render(std::int64_t frame, Frame& buffer);
void planes_render(std::int64_t frame, Frame& buffer);
