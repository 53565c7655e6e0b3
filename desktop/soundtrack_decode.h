// glowtessera: the soundtrack decoded on a thread of its own, from the very
// start of the program and while the display starts, into the playback buffer
// (audio.h), which playback reads as it fills.
#pragma once

#include <cstddef>
#include <cstdint>

struct SoundtrackFormat {
  int sampleRate;
  int channels;
};

// Starts decoding a soundtrack (the embedded one by default) into the playback
// buffer on a thread of its own, once any decode still running has finished.
// The data must stay valid until the decode ends.
void startSoundtrackDecode();
void startSoundtrackDecode(const std::uint8_t* data, std::size_t size);

// Waits until a second of music is decoded (or all of it, if shorter), then
// prints the decoder line, with the first frame's bit rate and sample rate. A
// soundtrack without any PCM stops the program here (status 1).
SoundtrackFormat awaitSoundtrackStart();
// Waits until the whole soundtrack is decoded; returns its PCM length in bytes.
std::size_t awaitSoundtrackEnd();
