// glowtessera: picture scenes: the title scroller and the alpaca over the sphere.
#include "scenes/kuva.h"

// Placeholders until the scene is written.
void title_logo() {}
void title_logo_fadewhite() {}
void wtf_alpakka() {}
void wtf_alpakka2() {}
void alpakka_drop() {}
void skrollikuva(std::int64_t, Frame&) {}
void alpakka_render(std::int64_t, Frame&) {}
const Picture& loadScrollerPicture(const assets::Embedded& file) {
  static Picture img;
  img = loadEmbed(file);
  return img;
}
