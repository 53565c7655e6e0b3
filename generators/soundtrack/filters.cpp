/*
 * Computes second-order filter coefficients from a cutoff and q, and can be called repeatedly on a
 * sounding filter to sweep it.
 */
#include "filters.h"

#include "musical_time.h"

#include <algorithm>
#include <cmath>

namespace soundtrack {

// The usual bilinear-transform recipes, normalised so a0 = 1.
void tune(stk::BiQuad& filter, FilterShape shape, double cutoffHz, double q)
{
    // Staying under half the sample rate keeps alpha above zero for a positive q.
    const double limited = std::clamp(cutoffHz, 10.0, 0.45 * kSampleRate);
    const double w = 2.0 * M_PI * limited / kSampleRate;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    switch (shape) {
    case FilterShape::LowPass:
        b1 = 1.0 - cosw;
        b0 = b2 = b1 / 2.0;
        break;
    case FilterShape::HighPass:
        b1 = -(1.0 + cosw);
        b0 = b2 = -b1 / 2.0;
        break;
    case FilterShape::BandPass:
        b0 = alpha;
        b2 = -alpha;
        break;
    }
    // Replaces the coefficients but keeps the filter's past samples, so a sweep continues without
    // restarting.
    filter.setCoefficients(b0 / a0, b1 / a0, b2 / a0, -2.0 * cosw / a0, (1.0 - alpha) / a0);
}

}  // namespace soundtrack
