#include <gtest/gtest.h>

#include <numeric>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/mp3_decode.h"

namespace {

// A small PCM buffer whose bytes count 0, 1, 2, ... so every copy is visible.
std::vector<std::uint8_t> countingPcm(std::size_t size) {
  std::vector<std::uint8_t> pcm(size);
  std::iota(pcm.begin(), pcm.end(), std::uint8_t{0});
  return pcm;
}

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    usePlaybackData(countingPcm(4096));
    setPlaybackFormat(16, 2);
  }
  void TearDown() override { setPlaybackFormat(16, 2); }
};

TEST_F(Playback, FirstCallbackPublishesOneBuffer) {
  std::vector<std::uint8_t> stream(1024);
  OnAudioPlayback(nullptr, stream.data(), 1024);
  EXPECT_EQ(samplePos.load(), 256u);
  EXPECT_EQ(stream[0], 0);
  EXPECT_EQ(stream[1023], static_cast<std::uint8_t>(1023));
}

TEST_F(Playback, CallbackWrapsAcrossTheEnd) {
  setPlaybackPosition(900);  // byte 3600 of 4096
  std::vector<std::uint8_t> stream(1024);
  OnAudioPlayback(nullptr, stream.data(), 1024);
  for (std::size_t i = 0; i < 496; ++i) ASSERT_EQ(stream[i], static_cast<std::uint8_t>(3600 + i));
  for (std::size_t i = 496; i < 1024; ++i) ASSERT_EQ(stream[i], static_cast<std::uint8_t>(i - 496));
  EXPECT_EQ(playbackOffset(), 528);
  EXPECT_EQ(samplePos.load(), 528u / 4);
}

TEST_F(Playback, SeekAtOrPastTheEndRestarts) {
  struct Case {
    std::uint32_t samples;
    std::int64_t offset;
  };
  const Case cases[] = {{0, 0}, {1, 4}, {1023, 4092}, {1024, 0}, {5000, 0}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    setPlaybackPosition(c.samples);
    EXPECT_EQ(playbackOffset(), c.offset) << c.samples;
    EXPECT_EQ(seekTarget(c.samples) * 4, static_cast<std::uint32_t>(c.offset)) << c.samples;
  }
}

TEST_F(Playback, MonoCountsTwoBytesPerFrame) {
  setPlaybackFormat(16, 1);
  setPlaybackPosition(100);
  EXPECT_EQ(playbackOffset(), 200);
  std::vector<std::uint8_t> stream(512);
  OnAudioPlayback(nullptr, stream.data(), 512);
  EXPECT_EQ(samplePos.load(), 356u);
}

TEST(Soundtrack, GarbageDecodesToNothing) {
  const std::vector<std::uint8_t> garbage(5000, 0x5A);
  EXPECT_TRUE(decodeMp3(garbage.data(), garbage.size()).pcm.empty());
  EXPECT_TRUE(decodeMp3(nullptr, 0).pcm.empty());
}

TEST(Soundtrack, EmbeddedOneDecodesAt44100) {
  const DecodedAudio audio = decodeMp3(assets::mp3.data(), assets::mp3.size());
  EXPECT_EQ(audio.sampleRate, 44100);
  EXPECT_EQ(audio.layer, 3);
  ASSERT_GT(audio.channels, 0);
  EXPECT_GE(audio.pcm.size() / (2u * static_cast<unsigned>(audio.channels)), 10577952u + 256u);
}

TEST(SoundtrackDeathTest, NoPcmStopsStartUp) {
  const std::vector<std::uint8_t> garbage(100, 0);
  EXPECT_EXIT(initAudioData(garbage.data(), garbage.size()), ::testing::ExitedWithCode(1), "No audio");
  EXPECT_EXIT(initAudioData(nullptr, 0), ::testing::ExitedWithCode(1), "No audio");
}

}  // namespace
