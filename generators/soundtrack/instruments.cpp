#include "instruments.h"

#include "filters.h"

#include <ADSR.h>
#include <BiQuad.h>
#include <BlitSaw.h>
#include <BlitSquare.h>
#include <SineWave.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace soundtrack {
namespace {

// Oscillator pitch and filter settings move at control rate; per-sample updates buy nothing audible.
constexpr int kControlPeriod = 32;

double cents(double amount)
{
    return std::pow(2.0, amount / 1200.0);
}

// Linear fade-in over a few milliseconds so that no attack clicks.
class AttackRamp {
public:
    explicit AttackRamp(double seconds) : step_(1.0 / std::max(1.0, seconds * kSampleRate)) {}
    double tick() { return value_ = std::min(1.0, value_ + step_); }

private:
    double step_;
    double value_ = 0.0;
};

// A held note that does not fade until released.
constexpr double kSustained = std::numeric_limits<double>::infinity();

// Exponential ring-out of a struck or plucked sound; faster once the key is released.
class Decay {
public:
    Decay(double heldSeconds, double releasedSeconds)
        : held_(decayFactor(heldSeconds)), released_(decayFactor(releasedSeconds))
    {
    }
    double tick(bool held) { return value_ *= held ? held_ : released_; }

private:
    double held_;
    double released_;
    double value_ = 1.0;
};

struct FmPatch {
    double ratio;       // modulator frequency over carrier frequency
    double index;       // peak modulation in radians
    double indexDecay;  // seconds for the brightness to fall to 1/e
    double ampDecay;    // seconds for the level to fall to 1/e while held
    double level;
};

// Two-operator phase modulation: the modulator shifts the carrier's phase.
void renderFm(const Note& note, const FmPatch& patch, Stereo& out)
{
    const double hz = pitchToHz(note.pitch);
    stk::SineWave carrier;
    stk::SineWave modulator;
    carrier.setFrequency(hz);
    modulator.setFrequency(hz * patch.ratio);
    AttackRamp attack(0.002);
    Decay level(patch.ampDecay, 0.3);
    Decay brightness(patch.indexDecay, patch.indexDecay);
    const double index = patch.index * (0.4 + 0.6 * note.tone) / (2.0 * M_PI);
    const double gain = patch.level * note.velocity;
    const PanGains pan = panGains(note.pan);
    const std::int64_t total = note.length + toFrames(std::min(1.5, patch.ampDecay * 6.0));
    for (std::int64_t i = 0; i < total; ++i) {
        carrier.addPhaseOffset(index * brightness.tick(true) * modulator.tick());
        const double envelope = attack.tick() * level.tick(i < note.length);
        out.add(note.start + i, gain * envelope * carrier.tick(), pan);
    }
}

}  // namespace

// Three detuned saws whose spread and filter drift slowly, each note at its own rate.
void renderPad(const Note& note, Stereo& out)
{
    constexpr double kRelease = 1.4;
    const double hz = pitchToHz(note.pitch);
    stk::BlitSaw saws[3] = {stk::BlitSaw(hz), stk::BlitSaw(hz), stk::BlitSaw(hz)};
    stk::SineWave drift;
    drift.setFrequency((0.05 + 0.013 * (note.pitch % 12)) * kControlPeriod);
    drift.addPhaseOffset(0.37 * note.pitch);
    stk::ADSR envelope;
    envelope.setAllTimes(0.45, 1.0, 0.8, kRelease);
    envelope.keyOn();
    stk::BiQuad lowLeft;
    stk::BiQuad lowRight;
    const double cutoff = 500.0 + 4000.0 * note.tone * note.tone;
    const double gain = 0.07 * note.velocity;
    const std::int64_t total = note.length + toFrames(kRelease) + kControlPeriod;
    for (std::int64_t i = 0; i < total; ++i) {
        if (i == note.length)
            envelope.keyOff();
        if (i % kControlPeriod == 0) {
            const double moving = drift.tick();
            const double spread = cents(5.0 + 9.0 * note.mod * (0.5 + 0.5 * moving));
            saws[0].setFrequency(hz / spread);
            saws[2].setFrequency(hz * spread);
            tune(lowLeft, FilterShape::LowPass, cutoff * (1.0 + 0.3 * moving), 0.7);
            tune(lowRight, FilterShape::LowPass, cutoff * (1.0 - 0.3 * moving), 0.7);
        }
        const double centre = 0.6 * saws[1].tick();
        const double level = gain * envelope.tick();
        out.add(note.start + i, level * lowLeft.tick(saws[0].tick() + centre),
                level * lowRight.tick(saws[2].tick() + centre));
    }
}

