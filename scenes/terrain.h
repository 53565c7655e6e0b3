// glowtessera: the flight over the noise landscape and the sunrise.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void terrain();
void terrain_sunrise();
void terrain_sunrise_fadeout();
void terrain_render(std::int64_t frame, Frame& buffer);
void terrain_sunrise_render(std::int64_t frame, Frame& buffer);
