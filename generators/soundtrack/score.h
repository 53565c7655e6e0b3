// The arrangement: every note and hit of the piece, placed on the demo's bar grid.
#pragma once

#include "note.h"

namespace soundtrack {

struct Score {
    Track pad;
    Track bass;
    Track arp;
    Track stab;
    Track lead;
    Track bell;
    Track mallet;
    Track kick;
    Track snare;
    Track closedHat;
    Track openHat;
    Track crash;
    Track tom;
    Track tick;
    Track riser;
    Track subDrop;
};

Score composeScore();

}  // namespace soundtrack
