// glowtessera web: loadEmbed over the pictures decoded when the page was built.
#include <cstdio>
#include <cstdlib>

#include "catalogue/assets.h"
#include "web/picture_table.h"

// Looks a picture up in the built-in table and returns it with its own copy of the texels, or ends
// the program when it has no entry.
Picture loadEmbed(const assets::Embedded& file) {
  for (std::size_t i = 0; i < decodedPictureCount; ++i) {
    const DecodedPicture& picture = decodedPictures[i];
    // Entries match by address, so a copied Embedded would not be found.
    if (picture.file != &file) continue;
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 4;
    return Picture(picture.width, picture.height, picture.colorType,
                   std::vector<std::uint8_t>(picture.rgba, picture.rgba + size));
  }
  std::fprintf(stderr, "%s: not a picture\n", file.file);
  std::exit(1);
}
