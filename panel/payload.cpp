// glowtessera panels: a frame as one panel shows it.
#include "panel/payload.h"

#include "panel/levels.h"

PanelLook panelLook(const PanelGeometry& geometry, double brightness, double gamma) {
  return {ledSources(geometry), levelTable(brightness, gamma)};
}

PanelPayload panelPayload(const Frame& frame, const PanelLook& look) {
  PanelPayload payload(3 * look.sources.size());
  for (std::size_t led = 0; led < look.sources.size(); ++led) {
    const std::uint32_t color = frame[look.sources[led]];
    // The shift runs 16, 8, 0, so a pixel 0xFF102030 leaves as levels[0x10], levels[0x20],
    // levels[0x30]. The top byte is never reached, which is how alpha drops out.
    for (std::size_t channel = 0; channel < 3; ++channel)
      payload[3 * led + channel] = look.levels[(color >> (16 - 8 * channel)) & 0xFF];
  }
  return payload;
}
