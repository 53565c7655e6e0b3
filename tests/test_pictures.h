// Embedded pictures looked up by file name, for tests that derive what a
// scene shows from the art it draws, whatever the art is.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "catalogue/assets.h"

inline Picture embeddedPicture(const std::string& file) {
  for (const assets::Embedded* entry : assets::catalogue())
    if (entry->file == file) return loadEmbed(*entry);
  ADD_FAILURE() << "no embedded " << file;
  return Picture();
}
