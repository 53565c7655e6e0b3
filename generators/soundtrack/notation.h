// The score's shorthand: chord symbols, melodies written as pitch:steps, and sixteen-step patterns.
#pragma once

#include <string_view>
#include <vector>

namespace soundtrack {

// Pitch names such as "A4", "G#4", "Bb3"; A4 is MIDI 69.
int parsePitch(std::string_view name);

struct Chord {
    int root = 9;                      // pitch class, C = 0
    std::vector<int> intervals;        // semitones above the root, root (0) first
};

// Triads such as "Am", "F", "Esus", optionally with a minor seventh ("E7"); throws on anything else.
Chord parseChord(std::string_view symbol);

// Chord tones, each placed at its lowest pitch at or above `lowest`, in ascending order.
std::vector<int> voiceAbove(const Chord& chord, int lowest);

// The chord's root at its lowest pitch at or above `lowest`.
int rootAbove(const Chord& chord, int lowest);

struct MelodyNote {
    int step;    // sixteenths from the start of the phrase
    int length;  // sixteenths
    int pitch;
};

// "A4:3 C5:3 E5:2 -:8 | ..." with "-" for rests; every bar between "|" must fill exactly 16 steps.
std::vector<MelodyNote> parseMelody(std::string_view text);

// Whitespace-separated words.
std::vector<std::string_view> words(std::string_view text);

// A sixteen-step pattern: 'X' accent, 'x' normal, 'o' soft, anything else silent. Returns velocity or 0.
double patternVelocity(std::string_view pattern, int step);

}  // namespace soundtrack
