/*
 * Synthesizes percussion hits one frame at a time from sines, noise and band-limited squares or
 * saws, and hands every frame to the Stereo buffer at the hit's start plus the loop index. Most
 * envelopes are running levels multiplied by a decay factor once per frame, so the loop order
 * matters: use the level, then shrink it. Oscillators, filters and noise are local to a call, so
 * one hit's state never carries over into the next.
 */
#include "drums.h"

#include "filters.h"
#include "noise.h"

#include <BiQuad.h>
#include <BlitSaw.h>
#include <BlitSquare.h>
#include <SineWave.h>

#include <algorithm>
#include <cmath>

namespace soundtrack {
namespace {

// Each hit gets its own noise, seeded by where it falls, so repeats differ slightly but every render matches.
WhiteNoise noiseFor(const Note& hit, std::uint32_t salt)
{
    // The salt keeps different drums on the same frame from sharing a noise sequence. Two hits of
    // one drum on the same frame do get identical noise.
    return WhiteNoise(static_cast<std::uint32_t>(hit.start) * 2654435761u ^ salt);
}

// The six square partials of a classic analogue cymbal: their mix is metallic rather than noisy.
class Metal {
public:
    // One scale moves the whole set, so the uneven ratios between the partials, and with them the
    // metallic colour, stay the same.
    explicit Metal(double scale)
    {
        const double partials[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        for (int k = 0; k < 6; ++k)
            squares_[k].setFrequency(partials[k] * scale);
    }
    double tick()
    {
        double sum = 0.0;
        for (auto& square : squares_)
            sum += square.tick();
        return sum / 6.0;
    }

private:
    stk::BlitSquare squares_[6];
};

// A sine whose pitch glides exponentially from `startHz` towards `endHz`.
class SweptSine {
public:
    SweptSine(double startHz, double endHz, double seconds)
        : hz_(startHz), target_(endHz), factor_(decayFactor(seconds))
    {
    }
    double tick()
    {
        sine_.setFrequency(hz_);
        // Only the distance to the target shrinks, and it does so after the frequency is set, so
        // the first sample sounds at the start pitch. For the kick the distance is 214 Hz; after
        // 0.03 seconds it is about 79, giving roughly 125 Hz.
        hz_ = target_ + (hz_ - target_) * factor_;
        return sine_.tick();
    }

private:
    stk::SineWave sine_;
    double hz_;
    double target_;
    double factor_;
};

// Shared by both hats. The decay time also sets the length: five time constants, by which the
// envelope is below one percent. That is 0.175 seconds for the closed hat and 1.1 for the open
// one.
void renderHat(const Note& hit, double seconds, double level, Stereo& out)
{
    WhiteNoise noise = noiseFor(hit, 0x4a7u);
    Metal metal(1.0 + 0.15 * hit.tone);
    stk::BiQuad high;
    stk::BiQuad band;
    tune(high, FilterShape::HighPass, 7000.0, 0.7);
    tune(band, FilterShape::BandPass, 10000.0, 0.8);
    const double decay = decayFactor(seconds);
    double envelope = level * hit.velocity;
    const PanGains pan = panGains(hit.pan);
    const std::int64_t total = toFrames(seconds * 5.0);
    for (std::int64_t i = 0; i < total; ++i) {
        const double source = 0.6 * metal.tick() + 0.5 * noise.tick();
        out.add(hit.start + i, envelope * (high.tick(source) + 0.5 * band.tick(source)), pan);
        envelope *= decay;
    }
}

}  // namespace

// A sine body that drops from 260 Hz to 46 Hz, a short click on top, gently saturated.
void renderKick(const Note& hit, Stereo& out)
{
    SweptSine body(260.0, 46.0, 0.03);
    WhiteNoise noise = noiseFor(hit, 0x1c4u);
    stk::BiQuad clickFilter;
    tune(clickFilter, FilterShape::HighPass, 2500.0, 0.7);
    double level = 1.0;
    double click = 1.0;
    const double levelDecay = decayFactor(0.16);
    const double clickDecay = decayFactor(0.0025);
    const std::int64_t total = toFrames(0.9);
    for (std::int64_t i = 0; i < total; ++i) {
        const double raw = level * body.tick() + 0.35 * click * clickFilter.tick(noise.tick());
        // The envelope is inside the tanh and the velocity outside. The loud start is therefore
        // squashed while the tail stays nearly linear, and a softer hit keeps the same tone. The
        // hit's pan is not used; the kick stays central.
        out.add(hit.start + i, 0.62 * hit.velocity * std::tanh(1.6 * raw), PanGains{1.0, 1.0});
        level *= levelDecay;
        click *= clickDecay;
    }
}

// Two damped membrane modes under band-passed noise for the wires.
void renderSnare(const Note& hit, Stereo& out)
{
    // Pitch 60 leaves the drum as designed and 72 doubles its frequencies. The air filter below
    // stays at 6000 Hz for every pitch.
    const double tuning = std::pow(2.0, (hit.pitch - 60) / 12.0);
    SweptSine low(230.0 * tuning, 180.0 * tuning, 0.03);
    SweptSine high(400.0 * tuning, 330.0 * tuning, 0.03);
    WhiteNoise noise = noiseFor(hit, 0x5a3u);
    stk::BiQuad wires;
    stk::BiQuad air;
    tune(wires, FilterShape::BandPass, 3200.0 * tuning, 0.6);
    tune(air, FilterShape::HighPass, 6000.0, 0.7);
    double body = 1.0;
    double rattle = 1.0;
    const double bodyDecay = decayFactor(0.055);
    const double rattleDecay = decayFactor(0.13 + 0.1 * hit.tone);
    const PanGains pan = panGains(hit.pan);
    const std::int64_t total = toFrames(1.0);
    for (std::int64_t i = 0; i < total; ++i) {
        // Drawn once per frame so that both filters shape the same noise; a second tick would
        // advance the stream.
        const double n = noise.tick();
        const double value = body * (0.5 * low.tick() + 0.3 * high.tick()) + rattle * (0.8 * wires.tick(n) + 0.25 * air.tick(n));
        out.add(hit.start + i, 0.42 * hit.velocity * value, pan);
        body *= bodyDecay;
        rattle *= rattleDecay;
    }
}

void renderClosedHat(const Note& hit, Stereo& out)
{
    renderHat(hit, 0.035, 0.30, out);
}

void renderOpenHat(const Note& hit, Stereo& out)
{
    // Nothing here cuts a ringing open hat short when a closed one follows; its whole tail is
    // rendered.
    renderHat(hit, 0.22, 0.22, out);
}

// Two independent noise streams for width, plus metal, ringing for seconds.
void renderCrash(const Note& hit, Stereo& out)
{
    WhiteNoise noiseLeft = noiseFor(hit, 0xc1u);
    WhiteNoise noiseRight = noiseFor(hit, 0xc2u);
    Metal metal(1.37);
    stk::BiQuad highLeft;
    stk::BiQuad highRight;
    tune(highLeft, FilterShape::HighPass, 3800.0, 0.6);
    tune(highRight, FilterShape::HighPass, 3800.0, 0.6);
    double level = 0.22 * hit.velocity;
    const double seconds = 0.9 + 0.8 * hit.tone;
    const double decay = decayFactor(seconds);
    const std::int64_t total = toFrames(seconds * 5.0);
    for (std::int64_t i = 0; i < total; ++i) {
        // Ticked once per frame and shared by both sides, which puts the metal in the centre. A
        // tick per side would advance the oscillators twice a frame and raise them an octave.
        const double shimmer = 0.7 * metal.tick();
        out.add(hit.start + i, level * highLeft.tick(noiseLeft.tick() + shimmer),
                level * highRight.tick(noiseRight.tick() + shimmer));
        level *= decay;
    }
}

void renderTom(const Note& hit, Stereo& out)
{
    const double hz = pitchToHz(hit.pitch);
    // The glide starts about nine semitones above the note and settles on it.
    SweptSine body(hz * 1.7, hz, 0.04);
    WhiteNoise noise = noiseFor(hit, 0x70u);
    stk::BiQuad skin;
    tune(skin, FilterShape::BandPass, hz * 6.0, 1.0);
    double level = 1.0;
    double slap = 1.0;
    const double levelDecay = decayFactor(0.22);
    const double slapDecay = decayFactor(0.012);
    const PanGains pan = panGains(hit.pan);
    const std::int64_t total = toFrames(1.2);
    for (std::int64_t i = 0; i < total; ++i) {
        const double value = level * body.tick() + 0.3 * slap * skin.tick(noise.tick());
        out.add(hit.start + i, 0.5 * hit.velocity * std::tanh(1.3 * value), pan);
        level *= levelDecay;
        slap *= slapDecay;
    }
}

// Two short high partials: a small wooden tick.
void renderTick(const Note& hit, Stereo& out)
{
    stk::SineWave low;
    stk::SineWave high;
    low.setFrequency(1750.0);
    high.setFrequency(2930.0);
    double level = 0.12 * hit.velocity;
    const double decay = decayFactor(0.010);
    const PanGains pan = panGains(hit.pan);
    const std::int64_t total = toFrames(0.08);
    for (std::int64_t i = 0; i < total; ++i) {
        out.add(hit.start + i, level * (low.tick() + 0.5 * high.tick()), pan);
        level *= decay;
    }
}

// Noise through a band-pass that climbs four octaves, with a saw rising an octave, swelling to the end.
void renderRiser(const Note& hit, Stereo& out)
{
    WhiteNoise noise = noiseFor(hit, 0x415u);
    stk::BlitSaw saw;
    stk::BiQuad band;
    const double length = static_cast<double>(hit.length);
    // A zero length skips the loop, so the division by length is never reached.
    for (std::int64_t i = 0; i < hit.length; ++i) {
        const double progress = static_cast<double>(i) / length;
        // Retuning every 32 frames saves recomputing the coefficients for each sample. Frame 0
        // qualifies, so the filter and saw are set before their first tick. The band climbs from
        // 500 Hz towards 8000.
        if (i % 32 == 0) {
            tune(band, FilterShape::BandPass, 500.0 * std::pow(2.0, 4.0 * progress), 1.4);
            saw.setFrequency(pitchToHz(hit.pitch + 12.0 * progress));
        }
        const double value = 0.5 * band.tick(noise.tick()) + 0.06 * saw.tick();
        // The squared progress holds the swell back: half way through, the gain is only a quarter.
        out.add(hit.start + i, 0.5 * hit.velocity * progress * progress * value, PanGains{1.0, 1.0});
    }
}

// A sine diving from 160 Hz to the lowest audible range with a whoosh of falling noise.
void renderSubDrop(const Note& hit, Stereo& out)
{
    SweptSine body(170.0, 28.0, 0.5);
    WhiteNoise noise = noiseFor(hit, 0xd0u);
    stk::BiQuad low;
    double level = 0.8 * hit.velocity;
    double whoosh = 0.25 * hit.velocity;
    const double levelDecay = decayFactor(0.9);
    const double whooshDecay = decayFactor(0.25);
    const std::int64_t total = toFrames(3.0);
    for (std::int64_t i = 0; i < total; ++i) {
        // The whoosh level drives the cutoff as well as the loudness, so the noise darkens as it
        // fades and softer hits start darker. At full velocity it begins at 200 + 6000 * 0.25 =
        // 1700 Hz and sinks towards 200.
        if (i % 32 == 0)
            tune(low, FilterShape::LowPass, 200.0 + 6000.0 * whoosh, 0.8);
        out.add(hit.start + i, level * body.tick() + whoosh * low.tick(noise.tick()), PanGains{1.0, 1.0});
        level *= levelDecay;
        whoosh *= whooshDecay;
    }
}

}  // namespace soundtrack
