// glowtessera: the clock the frame loop runs on.
//
// Whatever plays the music (the audio device, a virtual clock, the page's
// AudioContext) publishes here where it is; the loop only reads it.
#pragma once

#include <atomic>
#include <cstdint>

// Playback position in sample frames, written by the audio thread and by
// jumps; nothing else is published with it.
extern std::atomic<std::uint32_t> samplePos;

// How often playback has run off the end of the soundtrack and gone on from
// its start, written where samplePos is. Seeks do not count.
extern std::atomic<std::uint32_t> playbackWraps;
