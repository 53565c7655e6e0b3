// glowtessera-soundtrack: renders the demo's soundtrack and encodes it as assets/soundtrack.mp3.
//
//   glowtessera-soundtrack OUTPUT.mp3   render, master, encode, check and write the MP3
//   glowtessera-soundtrack --raw FILE   write the mastered PCM (float32 little-endian, interleaved
//                                       stereo, 10584576 frames) without encoding
#include "master.h"
#include "mix.h"
#include "mp3.h"
#include "musical_time.h"
#include "score.h"

#include <Stk.h>

#include <xmmintrin.h>
#include <pmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace soundtrack {
namespace {

constexpr std::int64_t kEncodedInputFrames = std::int64_t{kMp3Frames - 1} * kMp3FrameSamples;  // the encoder adds one frame

class Stopwatch {
public:
    void report(const char* stage)
    {
        const auto now = std::chrono::steady_clock::now();
        std::fprintf(stderr, "%-10s %6.1f s\n", stage, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

void writeFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void writeRaw(const Stereo& song, const std::string& path)
{
    std::vector<float> interleaved(2 * static_cast<std::size_t>(kSongFrames));
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSongFrames); ++i) {
        interleaved[2 * i] = song.left[i];
        interleaved[2 * i + 1] = song.right[i];
    }
    writeFile(path, interleaved.data(), interleaved.size() * sizeof(float));
}

// The decoded file must be exactly what the demo's clock expects and must not clip.
void checkDecoded(const DecodedSong& decoded)
{
    if (decoded.sampleRate != kSampleRate || decoded.channels != 2 || decoded.bitrateKbps != 320 || decoded.layer != 3)
        throw std::runtime_error("the MP3 does not decode as 44100 Hz stereo Layer III at 320 kbit/s");
    if (static_cast<std::int64_t>(decoded.samples.size()) != 2 * kSongFrames)
        throw std::runtime_error("the MP3 decodes to " + std::to_string(decoded.samples.size() / 2) + " frames");
    const auto [low, high] = std::minmax_element(decoded.samples.begin(), decoded.samples.end());
    if (*low == -32768 || *high == 32767)
        throw std::runtime_error("the decoded MP3 clips");
}

int run(int argc, char** argv)
{
    const bool raw = argc == 3 && std::strcmp(argv[1], "--raw") == 0;
    if (!raw && argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.mp3\n       %s --raw OUTPUT.f32\n", argv[0], argv[0]);
        return 2;
    }
    // Reverb and filter tails decay into denormals, which are slow and inaudible.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    stk::Stk::setSampleRate(kSampleRate);

    Stopwatch stopwatch;
    Stereo song = renderMix(composeScore());
    stopwatch.report("render");
    const MasterReport mastering = master(song);
    stopwatch.report("master");
    std::fprintf(stderr, "mix gain %.1f dB; the limiter takes at most %.1f dB\n", mastering.inputGainDb, -mastering.deepestLimitDb);
    if (raw) {
        writeRaw(song, argv[2]);
        return 0;
    }

    // Shift the song earlier by the codec delay so that decoded sample n is the song's frame n.
    const int delay = measureCodecDelay();
    const std::vector<std::uint8_t> mp3 = encodeMp3(song.left.data() + delay, song.right.data() + delay, kEncodedInputFrames);
    stopwatch.report("encode");
    const DecodedSong decoded = decodeSong(mp3);
    checkDecoded(decoded);
    const Loudness loudness = measureLoudness(decoded.samples);
    if (loudness.truePeakDbtp > -1.0)
        throw std::runtime_error("the decoded MP3 peaks above -1 dBTP");
    writeFile(argv[1], mp3.data(), mp3.size());
    std::printf("codec delay %d frames; %zu bytes; integrated %.2f LUFS; true peak %.2f dBTP\n", delay, mp3.size(),
                loudness.integratedLufs, loudness.truePeakDbtp);
    return 0;
}

}  // namespace
}  // namespace soundtrack

int main(int argc, char** argv)
{
    try {
        return soundtrack::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "glowtessera-soundtrack: %s\n", error.what());
        return 1;
    }
}
