/*
 * Turns the score's text shorthand into pitches, chords, timed notes and velocities. Pitch and
 * chord parsing strip the note name from the front of a view, then interpret whatever is left.
 * Melody parsing splits its text into words and keeps a running step count that gives each note
 * its start. Malformed notation throws std::invalid_argument quoting the text, while pattern
 * lookup treats unknown symbols as silence.
 */
#include "notation.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace soundtrack {
namespace {

[[noreturn]] void reject(std::string_view what, std::string_view text)
{
    throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) + "\"");
}

// Reads a note letter with an optional sharp or flat from the front of `text`. Returns semitones
// above C of the same octave: Cb is -1 and B# is 12.
int takeNoteName(std::string_view& text)
{
    static constexpr int kNatural[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        reject("bad note name", text);
    int pitchClass = kNatural[text[0] - 'A'];
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '#' || text[0] == 'b')) {
        pitchClass += text[0] == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    return pitchClass;
}

bool takePrefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

int parseNumber(std::string_view text)
{
    if (text.empty())
        reject("missing number", text);
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            reject("bad number", text);
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

int parsePitch(std::string_view name)
{
    std::string_view rest = name;
    const int semitones = takeNoteName(rest);
    // The octave number belongs to the letter: A4 is 12 * 5 + 9 = 69, while Cb4 is 59, one below
    // C4.
    return 12 * (parseNumber(rest) + 1) + semitones;
}

Chord parseChord(std::string_view symbol)
{
    std::string_view rest = symbol;
    Chord chord;
    // Folds an accidental's overshoot back into 0..11: Cb's -1 becomes 11 and B#'s 12 becomes 0.
    chord.root = (takeNoteName(rest) + 12) % 12;
    if (takePrefix(rest, "sus"))
        chord.intervals = {0, 5, 7};
    else if (takePrefix(rest, "m"))
        chord.intervals = {0, 3, 7};
    else
        chord.intervals = {0, 4, 7};
    if (takePrefix(rest, "7"))
        chord.intervals.push_back(10);
    if (!rest.empty())
        reject("unknown chord", symbol);
    return chord;
}

std::vector<int> voiceAbove(const Chord& chord, int lowest)
{
    std::vector<int> pitches;
    // Remainders keep the dividend's sign, so adding 12 and reducing again gives an offset of
    // 0..11: root 9 over lowest 55 has -46 % 12 = -10, hence 2 and pitch 57.
    for (const int interval : chord.intervals)
        pitches.push_back(lowest + ((chord.root + interval - lowest) % 12 + 12) % 12);
    std::sort(pitches.begin(), pitches.end());
    return pitches;
}

int rootAbove(const Chord& chord, int lowest)
{
    return lowest + ((chord.root - lowest) % 12 + 12) % 12;
}

std::vector<MelodyNote> parseMelody(std::string_view text)
{
    std::vector<MelodyNote> notes;
    int step = 0;
    int barStart = 0;
    const auto closeBar = [&] {
        // Measured from the last bar line, so no note can be held across one; the final call also
        // rejects empty text and a trailing bar line.
        if (step - barStart != 16)
            reject("bar does not fill 16 steps", text);
        barStart = step;
    };
    for (const std::string_view word : words(text)) {
        if (word == "|") {
            closeBar();
            continue;
        }
        const std::size_t colon = word.find(':');
        if (colon == std::string_view::npos)
            reject("expected pitch:steps", word);
        const int length = parseNumber(word.substr(colon + 1));
        if (length == 0)
            reject("empty note", word);
        // A rest stores no note, but its length still advances the step.
        if (word.substr(0, colon) != "-")
            notes.push_back({step, length, parsePitch(word.substr(0, colon))});
        step += length;
    }
    closeBar();
    return notes;
}

// The views point into the caller's characters, which must outlive the result.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \n\t", pos);
        if (start == std::string_view::npos)
            break;
        // A word that ends the text gives npos, which min clamps to the text's size.
        const std::size_t end = std::min(text.find_first_of(" \n\t", start), text.size());
        result.push_back(text.substr(start, end - start));
        pos = end;
    }
    return result;
}

double patternVelocity(std::string_view pattern, int step)
{
    // Steps past a short pattern's end are silent.
    if (step < 0 || static_cast<std::size_t>(step) >= pattern.size())
        return 0.0;
    switch (pattern[static_cast<std::size_t>(step)]) {
    case 'X':
        return 1.0;
    case 'x':
        return 0.8;
    case 'o':
        return 0.45;
    default:
        return 0.0;
    }
}

}  // namespace soundtrack
