// glowtessera: the SDL front end's pieces: window, audio device, events.
#pragma once

#include <cstdint>

#include "pixel/utils.h"
#include "playback/audio_clock.h"

// SDL with every subsystem (all but audio for a silent player), the window
// (in full screen when asked), the renderer and actualFPS.
void initDisplay(bool fullscreen, bool silent);
// SDL's audio (none for a silent player) and the events that bring Ctrl-C and
// SIGTERM, without video; frames at `framesPerSecond`.
void initWithoutDisplay(std::uint32_t framesPerSecond, bool silent);
// Switches between the 512 x 512 window and full screen.
void toggleFullscreen();
// Draws the frame as 16 x 16 squares (32 x 32 pixels in the window, as large
// as fit in full screen) and presents it.
void render(Frame buffer);
// Sleeps until the next frame's deadline at actualFPS when presenting did not
// wait for vertical sync (no vsync, a hidden window, no window); else returns
// at once.
void paceFrame();

// Once a margin of the soundtrack is decoded (startSoundtrackDecode), opens
// the audio device, still paused; when none opens, the music runs without
// sound from startAudio on, as after a lost device, and a device is tried
// every second. A silent player (measureSoundtrack) opens none: its music
// runs on the monotonic clock from startAudio on.
void initAudio(bool silent);
void startAudio();
// After initAudio: what a device plays is kept heard at the target
// (AudioClock::setHeardTarget); without it the music plays as it is.
void keepHeardOn(AudioClock::HeardTarget target);
// Pauses the device, moves playback, resumes; returns where playback landed.
std::uint32_t seekTo(std::uint32_t samples);
// An output device went away: if it was ours, reopen one or go on silently.
void audioDeviceRemoved(std::uint32_t deviceId);
// Once a frame: the clock while no device plays, and the retries.
void followAudioClock();

// Prints SDL's error text and ends start-up with status 1.
[[noreturn]] void failWithSdlError();
