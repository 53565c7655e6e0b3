// glowtessera-capture: --flash-plot, the flash analysis as a picture.
//
// Luminance above, transitions per second below, the limits drawn in, the
// failing and extended stretches shaded, and the scenes named along the bottom.
#pragma once

#include <vector>

#include "capture/flash_report.h"
#include "capture/png.h"

RgbImage flashPlot(const std::vector<FrameTime>& times, const std::vector<FlashFrame>& frames,
                   const FlashViewing& viewing);
