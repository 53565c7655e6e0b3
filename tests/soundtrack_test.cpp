// The committed soundtrack: its format as the demo decodes it, its peaks, and that the music sits on
// the demo's beat grid; and the generator that makes it renders the same PCM every time.
#include "playback/mp3_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kBeat = 20352;
constexpr std::int64_t kBar = 4 * kBeat;
constexpr std::size_t kSongFrames = 10584576;  // 9188 MP3 frames of 1152
constexpr int kMp3Frames = 9188;
constexpr std::int64_t kOneMillisecond = 44;

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::vector<std::uint8_t>& committedMp3()
{
    static const std::vector<std::uint8_t> bytes = readFile(std::string(GLOWTESSERA_ASSETS_DIR) + "/soundtrack.mp3");
    return bytes;
}

const DecodedAudio& committedSong()
{
    static const DecodedAudio song = decodeMp3(committedMp3().data(), committedMp3().size());
    return song;
}

// Sample frame `frame` of the decoded song as a mono value.
double mono(const DecodedAudio& song, std::int64_t frame)
{
    const auto sample = [&](std::int64_t index) {
        const std::size_t byte = static_cast<std::size_t>(index) * 2;
        return static_cast<std::int16_t>(song.pcm[byte] | song.pcm[byte + 1] << 8);
    };
    return 0.5 * (sample(2 * frame) + sample(2 * frame + 1));
}

TEST(CommittedSoundtrack, DecodesToTheFormatTheClockCountsOn)
{
    const DecodedAudio& song = committedSong();
    EXPECT_EQ(song.sampleRate, 44100);
    EXPECT_EQ(song.channels, 2);
    EXPECT_EQ(song.bitrateKbps, 320);
    EXPECT_EQ(song.layer, 3);
    EXPECT_EQ(song.pcm.size(), kSongFrames * 4);
}

// The silent player never decodes: the frame headers must give the same
// length and format as the decode.
TEST(CommittedSoundtrack, HeadersAloneGiveTheDecodedLengthAndFormat)
{
    const Mp3Extent extent = measureMp3(committedMp3().data(), committedMp3().size());
    EXPECT_EQ(extent.sampleFrames, kSongFrames);
    EXPECT_EQ(extent.format.sampleRate, 44100);
    EXPECT_EQ(extent.format.channels, 2);
    EXPECT_EQ(extent.format.bitrateKbps, 320);
    EXPECT_EQ(extent.format.layer, 3);
    EXPECT_EQ(measureMp3(nullptr, 0).sampleFrames, 0u);
}

// Walks the file frame by frame: every byte must belong to a 320 kbit/s 44.1 kHz MPEG-1 Layer III
// frame without CRC. An ID3 tag, a trailing tag or an extra Xing/Info frame would break the count.
TEST(CommittedSoundtrack, IsOnlyConstantBitRateFramesWithoutTags)
{
    const std::vector<std::uint8_t>& mp3 = committedMp3();
    ASSERT_FALSE(mp3.empty());
    std::size_t offset = 0;
    int frames = 0;
    while (offset + 4 <= mp3.size()) {
        const std::uint8_t* header = &mp3[offset];
        ASSERT_EQ(header[0], 0xFF) << "frame " << frames;
        ASSERT_EQ(header[1], 0xFB) << "frame " << frames << ": not MPEG-1 Layer III without CRC";
        ASSERT_EQ(header[2] & 0xFC, 0xE0) << "frame " << frames << ": not 320 kbit/s at 44100 Hz";
        const bool padded = header[2] & 0x02;
        offset += 144 * 320000 / 44100 + (padded ? 1 : 0);
        ++frames;
    }
    EXPECT_EQ(offset, mp3.size());
    EXPECT_EQ(frames, kMp3Frames);

    const std::string firstFrame(mp3.begin(), mp3.begin() + std::min<std::size_t>(mp3.size(), 1045));
    for (const char* tag : {"Xing", "Info", "LAME"})
        EXPECT_EQ(firstFrame.find(tag), std::string::npos) << tag;
}

// True peak at most -1 dBTP means no sample above -1 dBFS, and nothing clips.
TEST(CommittedSoundtrack, PeaksStayBelowMinusOneDbfs)
{
    const DecodedAudio& song = committedSong();
    int loudest = 0;
    for (std::size_t byte = 0; byte + 1 < song.pcm.size(); byte += 2)
        loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(song.pcm[byte] | song.pcm[byte + 1] << 8))));
    EXPECT_LE(loudest, static_cast<int>(32768 * std::pow(10.0, -1.0 / 20.0)));
}

TEST(CommittedSoundtrack, FinalChordHasDiedAwayAtTheEnd)
{
    const DecodedAudio& song = committedSong();
    double loudest = 0.0;
    for (std::int64_t frame = kSongFrames - 2048; frame < static_cast<std::int64_t>(kSongFrames); ++frame)
        loudest = std::max(loudest, std::fabs(mono(song, frame)));
    EXPECT_LE(loudest, 2.0);
}

