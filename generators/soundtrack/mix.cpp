/*
 * Turns a score into one stereo mix. The kick track first becomes an envelope; then each entry of
 * the channel table renders its notes into a bus of its own, is turned down by that envelope and
 * is added to the shared dry, delay and reverb buses. The delay must run before the reverb,
 * because its echoes also go into the reverb send. Both effects return into the dry bus, which is
 * the result.
 */
#include "mix.h"

#include "drums.h"
#include "instruments.h"

#include <Delay.h>
#include <FreeVerb.h>
#include <OnePole.h>

#include <algorithm>
#include <cmath>

namespace soundtrack {
namespace {

using Voice = void (*)(const Note&, Stereo&);

// How a track enters the mix: its level, how deeply the kick ducks it, and its effect sends.
struct Channel {
    Track Score::*track;
    Voice voice;
    double gain;
    double duck;
    double delay;
    double reverb;
};

// Levels are linear factors. Where the envelope reaches 1, the bass falls from 0.75 to 0.75 * (1 -
// 0.85) = 0.1125; the kick has a duck of 0, so it does not turn itself down.
const Channel kChannels[] = {
    {&Score::pad, renderPad, 2.0, 0.7, 0.0, 0.3},
    {&Score::bass, renderBass, 0.75, 0.85, 0.0, 0.0},
    {&Score::arp, renderPluck, 1.0, 0.4, 0.3, 0.2},
    {&Score::stab, renderPluck, 1.4, 0.3, 0.25, 0.3},
    {&Score::lead, renderLead, 3.5, 0.15, 0.22, 0.25},
    {&Score::bell, renderBell, 2.0, 0.1, 0.3, 0.35},
    {&Score::mallet, renderMallet, 2.0, 0.0, 0.25, 0.25},
    {&Score::kick, renderKick, 1.0, 0.0, 0.0, 0.0},
    {&Score::snare, renderSnare, 1.2, 0.0, 0.0, 0.2},
    {&Score::closedHat, renderClosedHat, 1.8, 0.0, 0.0, 0.05},
    {&Score::openHat, renderOpenHat, 1.5, 0.2, 0.0, 0.05},
    {&Score::crash, renderCrash, 0.7, 0.0, 0.0, 0.15},
    {&Score::tom, renderTom, 1.3, 0.0, 0.0, 0.2},
    {&Score::tick, renderTick, 1.0, 0.0, 0.3, 0.3},
    {&Score::riser, renderRiser, 0.8, 0.0, 0.0, 0.3},
    {&Score::subDrop, renderSubDrop, 0.9, 0.0, 0.0, 0.1},
};

// The side-chain signal: 1 on each kick, falling back to 0 over an eighth note. It starts a few
// milliseconds early so the ducked parts are already out of the kick's way when it strikes.
std::vector<float> kickEnvelope(const Track& kicks)
{
    const std::int64_t lead = toFrames(0.005);
    const std::int64_t fall = 2 * kStep;
    std::vector<float> envelope(static_cast<std::size_t>(kRenderFrames));
    for (const Note& kick : kicks) {
        for (std::int64_t i = -lead; i < fall; ++i) {
            const std::int64_t frame = kick.start + i;
            if (frame < 0 || frame >= kRenderFrames)
                continue;
            // The rise is linear: with a lead of 220 frames, i = -110 gives half the velocity. The
            // fall is a squared cosine: of its 10176 frames, i = 5088 gives half again.
            const double x = i < 0 ? 1.0 + static_cast<double>(i) / lead : static_cast<double>(i) / fall;
            const double value = i < 0 ? x : std::pow(std::cos(0.5 * M_PI * x), 2.0);
            float& slot = envelope[static_cast<std::size_t>(frame)];
            // Taking the maximum keeps overlapping kicks from adding up beyond the louder one.
            slot = std::max(slot, static_cast<float>(kick.velocity * value));
        }
    }
    return envelope;
}

struct Buses {
    Stereo dry;
    Stereo delaySend;
    Stereo reverbSend;
};

void mixChannel(const Channel& channel, const Score& score, const std::vector<float>& duck, Buses& buses)
{
    Stereo bus;
    for (const Note& note : score.*channel.track)
        channel.voice(note, bus);
    // The sends are taken after gain and ducking, so what feeds the echoes and reverb dips with
    // its source. The bus must not be longer than the envelope or the shared buses, as i indexes
    // them all.
    for (std::size_t i = 0; i < bus.left.size(); ++i) {
        const double gain = channel.gain * (1.0 - channel.duck * duck[i]);
        const double l = gain * bus.left[i];
        const double r = gain * bus.right[i];
        buses.dry.left[i] += static_cast<float>(l);
        buses.dry.right[i] += static_cast<float>(r);
        buses.delaySend.left[i] += static_cast<float>(channel.delay * l);
        buses.delaySend.right[i] += static_cast<float>(channel.delay * r);
        buses.reverbSend.left[i] += static_cast<float>(channel.reverb * l);
        buses.reverbSend.right[i] += static_cast<float>(channel.reverb * r);
    }
}

// Ping-pong echoes a dotted eighth apart, darker on every repeat; they also feed the reverb.
void applyDelay(Buses& buses)
{
    const unsigned long length = static_cast<unsigned long>(3 * kStep);
    stk::Delay left(length, length);
    stk::Delay right(length, length);
    stk::OnePole damping;
    damping.setPole(0.55);
    constexpr double kFeedback = 0.42;
    for (std::size_t i = 0; i < buses.dry.left.size(); ++i) {
        const double input = 0.5 * (buses.delaySend.left[i] + buses.delaySend.right[i]);
        // A sound leaves the left line after 15264 frames and the right one after 30528. Here
        // right.lastOut() is still the previous frame's output, which lets the two lines feed each
        // other in a loop. Each round trip scales by 0.42 before damping, so left repeats are at
        // most 1, 0.42, 0.176 of the first.
        const double echoLeft = left.tick(input + kFeedback * damping.tick(right.lastOut()));
        const double echoRight = right.tick(echoLeft);
        buses.dry.left[i] += static_cast<float>(echoLeft);
        buses.dry.right[i] += static_cast<float>(echoRight);
        buses.reverbSend.left[i] += static_cast<float>(0.3 * echoLeft);
        buses.reverbSend.right[i] += static_cast<float>(0.3 * echoRight);
    }
}

void applyReverb(Buses& buses)
{
    stk::FreeVerb reverb;
    reverb.setEffectMix(1.0);
    reverb.setRoomSize(0.82);
    reverb.setDamping(0.45);
    reverb.setWidth(1.0);
    for (std::size_t i = 0; i < buses.dry.left.size(); ++i) {
        const double l = reverb.tick(buses.reverbSend.left[i], buses.reverbSend.right[i]);
        buses.dry.left[i] += static_cast<float>(l);
        // The tick above computed both sides and returned the left; ticking again would advance
        // the reverb twice per frame.
        buses.dry.right[i] += static_cast<float>(reverb.lastOut(1));
    }
}

}  // namespace

Stereo renderMix(const Score& score)
{
    const std::vector<float> duck = kickEnvelope(score.kick);
    Buses buses;
    for (const Channel& channel : kChannels)
        mixChannel(channel, score, duck, buses);
    applyDelay(buses);
    applyReverb(buses);
    return std::move(buses.dry);
}

}  // namespace soundtrack
