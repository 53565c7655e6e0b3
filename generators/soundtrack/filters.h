// Biquad coefficient recipes for STK's BiQuad, which only offers resonance and notch set-ups.
#pragma once

#include <BiQuad.h>

namespace soundtrack {

enum class FilterShape { LowPass, HighPass, BandPass };

void tune(stk::BiQuad& filter, FilterShape shape, double cutoffHz, double q);

}  // namespace soundtrack
