// Melodic voices. Each renders one note, attack on its start frame, into a stereo bus.
#pragma once

#include "note.h"
#include "stereo.h"

namespace soundtrack {

void renderPad(const Note& note, Stereo& out);
void renderBass(const Note& note, Stereo& out);
void renderPluck(const Note& note, Stereo& out);
void renderLead(const Note& note, Stereo& out);
void renderBell(const Note& note, Stereo& out);
void renderMallet(const Note& note, Stereo& out);

}  // namespace soundtrack
