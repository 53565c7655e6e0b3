// glowtessera-capture: --panel, the frames sent to LED panels in real time.
#pragma once

#include <vector>

#include "timeline/pacer.h"
#include "capture/output.h"
#include "panel/sender.h"

// Sends each frame it is given, then waits for the next frame's time: a
// replay at the capture's frame rate from the first frame kept.
class PanelOutput final : public Output {
 public:
  // Throws PanelError when a host cannot be resolved: a replay is to reach
  // its panels now.
  PanelOutput(const std::vector<PanelSpec>& panels, std::uint32_t fps);

  void write(const CapturedFrame& frame) override;
  // Ends the panels' streams; destroying the output early (Ctrl-C) does too.
  void finish() override { sender_.end(); }
  void commit() override {}

 private:
  PanelSender sender_;
  FramePacer pacer_;
};
