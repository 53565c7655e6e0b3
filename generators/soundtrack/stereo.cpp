/*
 * Maps pan onto a quarter circle; cosine and sine become gains.
 */
#include "stereo.h"

#include <cmath>

namespace soundtrack {

PanGains panGains(double pan)
{
    const double angle = (pan + 1.0) * 0.25 * M_PI;
    return {std::cos(angle) * M_SQRT2, std::sin(angle) * M_SQRT2};
}

}  // namespace soundtrack
