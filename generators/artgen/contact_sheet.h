// One review picture holding every artwork, enlarged with visible pixel edges and labelled.
#pragma once

#include <vector>

#include "catalogue.h"

namespace artgen {

Image contactSheet(const std::vector<Artwork>& art);

}  // namespace artgen
