// glowtessera: the decoded soundtrack and the playback clock.
//
// The PCM is filled by a decoder thread (soundtrack_decode) into one buffer
// reserved once, and playback may begin before it is all there: the decoder
// runs hundreds of times faster than the music. The device callback only
// copies the bytes decoded so far and records how far it has handed over, and
// when; the front end makes the demo's clock, samplePos, from that
// (AudioClock, HeardPosition).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "timeline/clock.h"

// The playback buffer, filled front to back by one decoder thread while the
// device may already play. restart forgets the data (after the decode still
// running has finished); reserve allocates it once, append publishes decoded
// bytes (what does not fit in the reservation is dropped), finish marks the end.
void restartPlaybackData();
void reservePlaybackData(std::size_t capacity);
void appendPlaybackData(const std::uint8_t* pcm, std::size_t bytes);
void finishPlaybackData();
// All of restart, reserve, append and finish at once.
void usePlaybackData(const std::vector<std::uint8_t>& pcm);
// A soundtrack that is never played, known only by its length in bytes: the
// silent clock moves playback through it (skipPlayback, seeks) with no data at
// all, and no device may be opened on it.
void usePlaybackLength(std::size_t bytes);
// Waits until `bytes` are decoded or the decode is complete; returns how many are.
std::size_t awaitDecoded(std::size_t bytes);
// The bytes decoded so far, from the start of the soundtrack.
const std::uint8_t* playbackBytes();
std::size_t decodedPlaybackBytes();

// Device format: bytes per sample frame = bits / 8 * channels.
void setPlaybackFormat(int bitsPerSample, int channels);

// The device callback's work: fills stream with the next decoded bytes,
// wrapping at the end of the soundtrack once it is all decoded, then records
// the hand-over. Past what is decoded so far it plays silence and the
// position holds.
void OnAudioPlayback(void* userdata, std::uint8_t* stream, int length);

// From the next block on, the callback repeats (positive) or drops (negative)
// single sample frames at this rate per million it hands over, spread evenly,
// each where the music changes least in its stretch (DriftCorrector). 0, as
// at the start, hands the music over as it is. Safe to call from any thread.
void setPlaybackCorrection(std::int32_t ratePpm);

// The soundtrack's length in sample frames once it is all decoded; 0 before.
std::uint64_t soundtrackFrames();

// How far playback has handed the music over: sample frames counted on across
// the soundtrack's end (so many lengths for the wraps, plus where it stands),
// and when. Seeks and skips set it too. Safe to read from any thread.
struct HandOver {
  std::uint64_t frames = 0;
  std::chrono::steady_clock::time_point at{};
};
HandOver lastHandOver();

// Publishes a position counted as HandOver's frames as samplePos and
// playbackWraps.
void publishPosition(std::uint64_t frames);

// Moves playback to a position counted as HandOver's frames, without waiting
// for the decoder. Call only while no callback runs.
void setPlaybackFrames(std::uint64_t frames);

// The position a seek really lands on: samples, or 0 when at or past the end.
// Waits until that position is decoded, or the whole soundtrack is.
std::uint32_t seekTarget(std::uint32_t samples);

// Where seekTo moves playback: 0 when at or past the end. Call only while the
// device is paused; waits as seekTarget does.
void setPlaybackPosition(std::uint32_t samples);

// Where the next byte comes from.
std::int64_t playbackOffset();

// Moves playback on by a number of sample frames without playing them,
// wrapping at the end as the callback does, and publishes samplePos and
// playbackWraps: the clock while no device plays. Call only while no device
// is open; waits until the whole soundtrack is decoded.
void skipPlayback(std::uint64_t frames);
