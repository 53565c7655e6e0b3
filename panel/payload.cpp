// glowtessera panels: a frame as one panel shows it.
#include "panel/payload.h"

#include "panel/levels.h"

PanelLook panelLook(const PanelLayout& layout, double brightness, double gamma) {
  return {ledSources(layout), levelTable(brightness, gamma)};
}

PanelPayload panelPayload(const Frame& frame, const PanelLook& look) {
  PanelPayload payload{};
  for (std::size_t led = 0; led < panelLeds; ++led) {
    const std::uint32_t color = frame[look.sources[led]];
    for (std::size_t channel = 0; channel < 3; ++channel)
      payload[3 * led + channel] = look.levels[(color >> (16 - 8 * channel)) & 0xFF];
  }
  return payload;
}
