#include "score.h"

#include "musical_time.h"
#include "notation.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string_view>

namespace soundtrack {
namespace {

// ---------------------------------------------------------------- the material

// The main theme, in A minor over Am F C G | Am F Dm E. Its 3+3+2 figure is the hook.
constexpr std::string_view kThemeA =
    "A4:3 C5:3 E5:2 D5:3 C5:3 E5:2 | F5:6 E5:2 C5:8 | G4:3 C5:3 E5:2 D5:3 C5:3 G5:2 | D5:6 B4:2 D5:8 | "
    "A4:3 C5:3 E5:2 D5:3 C5:3 E5:2 | A5:6 G5:2 F5:4 E5:4 | D5:3 F5:3 A5:2 G5:3 F5:3 E5:2 | E5:6 D5:2 B4:4 G#4:4";

// The second theme, higher and in quarter notes, over F G Em Am | F G E.
constexpr std::string_view kThemeB =
    "A5:4 C6:2 A5:2 G5:4 F5:4 | G5:4 B5:2 G5:2 D5:8 | E5:4 G5:2 B5:2 A5:4 G5:4 | E5:12 -:4 | "
    "A5:4 C6:2 A5:2 G5:4 F5:4 | G5:4 B5:2 D6:2 C6:4 B5:4 | B5:6 G#5:2 E5:8";

// The intro hints at the theme's phrases with the harmony moving at half speed.
constexpr std::string_view kIntroHint =
    "-:16 | A4:3 C5:3 E5:2 D5:3 C5:3 E5:2 | -:16 | F5:6 E5:2 C5:8 | "
    "-:16 | G4:3 C5:3 E5:2 D5:3 C5:3 G5:2 | -:16 | D5:6 B4:2 D5:8";

// The hook turned major for the sunrise, over C G Am F | C G F G.
constexpr std::string_view kSunrise =
    "C5:3 E5:3 G5:2 F5:3 E5:3 G5:2 | G5:6 F5:2 D5:8 | C5:3 E5:3 A5:2 G5:3 E5:3 A5:2 | A5:6 G5:2 F5:8 | "
    "C5:3 E5:3 G5:2 F5:3 E5:3 G5:2 | B5:6 A5:2 G5:8 | A5:3 C6:3 A5:2 G5:3 F5:3 E5:2 | D5:4 G5:4 A5:4 B5:4";

// A bouncing staccato figure for the alpaca, over F G C E; it stops before the drop.
constexpr std::string_view kAlpaca =
    "C6:1 -:1 A5:1 -:1 F5:1 -:1 A5:1 C6:1 -:2 F6:1 -:1 C6:1 -:3 | "
    "B5:1 -:1 G5:1 -:1 D5:1 -:1 G5:1 B5:1 -:2 G6:1 -:1 D6:1 -:3 | "
    "C6:1 -:1 G5:1 -:1 E5:1 -:1 G5:1 C6:1 -:2 E6:1 -:1 G6:1 -:3 | "
    "B5:1 -:1 G#5:1 -:1 E5:1 -:1 G#5:1 B5:1 -:8";

// The hook alone, answered by a held A, closing the breakdown.
constexpr std::string_view kBreakdownEcho =
    "-:16 | -:16 | A4:3 C5:3 E5:2 D5:3 C5:3 E5:2 | A4:16";

// The night echoes the hook on a bell, far away.
constexpr std::string_view kNightEcho = "-:16 | A4:3 C5:3 E5:2 D5:3 C5:3 E5:2 | -:16 | F5:6 E5:2 C5:8";

// The outro's last two bars before the final chord: the theme's second and fourth bars.
constexpr std::string_view kCadence = "F5:6 E5:2 C5:8 | D5:6 B4:2 D5:8";

// Drums: 'X' accent, 'x' normal, 'o' soft.
constexpr std::string_view kFourOnFloor = "X...x...X...x...";
constexpr std::string_view kBackbeat = "....X.......X...";
constexpr std::string_view kOffbeatHats = "..x...x...x...x.";
constexpr std::string_view kDrivingHats = "xo.oxo.oxo.oxo.o";
constexpr std::string_view kSoftEighths = "o.o.o.o.o.o.o.o.";
constexpr std::string_view kSilent = "";

// Bass lines: 'x' the root, 'o' the root softly, 'O' an octave up, '-' holds the previous note, '.' rests.
constexpr std::string_view kBassOffbeat = "..x-..x-..x-..x-";
constexpr std::string_view kBassRolling = ".xOx.xOx.xOx.xOx";
constexpr std::string_view kBassHeld = "x---------------";
constexpr std::string_view kBassSoft = "o---------------";

// Arpeggios: digits count chord tones upwards (past the last tone they go on an octave higher).
constexpr std::string_view kArpRolling = "0123432101234321";
constexpr std::string_view kArpEighths = "0.2.1.3.2.4.3.1.";

// Stabs echo the hook's 3+3+2.
constexpr std::string_view kStabTresillo = "x..x..x.........";

// ---------------------------------------------------------------- the arrangement

struct Range {
    double from;
    double to;
    double at(double progress) const { return from + (to - from) * progress; }
};

// A stretch of bars sharing instrumentation; one chord symbol per bar ("-" for none).
struct Section {
    std::string_view chords;
    Range padTone;
    std::string_view bass;
    double bassTone;
    double wobble;
    std::string_view arp;
    Range arpTone;
    std::string_view kick;
    std::string_view snare;
    std::string_view hats;
    std::string_view openHats;
    std::string_view stabs = kSilent;
};

const Section kSections[] = {
    // 0: intro, no kick; the pad opens as the picture fades in.
    {"Am Am F F C C G G", {0.05, 0.35}, kSilent, 0, 0, kSilent, {0, 0}, kSilent, kSilent, kSilent, kSilent},
    // 8: kick on every beat, bass and hats.
    {"Am F C G", {0.35, 0.4}, kBassOffbeat, 0.2, 0, kSilent, {0, 0}, kFourOnFloor, kSilent, kOffbeatHats, kSilent},
    {"Am F Dm E", {0.4, 0.45}, kBassOffbeat, 0.25, 0, kArpRolling, {0.05, 0.2}, kFourOnFloor, kSilent, kOffbeatHats, kSilent},
    // 16: the snare joins under the name cards.
    {"Am F C G Am F", {0.45, 0.5}, kBassRolling, 0.3, 0, kArpRolling, {0.25, 0.35}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    // 22: break, a riser into the groove.
    {"Dm E", {0.5, 0.65}, kSilent, 0, 0, kArpRolling, {0.2, 0.7}, kSilent, kSilent, kSilent, kSilent},
    // 24: full groove with the main theme.
    {"Am F C G Am F Dm E", {0.55, 0.55}, kBassRolling, 0.35, 0, kArpRolling, {0.45, 0.45}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    // 32: the second theme.
    {"F G Em Am F G E E", {0.6, 0.6}, kBassRolling, 0.4, 0, kArpRolling, {0.5, 0.5}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    // 40: breakdown without kick.
    {"F G Em Am", {0.65, 0.45}, kBassSoft, 0.05, 0, kArpEighths, {0.35, 0.25}, kSilent, kSilent, kSilent, kSilent},
    // 44: the alpaca's motif over soft hats.
    {"F G C E", {0.45, 0.45}, kSilent, 0, 0, kSilent, {0, 0}, kSilent, kSilent, kSoftEighths, kSilent},
    {"F G Am Am", {0.4, 0.3}, kSilent, 0, 0, kArpEighths, {0.2, 0.15}, kSilent, kSilent, kSilent, kSilent},
    // 52: night, an ambient build.
    {"Am Am F F", {0.05, 0.25}, kSilent, 0, 0, kSilent, {0, 0}, kSilent, kSilent, kSilent, kSilent},
    {"Dm Dm Esus E", {0.25, 0.5}, kBassSoft, 0.0, 0, kArpEighths, {0.05, 0.3}, kSilent, kSilent, kSoftEighths, kSilent},
    // 60: sunrise in the relative major, still building.
    {"C G Am F", {0.5, 0.65}, kBassOffbeat, 0.25, 0, kArpRolling, {0.25, 0.4}, kFourOnFloor, kSilent, kOffbeatHats, kSilent},
    {"C G F G", {0.65, 0.85}, kBassRolling, 0.35, 0, kArpRolling, {0.4, 0.6}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    // 68: peak for the tunnels; the variation at 76 opens everything further.
    {"Am F C G Am F Dm E", {0.7, 0.7}, kBassRolling, 0.45, 0, kArpRolling, {0.6, 0.6}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    {"Am F C G Am F Dm E7", {0.8, 0.8}, kBassRolling, 0.5, 0, kArpRolling, {0.75, 0.75}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    // 84: groove on a wobbling filter bass.
    {"Am Am Dm Dm F F E E", {0.35, 0.35}, kBassHeld, 0.1, 1.0, kSilent, {0, 0}, kFourOnFloor, kBackbeat, kDrivingHats, kSilent,
     kStabTresillo},
    // 92: lighter and melodic under the greetings.
    {"F G Em Am F G", {0.5, 0.5}, kBassOffbeat, 0.15, 0, kArpEighths, {0.3, 0.3}, kFourOnFloor, kSilent, kOffbeatHats, kSilent},
    // 98: the kick stops; 99 is the snare roll.
    {"Dm E", {0.5, 0.75}, kBassSoft, 0.05, 0, kSilent, {0, 0}, kSilent, kSilent, kSilent, kSilent},
    // 100: climax for the plane flights, a variation at 108.
    {"Am F C G Am F Dm E", {0.8, 0.8}, kBassRolling, 0.5, 0, kArpRolling, {0.7, 0.7}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    {"F G Em Am F G E", {0.85, 0.85}, kBassRolling, 0.55, 0, kArpRolling, {0.8, 0.8}, kFourOnFloor, kBackbeat, kDrivingHats, kOffbeatHats},
    // 115: breakdown.
    {"Esus", {0.6, 0.6}, kSilent, 0, 0, kSilent, {0, 0}, kSilent, kSilent, kSilent, kSilent},
    // 116: calm outro with the theme on a bell.
    {"Am Am F C G Am F Dm E F G", {0.35, 0.2}, kBassSoft, 0.0, 0, kSilent, {0, 0}, kSilent, kSilent, kSilent, kSilent},
    // 127: the final chord is placed on its own.
    {"- - -", {0, 0}, kSilent, 0, 0, kSilent, {0, 0}, kSilent, kSilent, kSilent, kSilent},
};

// Bars whose drums are replaced by a fill; hats keep going. Toms: 'h' high, 'm' mid, 'l' low.
struct Fill {
    int bar;
    std::string_view kick;
    std::string_view snare;
    std::string_view toms;
};

constexpr std::string_view kPickup = "....X.......X.xX";
const Fill kFills[] = {
    {15, kFourOnFloor, "..............xX", kSilent},
    {21, "X...x...X.......", "....X...........", kSilent},
    {31, kFourOnFloor, kPickup, kSilent},
    {39, "X...x...x.......", "....X.........xX", "........hhmmll.."},
    {67, kFourOnFloor, "x.x.x.x.xxxxXXXX", kSilent},
    {75, kFourOnFloor, kPickup, kSilent},
    {83, kFourOnFloor, kPickup, kSilent},
    {91, "X...x...X.......", "....X...........", "............hmll"},
    {107, kFourOnFloor, kPickup, kSilent},
    {114, "X...x...X.......", "....X.......X...", "..............ml"},
};

// Where the picture changes scene a crash marks it; quiet scenes get a softer one.
struct Crash {
    int bar;
    double velocity;
};

const Crash kCrashes[] = {
    {8, 0.8},   {16, 0.9},  {17, 1.0},  {18, 0.9},  {20, 0.9},  {21, 0.9},  {22, 0.9},  {24, 1.0},
    {32, 1.0},  {40, 0.8},  {44, 0.6},  {48, 0.8},  {52, 0.45}, {60, 0.8},  {68, 1.0},  {76, 1.0},
    {84, 1.0},  {92, 0.8},  {100, 1.0}, {108, 1.0}, {116, 0.5}, {117, 0.45}, {121, 0.4},
};

// The name cards, each marked with a chord stab.
constexpr int kNameCardBars[] = {17, 18, 20, 21};

// A phrase placed on a track from a bar on, with the voice's settings.
struct Phrase {
    int bar;
    std::string_view melody;
    Track Score::*track;
    double velocity;
    double tone;
    double mod;
    int transpose;
    int bars;  // how much of the melody to use; 0 for all of it
};

const Phrase kPhrases[] = {
    {0, kIntroHint, &Score::bell, 0.55, 0.3, 0, 0, 0},
    {24, kThemeA, &Score::lead, 0.85, 0.45, 1.0, 0, 0},
    {32, kThemeB, &Score::lead, 0.85, 0.5, 1.0, 0, 0},
    {44, kAlpaca, &Score::mallet, 0.8, 0.8, 0, 0, 0},
    {48, kBreakdownEcho, &Score::bell, 0.6, 0.35, 0, 0, 0},
    {52, kNightEcho, &Score::bell, 0.35, 0.2, 0, 0, 0},
    {60, kSunrise, &Score::lead, 0.7, 0.25, 1.0, 0, 0},
    {60, kSunrise, &Score::bell, 0.4, 0.3, 0, 12, 0},
    {68, kThemeA, &Score::lead, 0.9, 0.55, 1.0, 0, 0},
    {76, kThemeA, &Score::lead, 0.95, 0.65, 1.0, 0, 0},
    {76, kThemeA, &Score::bell, 0.5, 0.5, 0, 12, 0},
    {92, kThemeB, &Score::bell, 0.7, 0.4, 0, 0, 6},
    {92, kThemeB, &Score::stab, 0.45, 0.3, 0, -12, 6},
    {100, kThemeA, &Score::lead, 1.0, 0.65, 1.0, 0, 0},
    {100, kThemeA, &Score::bell, 0.55, 0.5, 0, 12, 0},
    {108, kThemeB, &Score::lead, 1.0, 0.7, 1.0, 0, 0},
    {108, kThemeB, &Score::bell, 0.5, 0.5, 0, 0, 0},
    {117, kThemeA, &Score::bell, 0.7, 0.3, 0, 0, 0},
    {125, kCadence, &Score::bell, 0.6, 0.25, 0, 0, 0},
};

// Risers end where the next section lands.
struct Riser {
    int firstBar;
    int bars;
    double velocity;
};

const Riser kRisers[] = {{22, 2, 0.9}, {58, 2, 0.8}, {66, 2, 0.9}, {98, 2, 1.0}};

constexpr std::int64_t kDrop = at(47, 3);  // the alpaca drops: everything stops for a sub drop
constexpr int kSnareRollBar = 99;
constexpr int kWormSteps = 61;  // the worm steps on every half beat up to bar 7, beat 2, step 2
constexpr int kFinalBar = 127;
constexpr int kSongBars = 130;

// ---------------------------------------------------------------- writing notes

Note note(std::int64_t start, std::int64_t length, int pitch, double velocity)
{
    Note n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    return n;
}

Note hit(std::int64_t start, double velocity, int pitch = 60)
{
    return note(start, kStep, pitch, velocity);
}

void addPattern(Track& track, std::string_view pattern, int bar)
{
    for (int step = 0; step < 16; ++step)
        if (const double velocity = patternVelocity(pattern, step); velocity > 0.0)
            track.push_back(hit(at(bar, 0, step), velocity));
}

// Pad notes carry over a tie when the next chord keeps the same pitch, so common tones do not re-attack.
void addPadChord(Track& pad, std::map<int, std::size_t>& sounding, const Chord& chord, int bar, double tone)
{
    std::map<int, std::size_t> next;
    std::vector<int> pitches = voiceAbove(chord, 55);
    pitches.push_back(rootAbove(chord, 67));
    for (const int pitch : pitches) {
        const auto held = sounding.find(pitch);
        if (held != sounding.end() && pad[held->second].start + pad[held->second].length == at(bar)) {
            pad[held->second].length += kBar;
            next[pitch] = held->second;
            continue;
        }
        Note n = note(at(bar), kBar, pitch, 0.8);
        n.tone = tone;
        n.mod = 0.7;
        next[pitch] = pad.size();
        pad.push_back(n);
    }
    sounding = std::move(next);
}

void addBassBar(Track& bass, std::string_view pattern, const Chord& chord, int bar, double tone, double wobble)
{
    const int root = rootAbove(chord, 28);
    for (int step = 0; step < 16; ++step) {
        const char symbol = pattern[static_cast<std::size_t>(step)];
        if (symbol != 'x' && symbol != 'o' && symbol != 'O')
            continue;
        int length = 1;
        while (step + length < 16 && pattern[static_cast<std::size_t>(step + length)] == '-')
            ++length;
        Note n = note(at(bar, 0, step), length * kStep, root + (symbol == 'O' ? 12 : 0), symbol == 'o' ? 0.4 : 1.0);
        n.tone = tone;
        n.mod = wobble;
        bass.push_back(n);
    }
}

void addArpBar(Track& arp, std::string_view pattern, const Chord& chord, int bar, double tone)
{
    const std::vector<int> tones = voiceAbove(chord, 62);
    const int count = static_cast<int>(tones.size());
    for (int step = 0; step < 16; ++step) {
        const char symbol = pattern[static_cast<std::size_t>(step)];
        if (symbol < '0' || symbol > '9')
            continue;
        const int index = symbol - '0';
        Note n = note(at(bar, 0, step), kStep, tones[static_cast<std::size_t>(index % count)] + 12 * (index / count),
                      step % 4 == 0 ? 0.9 : 0.65);
        n.tone = tone;
        n.pan = step % 2 == 0 ? -0.35 : 0.35;
        arp.push_back(n);
    }
}

void addStabChord(Track& stab, const Chord& chord, std::int64_t start, double velocity, double ring)
{
    for (const int pitch : voiceAbove(chord, 60)) {
        Note n = note(start, kStep, pitch, velocity);
        n.tone = 0.9;
        n.mod = ring;
        n.pan = (pitch % 3 - 1) * 0.4;
        stab.push_back(n);
    }
}

void addStabBar(Track& stab, std::string_view pattern, const Chord& chord, int bar)
{
    for (int step = 0; step < 16; ++step)
        if (const double velocity = patternVelocity(pattern, step); velocity > 0.0)
            addStabChord(stab, chord, at(bar, 0, step), 0.5 * velocity, 0.1);
}

void addSection(Score& score, const Section& section, int firstBar, std::map<int, std::size_t>& sounding)
{
    const std::vector<std::string_view> chords = words(section.chords);
    const double bars = static_cast<double>(chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const int bar = firstBar + static_cast<int>(i);
        const double progress = bars > 1 ? static_cast<double>(i) / (bars - 1) : 0.0;
        if (chords[i] != "-") {
            const Chord chord = parseChord(chords[i]);
            addPadChord(score.pad, sounding, chord, bar, section.padTone.at(progress));
            if (!section.bass.empty())
                addBassBar(score.bass, section.bass, chord, bar, section.bassTone, section.wobble);
            if (!section.arp.empty())
                addArpBar(score.arp, section.arp, chord, bar, section.arpTone.at(progress));
            addStabBar(score.stab, section.stabs, chord, bar);
        } else {
            sounding.clear();
        }
        addPattern(score.kick, section.kick, bar);
        addPattern(score.snare, section.snare, bar);
        addPattern(score.closedHat, section.hats, bar);
        addPattern(score.openHat, section.openHats, bar);
    }
}

// The chord sounding in a bar, looked up in the section table.
Chord chordAt(int bar)
{
    int firstBar = 0;
    for (const Section& section : kSections) {
        const std::vector<std::string_view> chords = words(section.chords);
        if (bar < firstBar + static_cast<int>(chords.size()))
            return parseChord(chords[static_cast<std::size_t>(bar - firstBar)]);
        firstBar += static_cast<int>(chords.size());
    }
    return parseChord("Am");
}

void removeBar(Track& track, int bar)
{
    track.erase(std::remove_if(track.begin(), track.end(),
                               [bar](const Note& n) { return n.start >= at(bar) && n.start < at(bar + 1); }),
                track.end());
}

void addFills(Score& score)
{
    for (const Fill& fill : kFills) {
        removeBar(score.kick, fill.bar);
        removeBar(score.snare, fill.bar);
        addPattern(score.kick, fill.kick, fill.bar);
        addPattern(score.snare, fill.snare, fill.bar);
        for (int step = 0; step < 16; ++step) {
            const std::size_t i = static_cast<std::size_t>(step);
            if (i >= fill.toms.size() || fill.toms[i] == '.')
                continue;
            const int pitch = fill.toms[i] == 'h' ? 50 : fill.toms[i] == 'm' ? 45 : 40;
            Note n = hit(at(fill.bar, 0, step), 0.9, pitch);
            n.pan = (pitch - 45) * 0.08;
            score.tom.push_back(n);
        }
    }
}

void addPhrase(Score& score, const Phrase& phrase)
{
    for (const MelodyNote& m : parseMelody(phrase.melody)) {
        if (phrase.bars > 0 && m.step >= phrase.bars * 16)
            break;
        Note n = note(at(phrase.bar, 0, m.step), m.length * kStep, m.pitch + phrase.transpose, phrase.velocity);
        n.tone = phrase.tone;
        n.mod = phrase.mod;
        (score.*phrase.track).push_back(n);
    }
}

// Every sixteenth of bar 99 but the last gets a snare that climbs in pitch and level; the last is the hit.
void addSnareRoll(Score& score)
{
    for (int step = 0; step < 15; ++step)
        score.snare.push_back(hit(at(kSnareRollBar, 0, step), 0.3 + 0.045 * step, 57 + step / 2));
    const std::int64_t landing = at(kSnareRollBar, 3, 3);
    score.snare.push_back(hit(landing, 1.0, 62));
    score.tom.push_back(hit(landing, 1.0, 40));
    score.crash.push_back(hit(landing, 0.9));
}

// The alpaca's drop: everything melodic is cut for the last beat of bar 47 and a sub drop falls through it.
void addDrop(Score& score)
{
    for (Track* track : {&score.pad, &score.arp, &score.bell, &score.mallet}) {
        track->erase(std::remove_if(track->begin(), track->end(),
                                    [](const Note& n) { return n.start >= kDrop && n.start < at(48); }),
                     track->end());
        for (Note& n : *track)
            if (n.start < kDrop && n.start + n.length > kDrop)
                n.length = kDrop - n.start;
    }
    score.subDrop.push_back(hit(kDrop, 1.0));
}

// Am with an added ninth, held and left to ring out; the bell rolls it upwards one sixteenth apart.
void addFinalChord(Score& score)
{
    const std::int64_t length = at(kFinalBar + 1, 2) - at(kFinalBar);
    for (const int pitch : {57, 60, 64, 71}) {  // A3 C4 E4 B4
        Note n = note(at(kFinalBar), length, pitch, 0.8);
        n.tone = 0.2;
        n.mod = 0.7;
        score.pad.push_back(n);
    }
    Note root = note(at(kFinalBar), length, 33, 0.7);  // A1
    root.tone = 0.0;
    score.bass.push_back(root);
    const int rolled[] = {69, 72, 76, 83};  // A4 C5 E5 B5
    for (int i = 0; i < 4; ++i) {
        Note n = note(at(kFinalBar, 0, i), length, rolled[i], 0.5);
        n.tone = 0.3;
        n.pan = -0.3 + 0.2 * i;
        score.bell.push_back(n);
    }
}

void addAccents(Score& score)
{
    for (const Crash& crash : kCrashes)
        score.crash.push_back(hit(at(crash.bar), crash.velocity));
    for (const int bar : kNameCardBars)
        addStabChord(score.stab, chordAt(bar), at(bar), 0.9, 0.8);
    for (const Riser& riser : kRisers) {
        Note n = note(at(riser.firstBar), riser.bars * kBar, 48, riser.velocity);
        score.riser.push_back(n);
    }
    for (int step = 1; step <= kWormSteps; ++step) {
        Note n = hit(at(0, 0, 2 * step), 1.0);
        n.pan = step % 2 == 0 ? -0.25 : 0.25;
        score.tick.push_back(n);
    }
}

}  // namespace

Score composeScore()
{
    Score score;
    std::map<int, std::size_t> sounding;
    int bar = 0;
    for (const Section& section : kSections) {
        addSection(score, section, bar, sounding);
        bar += static_cast<int>(words(section.chords).size());
    }
    if (bar != kSongBars)
        throw std::logic_error("the sections do not cover the song");
    addFills(score);
    for (const Phrase& phrase : kPhrases)
        addPhrase(score, phrase);
    addAccents(score);
    addSnareRoll(score);
    addDrop(score);
    addFinalChord(score);
    return score;
}

}  // namespace soundtrack
