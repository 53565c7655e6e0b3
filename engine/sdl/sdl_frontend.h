// glowtessera: the SDL front end's pieces: window, audio device, events.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

// SDL with every subsystem, the window, the renderer and actualFPS.
void initDisplay();
// Draws the frame as 16 x 16 squares of 32 x 32 pixels and presents it.
void render(Frame buffer);

// Decodes the soundtrack and opens the audio device, still paused.
void initAudio();
void startAudio();
// Pauses the device, moves playback, resumes.
void seekTo(std::uint32_t samples);
// An output device went away: if it was ours, reopen one or go on silently.
void audioDeviceRemoved(std::uint32_t deviceId);
// Once a frame: the clock while no device plays, and the retries.
void followAudioClock();

// Prints SDL's error text and ends start-up with status 1.
[[noreturn]] void failWithSdlError();
