// Renders every track of the score and mixes them: side-chain ducking, delay and reverb sends.
#pragma once

#include "score.h"
#include "stereo.h"

namespace soundtrack {

Stereo renderMix(const Score& score);

}  // namespace soundtrack
