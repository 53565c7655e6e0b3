// glowtessera: the intro: flare train, band and name cards.
#include "scenes/intro.h"

// Placeholders until the scene is written.
void intro() {}
void intro_name1() {}
void intro_name2() {}
void intro_name3() {}
void intro_name4() {}
void intro_fadeout() {}
void intro_flares_only(std::int64_t, Frame&) {}
void intro_frame(std::int64_t, Frame&) {}
void intro_render_name(std::int64_t, Frame&) {}
std::array<Flare, 64>& flareTrain() {
  static std::array<Flare, 64> fl{};
  return fl;
}
