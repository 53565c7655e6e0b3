// Synthesized drums and effects. Each hit starts exactly on its note's start frame.
#pragma once

#include "note.h"
#include "stereo.h"

namespace soundtrack {

void renderKick(const Note& hit, Stereo& out);
void renderSnare(const Note& hit, Stereo& out);   // pitch shifts the tuning (snare rolls rise)
void renderClosedHat(const Note& hit, Stereo& out);
void renderOpenHat(const Note& hit, Stereo& out);
void renderCrash(const Note& hit, Stereo& out);
void renderTom(const Note& hit, Stereo& out);     // pitch sets the drum
void renderTick(const Note& hit, Stereo& out);    // the quiet click of the worm's steps
void renderRiser(const Note& hit, Stereo& out);   // a noise and saw sweep over the note's length
void renderSubDrop(const Note& hit, Stereo& out); // a falling boom

}  // namespace soundtrack
