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

// For a player that stays silent: the embedded soundtrack's format and length
// from its frame headers alone, at once, into the playback buffer as a length
// with no data (usePlaybackLength); its 40 MiB of PCM are never made.
void measureSoundtrack();

// Waits until a second of music is decoded (or all of it, if shorter), then
// prints the decoder line, with the first frame's bit rate and sample rate
// (measured or decoded: the same line). A
// soundtrack without any PCM stops the program here (status 1).
SoundtrackFormat awaitSoundtrackStart();
// Waits until the whole soundtrack is decoded; returns its PCM length in bytes.
std::size_t awaitSoundtrackEnd();