// Saw through a resonant low-pass with a pluck envelope, over a clean sine sub.
// `mod` opens a wobble: the cutoff follows an eighth-note LFO locked to the grid.
void renderBass(const Note& note, Stereo& out)
{
    const double hz = pitchToHz(note.pitch);
    stk::BlitSaw saw(hz);
    stk::BlitSquare square(hz * cents(7.0));
    stk::SineWave sub;
    sub.setFrequency(hz);
    stk::BiQuad low;
    AttackRamp attack(0.002);
    Decay release(kSustained, 0.012);
    double pluck = 1.0;
    const double pluckDecay = decayFactor(0.08);
    const double base = 90.0 + 700.0 * note.tone;
    const double gain = 0.30 * note.velocity;
    const std::int64_t total = note.length + toFrames(0.06);
    for (std::int64_t i = 0; i < total; ++i) {
        if (i % kControlPeriod == 0) {
            const double phase = 2.0 * M_PI * static_cast<double>(note.start + i) / (kBeat / 2);
            const double wobble = note.mod * 4.2 * (0.5 - 0.5 * std::cos(phase));
            tune(low, FilterShape::LowPass, base * (1.0 + 3.0 * pluck) * std::pow(2.0, wobble), 1.5 + 2.0 * note.mod);
        }
        pluck *= pluckDecay;
        const double body = low.tick(0.55 * saw.tick() + 0.3 * note.mod * square.tick());
        const double level = gain * attack.tick() * release.tick(i < note.length);
        out.add(note.start + i, level * (body + 0.9 * sub.tick()), PanGains{1.0, 1.0});
    }
}

// Square plus a brighter saw an octave up, with a snapping filter envelope; `mod` lengthens the ring.
void renderPluck(const Note& note, Stereo& out)
{
    const double hz = pitchToHz(note.pitch);
    stk::BlitSquare square(hz);
    stk::BlitSaw saw(2.0 * hz * cents(4.0));
    stk::BiQuad low;
    AttackRamp attack(0.0015);
    const double ring = 0.16 + 0.6 * note.mod;
    Decay level(ring, ring);
    double snap = 1.0;
    const double snapDecay = decayFactor(0.05 + 0.15 * note.mod);
    const double gain = 0.16 * note.velocity;
    const PanGains pan = panGains(note.pan);
    const std::int64_t total = toFrames(ring * 5.0);
    for (std::int64_t i = 0; i < total; ++i) {
        if (i % kControlPeriod == 0)
            tune(low, FilterShape::LowPass, 250.0 + (700.0 + 6500.0 * note.tone) * snap, 1.1);
        snap *= snapDecay;
        const double body = low.tick(square.tick() + 0.45 * saw.tick());
        out.add(note.start + i, gain * attack.tick() * level.tick(true) * body, pan);
    }
}

// Two detuned saws over a square an octave down, with a vibrato that sets in after the attack.
void renderLead(const Note& note, Stereo& out)
{
    constexpr double kRelease = 0.22;
    const double hz = pitchToHz(note.pitch);
    stk::BlitSaw left(hz);
    stk::BlitSaw right(hz);
    stk::BlitSquare low(hz / 2.0);
    stk::SineWave vibrato;
    vibrato.setFrequency(5.4 * kControlPeriod / 4.0);
    stk::ADSR envelope;
    envelope.setAllTimes(0.006, 0.35, 0.72, kRelease);
    envelope.keyOn();
    stk::BiQuad filterLeft;
    stk::BiQuad filterRight;
    double bump = 1.0;
    const double bumpDecay = decayFactor(0.12);
    const double gain = 0.11 * note.velocity;
    const std::int64_t total = note.length + toFrames(kRelease) + kControlPeriod;
    for (std::int64_t i = 0; i < total; ++i) {
        if (i == note.length)
            envelope.keyOff();
        if (i % (kControlPeriod / 4) == 0) {
            const double depth = note.mod * 28.0 * std::clamp((toSeconds(i) - 0.16) / 0.3, 0.0, 1.0);
            const double bend = cents(depth * vibrato.tick());
            left.setFrequency(hz * bend / cents(6.0));
            right.setFrequency(hz * bend * cents(6.0));
            low.setFrequency(hz * bend / 2.0);
            const double cutoff = 1500.0 + 4500.0 * note.tone + 2500.0 * bump;
            tune(filterLeft, FilterShape::LowPass, cutoff, 0.9);
            tune(filterRight, FilterShape::LowPass, cutoff, 0.9);
        }
        bump *= bumpDecay;
        const double under = 0.35 * low.tick();
        const double level = gain * envelope.tick();
        out.add(note.start + i, level * filterLeft.tick(left.tick() + under),
                level * filterRight.tick(right.tick() + under));
    }
}

// A glassy bell: the modulator at three times the pitch leaves out every third partial.
void renderBell(const Note& note, Stereo& out)
{
    renderFm(note, FmPatch{3.0, 2.0, 0.45, 1.4, 0.16}, out);
}

// A wooden mallet: bright strike that dies quickly, for the playful motif.
void renderMallet(const Note& note, Stereo& out)
{
    renderFm(note, FmPatch{4.0, 3.0, 0.03, 0.22, 0.22}, out);
}

}  // namespace soundtrack
