#include "master.h"

#include "filters.h"
#include "note.h"

#include <BiQuad.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>

namespace soundtrack {
namespace {

constexpr std::int64_t kFadeStart = at(128);
constexpr std::int64_t kLookahead = 64;  // frames over which the limiter ramps down ahead of a peak
constexpr double kReleaseSeconds = 0.12;
constexpr int kInterpolationTaps = 16;
constexpr int kLoudnessAttempts = 6;
constexpr double kLoudnessTolerance = 0.02;

double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

Meter openMeter(int mode)
{
    Meter meter(ebur128_init(2, kSampleRate, mode),
                [](ebur128_state* state) { ebur128_destroy(&state); });
    if (!meter)
        throw std::runtime_error("cannot start the loudness meter");
    return meter;
}

double readIntegrated(ebur128_state* meter)
{
    double lufs = 0.0;
    if (ebur128_loudness_global(meter, &lufs) != EBUR128_SUCCESS)
        throw std::runtime_error("loudness measurement failed");
    return lufs;
}

double readTruePeak(ebur128_state* meter)
{
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(meter, channel, &channelPeak) != EBUR128_SUCCESS)
            throw std::runtime_error("true peak measurement failed");
        peak = std::max(peak, channelPeak);
    }
    return 20.0 * std::log10(std::max(peak, 1e-12));
}

// Integrated loudness of the song's frames; the rendering's spare tail is left out.
double integratedLoudness(const Stereo& audio)
{
    Meter meter = openMeter(EBUR128_MODE_I);
    constexpr std::size_t kChunk = 65536;
    const std::size_t frames = static_cast<std::size_t>(kSongFrames);
    std::vector<float> interleaved(2 * kChunk);
    for (std::size_t start = 0; start < frames; start += kChunk) {
        const std::size_t count = std::min(kChunk, frames - start);
        for (std::size_t i = 0; i < count; ++i) {
            interleaved[2 * i] = audio.left[start + i];
            interleaved[2 * i + 1] = audio.right[start + i];
        }
        ebur128_add_frames_float(meter.get(), interleaved.data(), count);
    }
    return readIntegrated(meter.get());
}

// Windowed-sinc coefficients for the three points between two samples at quarter spacing.
struct Interpolator {
    double taps[3][kInterpolationTaps];

    Interpolator()
    {
        for (int phase = 0; phase < 3; ++phase) {
            const double fraction = (phase + 1) / 4.0;
            for (int k = 0; k < kInterpolationTaps; ++k) {
                const double t = (k - kInterpolationTaps / 2 + 1) - fraction;
                const double window = 0.5 + 0.5 * std::cos(M_PI * t / (kInterpolationTaps / 2 + 0.5));
                taps[phase][k] = std::sin(M_PI * t) / (M_PI * t) * window;
            }
        }
    }

    // Largest magnitude of the signal at and just after sample i, oversampled four times.
    double peakAfter(const std::vector<float>& x, std::size_t i) const
    {
        double peak = std::fabs(x[i]);
        if (i + 1 < kInterpolationTaps / 2 || i + kInterpolationTaps / 2 >= x.size())
            return peak;
        const float* window = &x[i + 1 - kInterpolationTaps / 2];
        for (const auto& phase : taps) {
            double sum = 0.0;
            for (int k = 0; k < kInterpolationTaps; ++k)
                sum += phase[k] * window[k];
            peak = std::max(peak, std::fabs(sum));
        }
        return peak;
    }
};

std::vector<float> truePeaks(const Stereo& audio)
{
    const Interpolator interpolator;
    std::vector<float> peaks(audio.left.size());
    for (std::size_t i = 0; i < peaks.size(); ++i)
        peaks[i] = static_cast<float>(std::max(interpolator.peakAfter(audio.left, i), interpolator.peakAfter(audio.right, i)));
    return peaks;
}

