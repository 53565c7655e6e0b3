// glowtessera: picture scenes: the title scroller and the alpaca over the sphere.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

void title_logo();
void title_logo_fadewhite();
void wtf_alpakka();
void wtf_alpakka2();
void alpakka_drop();
void skrollikuva(std::int64_t frame, Frame& buffer);
void alpakka_render(std::int64_t frame, Frame& buffer);

#include "engine/assets.h"

// Decodes a picture into the scroller's picture, which the greetings and the
// landscape's tables also pass through, and returns it.
const Picture& loadScrollerPicture(const assets::Embedded& file);
