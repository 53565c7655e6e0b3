// glowtessera: picture scenes: the title scroller and the alpaca over the sphere.
#pragma once

#include <cstdint>

#include "catalogue/assets.h"
#include "pixel/utils.h"

void title_logo();
void title_logo_fadewhite();
void wtf_alpakka();
void wtf_alpakka2();
void alpakka_drop();
void skrollikuva(std::int64_t frame, Frame& buffer);
void alpakka_render(std::int64_t frame, Frame& buffer);

// Decodes a picture into the scroller's picture, which the greetings and the
// landscape's tables also pass through, and returns it.
const Picture& loadScrollerPicture(const assets::Embedded& file);
// Shows picture in the scroller from its first column on.
void startScroller(Picture picture);
// Starts sliding picture in as the alpaca (what wtf_alpakka does).
void startAlpakka(Picture picture);

// Every variable of this file as a fresh start finds it (a together pass).
void resetKuvaState();
