// glowtessera: the soundtrack, decoded once, and the playback clock.
//
// The whole MP3 is decoded at start-up; the device callback only copies bytes
// and publishes where it is. That position, samplePos, is the demo's clock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Playback position in sample frames, written by the audio thread and by
// jumps; nothing else is published with it.
extern std::atomic<std::uint32_t> samplePos;

struct SoundtrackFormat {
  int sampleRate;
  int channels;
};

// Decodes a soundtrack (the embedded one by default) into the playback buffer
// and prints the decoder line. One without any PCM stops the program (status 1).
SoundtrackFormat initAudioData(const std::uint8_t* data, std::size_t size);
SoundtrackFormat initAudioData();

// Device format: bytes per sample frame = bits / 8 * channels.
void setPlaybackFormat(int bitsPerSample, int channels);

// The device callback's work: fills stream with the next bytes, wrapping at
// the end of the data, then publishes samplePos.
void OnAudioPlayback(void* userdata, std::uint8_t* stream, int length);

// The position a seek really lands on: samples, or 0 when at or past the end.
std::uint32_t seekTarget(std::uint32_t samples);

// Where seekTo moves playback: 0 when at or past the end. Call only while the
// device is paused.
void setPlaybackPosition(std::uint32_t samples);

// The PCM that playback copies from, and where the next byte comes from.
void usePlaybackData(std::vector<std::uint8_t> pcm);
const std::vector<std::uint8_t>& playbackData();
std::int64_t playbackOffset();