// Minimum of `values` over [i, i + width], for every i.
std::vector<float> minimumAhead(const std::vector<float>& values, std::size_t width)
{
    std::vector<float> result(values.size());
    std::deque<std::size_t> candidates;
    for (std::size_t j = values.size(); j-- > 0;) {
        while (!candidates.empty() && values[candidates.back()] >= values[j])
            candidates.pop_back();
        candidates.push_back(j);
        while (candidates.front() > j + width)
            candidates.pop_front();
        result[j] = values[candidates.front()];
    }
    return result;
}

// The limiter's gain for every frame. Each peak's required gain is held over the look-ahead and
// then averaged over it, so the gain slides down before the peak and is never above what the
// peak needs when it arrives; afterwards it recovers at the release rate.
std::vector<float> limiterGain(const std::vector<float>& peaks, double inputGain, double ceiling)
{
    std::vector<float> needed(peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i)
        needed[i] = static_cast<float>(std::min(1.0, ceiling / std::max(1e-9, inputGain * peaks[i])));
    std::vector<float> held = minimumAhead(needed, kLookahead);
    const double release = 1.0 - decayFactor(kReleaseSeconds);
    double gain = 1.0;
    for (float& value : held) {
        gain = std::min<double>(value, gain + (1.0 - gain) * release);
        value = static_cast<float>(gain);
    }
    std::vector<float> smoothed(held.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        sum += held[i];
        if (i >= kLookahead)
            sum -= held[i - kLookahead];
        smoothed[i] = static_cast<float>(sum / static_cast<double>(std::min<std::size_t>(i + 1, kLookahead)));
    }
    return smoothed;
}

// Removes DC and rumble that no speaker would play.
void highPass(std::vector<float>& channel)
{
    stk::BiQuad filter;
    tune(filter, FilterShape::HighPass, 22.0, 0.7);
    for (float& sample : channel)
        sample = static_cast<float>(filter.tick(sample));
}

// The last bars fade so the final chord and its reverb reach silence exactly at the end of the song.
void fadeOut(std::vector<float>& channel)
{
    for (std::size_t i = static_cast<std::size_t>(kFadeStart); i < channel.size(); ++i) {
        const double x = std::min(1.0, static_cast<double>(static_cast<std::int64_t>(i) - kFadeStart) / (kSongFrames - kFadeStart));
        channel[i] = static_cast<float>(channel[i] * (1.0 - x) * (1.0 - x));
    }
}

Stereo applyGain(const Stereo& mix, const std::vector<float>& gain, double inputGain)
{
    Stereo out(mix.frames());
    for (std::size_t i = 0; i < gain.size(); ++i) {
        out.left[i] = static_cast<float>(mix.left[i] * inputGain * gain[i]);
        out.right[i] = static_cast<float>(mix.right[i] * inputGain * gain[i]);
    }
    return out;
}

}  // namespace

Loudness measureLoudness(const std::vector<std::int16_t>& interleaved)
{
    Meter meter = openMeter(EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_short(meter.get(), interleaved.data(), interleaved.size() / 2);
    return {readIntegrated(meter.get()), readTruePeak(meter.get())};
}

MasterReport master(Stereo& mix)
{
    for (std::vector<float>* channel : {&mix.left, &mix.right}) {
        highPass(*channel);
        fadeOut(*channel);
    }
    const std::vector<float> peaks = truePeaks(mix);
    const double ceiling = fromDb(kCeilingDbtp);
    double inputGain = fromDb(kTargetLufs - integratedLoudness(mix));
    // Limiting takes some loudness away, so the gain is refined until the limited song meets the target.
    std::vector<float> gain = limiterGain(peaks, inputGain, ceiling);
    Stereo limited = applyGain(mix, gain, inputGain);
    for (int attempt = 0; attempt < kLoudnessAttempts; ++attempt) {
        const double error = kTargetLufs - integratedLoudness(limited);
        if (std::fabs(error) < kLoudnessTolerance)
            break;
        inputGain *= fromDb(error);
        gain = limiterGain(peaks, inputGain, ceiling);
        limited = applyGain(mix, gain, inputGain);
    }
    mix = std::move(limited);
    return {20.0 * std::log10(inputGain), 20.0 * std::log10(*std::min_element(gain.begin(), gain.end()))};
}

}  // namespace soundtrack
