// glowtessera panels: a frame as one panel shows it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "panel/layout.h"
#include "panel/protocols.h"
#include "pixel/utils.h"

// What a panel does to every frame, worked out once.
struct PanelLook {
  std::vector<std::uint8_t> sources;     // frame index for each LED
  std::array<std::uint8_t, 256> levels;  // brightness and gamma
};

PanelLook panelLook(const PanelGeometry& geometry, double brightness, double gamma);

// The LEDs in chain order as R, G, B bytes; the frame's alpha is not shown.
PanelPayload panelPayload(const Frame& frame, const PanelLook& look);
