// glowtessera web: the embedded pictures, decoded when the page was built.
//
// The browser build has no PNG decoder; the native picture-table tool decodes
// every picture with the real loadEmbed and writes the texels as a C++ source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/assets.h"

struct DecodedPicture {
  const assets::Embedded* file;
  int width;
  int height;
  int colorType;
  const std::uint8_t* rgba;  // width x height x 4 bytes
};

extern const DecodedPicture decodedPictures[];
extern const std::size_t decodedPictureCount;
