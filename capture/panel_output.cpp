// glowtessera-capture: --panel, the frames sent to LED panels in real time.
#include "capture/panel_output.h"

#include <iostream>

PanelOutput::PanelOutput(const std::vector<PanelSpec>& panels, std::uint32_t fps)
    : sender_(panels, "glowtessera-capture", std::cerr, UnknownHost::Fails), pacer_(fps) {}

void PanelOutput::write(const CapturedFrame& frame) {
  sender_.send(frame.pixels);
  pacer_.waitForNextFrame();
}