// ---------------------------------------------------------------- beat alignment

// Coefficients of the order-n linear predictor of `x` (autocorrelation method, Levinson-Durbin),
// with a[0] = 1 so that sum a[j] x[t - j] is the prediction error.
std::vector<double> predictor(const std::vector<double>& x, int order)
{
    std::vector<double> r(static_cast<std::size_t>(order) + 1);
    for (int lag = 0; lag <= order; ++lag)
        for (std::size_t i = static_cast<std::size_t>(lag); i < x.size(); ++i)
            r[static_cast<std::size_t>(lag)] += x[i] * x[i - static_cast<std::size_t>(lag)];
    r[0] *= 1.0001;  // a trace of white noise keeps the recursion stable on tonal signals
    std::vector<double> a(r.size());
    a[0] = 1.0;
    double error = r[0];
    for (std::size_t i = 1; i < r.size(); ++i) {
        double sum = r[i];
        for (std::size_t j = 1; j < i; ++j)
            sum += a[j] * r[i - j];
        const double reflection = -sum / error;
        const std::vector<double> previous = a;
        for (std::size_t j = 1; j < i; ++j)
            a[j] = previous[j] + reflection * previous[i - j];
        a[i] = reflection;
        error *= 1.0 - reflection * reflection;
    }
    return a;
}

// Where a new sound starts near `expected`: the pad, the bass and the tail of the last kick are
// predictable from the 1024 frames before the search window; a kick is not, so the prediction
// error jumps where it strikes. Returns the first frame whose recent error energy reaches half
// of the window's highest.
std::int64_t onsetNear(const DecodedAudio& song, std::int64_t expected)
{
    constexpr std::int64_t kReach = 441;  // search 10 ms either side
    constexpr int kOrder = 16;
    constexpr int kEnergySpan = 16;
    const std::int64_t first = expected - kReach;
    std::vector<double> history;
    for (std::int64_t t = first - 1024; t < first; ++t)
        history.push_back(mono(song, t));
    const std::vector<double> a = predictor(history, kOrder);

    std::vector<double> energy;
    std::vector<double> recent;
    double sum = 0.0;
    for (std::int64_t t = first; t < expected + kReach; ++t) {
        double error = 0.0;
        for (int j = 0; j <= kOrder; ++j)
            error += a[static_cast<std::size_t>(j)] * mono(song, t - j);
        recent.push_back(error * error);
        sum += recent.back();
        if (recent.size() > kEnergySpan)
            sum -= recent[recent.size() - 1 - kEnergySpan];
        energy.push_back(sum);
    }
    const double threshold = 0.5 * *std::max_element(energy.begin(), energy.end());
    const auto onset = std::find_if(energy.begin(), energy.end(), [&](double e) { return e >= threshold; });
    return first + (onset - energy.begin());
}

TEST(CommittedSoundtrack, KicksInBarsEightToFifteenLandOnTheBeats)
{
    const DecodedAudio& song = committedSong();
    ASSERT_EQ(song.pcm.size(), kSongFrames * 4);
    for (std::int64_t beat = 8 * 4; beat < 16 * 4; ++beat) {
        const std::int64_t expected = beat * kBeat;
        EXPECT_NEAR(onsetNear(song, expected), expected, kOneMillisecond)
            << "bar " << beat / 4 << " beat " << beat % 4;
    }
}

double rms(const DecodedAudio& song, std::int64_t first, std::int64_t last)
{
    double sum = 0.0;
    for (std::int64_t frame = first; frame < last; ++frame)
        sum += mono(song, frame) * mono(song, frame);
    return std::sqrt(sum / static_cast<double>(last - first));
}

// The intro is soft, without kick, while the picture fades in; the kick arrives at bar 8.
TEST(CommittedSoundtrack, IntroIsSoftUntilTheKickEntersAtBarEight)
{
    const DecodedAudio& song = committedSong();
    EXPECT_LT(rms(song, 0, 8 * kBar), 0.5 * rms(song, 8 * kBar, 16 * kBar));
}

// ---------------------------------------------------------------- the generator

[[maybe_unused]] std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

TEST(SoundtrackGenerator, RendersTheSameRawPcmEveryTime)
{
#ifndef GLOWTESSERA_SOUNDTRACK_TOOL
    GTEST_SKIP() << "the soundtrack generator is built only with GLOWTESSERA_GENERATORS";
#else
    std::vector<std::uint64_t> hashes;
    for (const char* name : {"soundtrack_a.f32", "soundtrack_b.f32"}) {
        const std::string path = testing::TempDir() + name;
        const std::string command = std::string("\"") + GLOWTESSERA_SOUNDTRACK_TOOL + "\" --raw \"" + path + "\" 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<std::uint8_t> pcm = readFile(path);
        std::remove(path.c_str());
        ASSERT_EQ(pcm.size(), kSongFrames * 2 * sizeof(float));
        hashes.push_back(fnv1a(pcm));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
#endif
}

}  // namespace
