/*
 * Encodes float stereo to MP3, decodes it back to 16-bit PCM and measures how many frames late the
 * sound comes out. The measurement sends a test signal through the same encoder settings and
 * decoder as the song, so a changed setting is reflected in the measured delay. The caller skips
 * that many input frames to line the decoded song up with the original.
 */
#include "mp3.h"

#include "playback/mp3_decode.h"
#include "musical_time.h"

#include <lame.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace soundtrack {
namespace {

using Encoder = std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)>;

Encoder openEncoder()
{
    Encoder encoder(lame_init(), lame_close);
    lame_global_flags* gf = encoder.get();
    if (!gf)
        throw std::runtime_error("cannot start the MP3 encoder");
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, 320);
    lame_set_quality(gf, 2);
    lame_set_error_protection(gf, 0);
    // A tag frame at the head would carry no song audio and could shift what a decoder returns, so
    // it stays off.
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0)
        throw std::runtime_error("the MP3 encoder rejected its settings");
    return encoder;
}

// A 64-frame Hann-windowed 3 kHz burst every 8192 frames: sharp enough to place to the sample.
std::vector<float> burstTrain(std::int64_t frames)
{
    std::vector<float> signal(static_cast<std::size_t>(frames));
    // For 73728 frames this places eight bursts, starting at 4096 through 61440. Their spacing of
    // 8192 exceeds the longest delay searched, 4608, so a burst cannot be mistaken for its
    // neighbour.
    for (std::int64_t start = 4096; start + 64 < frames - 4096; start += 8192)
        for (int i = 0; i < 64; ++i)
            signal[static_cast<std::size_t>(start + i)] =
                static_cast<float>(0.5 * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / 64.0)) * std::sin(2.0 * M_PI * 3000.0 * i / kSampleRate));
    return signal;
}

}  // namespace

std::vector<std::uint8_t> encodeMp3(const float* left, const float* right, std::int64_t frames)
{
    Encoder encoder = openEncoder();
    constexpr int kChunk = 8192;
    std::vector<std::uint8_t> buffer(kChunk * 5 / 4 + 7200);
    std::vector<std::uint8_t> mp3;
    for (std::int64_t start = 0; start < frames; start += kChunk) {
        const int count = static_cast<int>(std::min<std::int64_t>(kChunk, frames - start));
        const int written = lame_encode_buffer_ieee_float(encoder.get(), left + start, right + start, count, buffer.data(),
                                                          static_cast<int>(buffer.size()));
        if (written < 0)
            throw std::runtime_error("MP3 encoding failed");
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    // The encoder holds samples back until it can finish a frame, so a chunk may yield 0 bytes;
    // without the flush the end of the input would be lost.
    const int written = lame_encode_flush(encoder.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (written < 0)
        throw std::runtime_error("MP3 encoding failed");
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    return mp3;
}

int measureCodecDelay()
{
    constexpr std::int64_t kFrames = 64 * kMp3FrameSamples;
    constexpr int kLongestDelay = 4 * kMp3FrameSamples;
    const std::vector<float> signal = burstTrain(kFrames);
    const DecodedSong decoded = decodeSong(encodeMp3(signal.data(), signal.data(), kFrames));
    const std::size_t decodedFrames = decoded.samples.size() / 2;
    int bestDelay = 0;
    double bestScore = -1.0;
    // Correlates the input with the decoded left channel at each shift; the score peaks where the
    // bursts coincide. Zero samples would add nothing, so they are skipped. On a tie the shorter
    // delay wins.
    for (int delay = 0; delay <= kLongestDelay; ++delay) {
        double score = 0.0;
        for (std::size_t i = 0; i + delay < decodedFrames && i < signal.size(); ++i)
            if (signal[i] != 0.0f)
                score += signal[i] * decoded.samples[2 * (i + delay)];
        if (score > bestScore) {
            bestScore = score;
            bestDelay = delay;
        }
    }
    return bestDelay;
}

DecodedSong decodeSong(const std::vector<std::uint8_t>& mp3)
{
    const DecodedAudio audio = decodeMp3(mp3.data(), mp3.size());
    // Two PCM bytes make one sample; an odd last byte is dropped, which keeps the copy within both
    // buffers.
    DecodedSong song{std::vector<std::int16_t>(audio.pcm.size() / 2), audio.sampleRate, audio.channels, audio.bitrateKbps, audio.layer};
    std::memcpy(song.samples.data(), audio.pcm.data(), song.samples.size() * 2);
    return song;
}

}  // namespace soundtrack
