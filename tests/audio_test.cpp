/*
 * Drives the audio callback directly, without a sound device, and checks which bytes it copies and
 * how it counts sample frames, then tests MP3 decoding. Playback state is global: a test loads or
 * appends PCM, sets a position, calls OnAudioPlayback and reads the result back through
 * playbackOffset and lastHandOver. The streaming tests feed that state in pieces, so the callback
 * or a seek can run ahead of the decoder. The last tests decode the embedded soundtrack, in one go
 * and on its own thread, and check that start-up exits when there is no PCM.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <thread>

#include "catalogue/assets.h"
#include "playback/audio.h"
#include "playback/mp3_decode.h"
#include "desktop/soundtrack_decode.h"

namespace {

// A small PCM buffer whose bytes count 0, 1, 2, ... so every copy is visible.
std::vector<std::uint8_t> countingPcm(std::size_t size) {
  std::vector<std::uint8_t> pcm(size);
  // Values go from 255 back to 0, so expectations cast the index to a byte: byte 1023 holds 255.
  std::iota(pcm.begin(), pcm.end(), std::uint8_t{0});
  return pcm;
}

// 4096 bytes of 16-bit stereo are 1024 frames of 4 bytes; the numbers in the tests below follow
// from this.
class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    usePlaybackData(countingPcm(4096));
    setPlaybackFormat(16, 2);
  }
  // The format outlives the test, so a test that switches to mono must not leave it behind.
  void TearDown() override { setPlaybackFormat(16, 2); }
};

// Sample frames handed over so far, counted on across the end.
std::uint64_t handed() { return lastHandOver().frames; }

TEST_F(Playback, FirstCallbackHandsOverOneBuffer) {
  std::vector<std::uint8_t> stream(1024);
  const auto before = std::chrono::steady_clock::now();
  OnAudioPlayback(nullptr, stream.data(), 1024);
  EXPECT_EQ(handed(), 256u);
  EXPECT_GE(lastHandOver().at, before);
  EXPECT_LE(lastHandOver().at, std::chrono::steady_clock::now());
  EXPECT_EQ(stream[0], 0);
  EXPECT_EQ(stream[1023], static_cast<std::uint8_t>(1023));
}

TEST_F(Playback, CallbackWrapsAcrossTheEnd) {
  // 496 bytes are left before the end, so the other 528 of the 1024 come from the start.
  setPlaybackPosition(900);  // byte 3600 of 4096
  std::vector<std::uint8_t> stream(1024);
  OnAudioPlayback(nullptr, stream.data(), 1024);
  for (std::size_t i = 0; i < 496; ++i) ASSERT_EQ(stream[i], static_cast<std::uint8_t>(3600 + i));
  for (std::size_t i = 496; i < 1024; ++i) ASSERT_EQ(stream[i], static_cast<std::uint8_t>(i - 496));
  EXPECT_EQ(playbackOffset(), 528);
  EXPECT_EQ(handed(), 1024u + 528u / 4);  // once round, and where it stands
}

TEST_F(Playback, SeekAtOrPastTheEndRestarts) {
  struct Case {
    std::uint32_t samples;
    std::int64_t offset;
  };
  // Frame 1023 is the last one; from 1024 on a seek goes to 0. The largest value would overflow 32
  // bits if multiplied by 4 before the range check.
  const Case cases[] = {{0, 0}, {1, 4}, {1023, 4092}, {1024, 0}, {5000, 0}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    setPlaybackPosition(c.samples);
    EXPECT_EQ(playbackOffset(), c.offset) << c.samples;
    EXPECT_EQ(seekTarget(c.samples) * 4, static_cast<std::uint32_t>(c.offset)) << c.samples;
    EXPECT_EQ(handed(), static_cast<std::uint64_t>(c.offset / 4)) << c.samples;  // a seek to the start is no wrap
  }
}

TEST_F(Playback, PositionsCountedOnAcrossTheEndAreSplitIntoWrapsAndPlace) {
  struct Case {
    std::uint64_t frames;
    std::uint32_t position;
    std::uint32_t wraps;
  };
  // 5000 is 4 * 1024 + 904. Unlike a seek to 5000, which restarts, a running frame count keeps its
  // wraps.
  const Case cases[] = {{0, 0, 0}, {1023, 1023, 0}, {1024, 0, 1}, {5000, 904, 4}};
  for (const Case& c : cases) {
    publishPosition(c.frames);
    EXPECT_EQ(samplePos.load(), c.position) << c.frames;
    EXPECT_EQ(playbackWraps.load(), c.wraps) << c.frames;
    setPlaybackFrames(c.frames);
    EXPECT_EQ(playbackOffset(), std::int64_t{c.position} * 4) << c.frames;
    EXPECT_EQ(handed(), c.frames) << c.frames;
  }
}

TEST_F(Playback, MonoCountsTwoBytesPerFrame) {
  setPlaybackFormat(16, 1);
  setPlaybackPosition(100);
  EXPECT_EQ(playbackOffset(), 200);
  std::vector<std::uint8_t> stream(512);
  OnAudioPlayback(nullptr, stream.data(), 512);
  // 100 frames from the seek plus 512 / 2 from the callback.
  EXPECT_EQ(handed(), 356u);
}

// A decoder that hands over the counting PCM piece by piece, as the test says.
class SlowDecoder : public Playback {
 protected:
  // Marks the end before the base class cleans up, so that no later test finds the PCM still open.
  void TearDown() override {
    finishPlaybackData();
    Playback::TearDown();
  }
  void startDecoding() {
    restartPlaybackData();
    reservePlaybackData(pcm_.size());
  }
  // Takes the total to reach, not the amount to add; it must not be below what is already decoded,
  // or the unsigned difference wraps round.
  void decodeUpTo(std::size_t bytes) {
    appendPlaybackData(pcm_.data() + decodedPlaybackBytes(), bytes - decodedPlaybackBytes());
  }
  std::vector<std::uint8_t> pcm_ = countingPcm(4096);
};

TEST_F(SlowDecoder, CallbackPlaysSilenceAndHoldsTheClockPastTheDecodedEnd) {
  startDecoding();
  decodeUpTo(1000);
  // The 0xEE fill shows that silence is really written, not just left over in the buffer.
  std::vector<std::uint8_t> stream(1024, 0xEE);
  OnAudioPlayback(nullptr, stream.data(), 1024);
  EXPECT_EQ(stream[999], static_cast<std::uint8_t>(999));
  for (std::size_t i = 1000; i < 1024; ++i) ASSERT_EQ(stream[i], 0) << i;
  // 1000 bytes are 250 frames; the 24 silent bytes don't count.
  EXPECT_EQ(handed(), 250u);

  std::fill(stream.begin(), stream.end(), 0xEE);
  OnAudioPlayback(nullptr, stream.data(), 1024);
  EXPECT_EQ(std::count(stream.begin(), stream.end(), 0), 1024);
  EXPECT_EQ(handed(), 250u);

  decodeUpTo(4096);  // all there, but not yet known to be the end: no wrap
  setPlaybackPosition(900);
  OnAudioPlayback(nullptr, stream.data(), 1024);
  EXPECT_EQ(stream[495], static_cast<std::uint8_t>(4095));
  EXPECT_EQ(stream[496], 0);
  // The PCM also begins with a 0, so stream[496] alone can't tell silence from a wrap. The count
  // can: 900 + 124 is 1024, where a wrap would give 1156.
  EXPECT_EQ(handed(), 1024u);

  finishPlaybackData();  // now the end is known: playback goes on from the start
  OnAudioPlayback(nullptr, stream.data(), 1024);
  EXPECT_EQ(stream[0], 0);
  EXPECT_EQ(stream[1023], static_cast<std::uint8_t>(1023));
  EXPECT_EQ(handed(), 1024u + 256u);
  publishPosition(handed());
  EXPECT_EQ(samplePos.load(), 256u);
  EXPECT_EQ(playbackWraps.load(), 1u);
}

TEST_F(SlowDecoder, SeekIntoUndecodedPcmWaitsAndLandsExactly) {
  struct Case {
    std::uint32_t samples;
    bool finish;  // the decoder marks the end once all is there
    std::int64_t offset;
  };
  // Frame 1024 lies just past the last byte, so only a marked end can tell whether to restart
  // there.
  const Case cases[] = {{900, false, 3600}, {1023, false, 4092}, {1024, true, 0}, {0xFFFFFFFF, true, 0}};
  for (const Case& c : cases) {
    startDecoding();
    decodeUpTo(64);
    std::thread decoder([this, c] {
      for (std::size_t bytes = 128; bytes <= pcm_.size(); bytes += 64) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        decodeUpTo(bytes);
      }
      if (c.finish) finishPlaybackData();
    });
    setPlaybackPosition(c.samples);
    // Read before the join; afterwards the decoder would have delivered everything and the number
    // would say nothing about when the seek returned.
    const std::size_t decodedAtReturn = decodedPlaybackBytes();
    decoder.join();
    EXPECT_EQ(playbackOffset(), c.offset) << c.samples;
    EXPECT_GT(decodedAtReturn, static_cast<std::size_t>(c.offset)) << c.samples;
    if (c.offset == 0) {
      EXPECT_EQ(decodedAtReturn, pcm_.size()) << c.samples;  // restarting needs the end known
    }
    // Closes the cases whose thread left the end open, after the join so that no append is still
    // running.
    finishPlaybackData();
  }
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
  // Stops here on zero channels, as the next line divides by the count.
  ASSERT_GT(audio.channels, 0);
  // Two bytes per sample and channel: the sound must reach 256 frames past the start of the
  // timeline's last key.
  EXPECT_GE(audio.pcm.size() / (2u * static_cast<unsigned>(audio.channels)), 10577952u + 256u);
}

TEST(Soundtrack, DecodedOnItsOwnThreadAsInOneGo) {
  startSoundtrackDecode();
  const SoundtrackFormat format = awaitSoundtrackStart();
  EXPECT_EQ(format.sampleRate, 44100);
  EXPECT_EQ(format.channels, 2);
  const std::size_t length = awaitSoundtrackEnd();
  // Decoded again after the first decode gave the MP3's pages back: they read the same.
  const DecodedAudio audio = decodeMp3(assets::mp3.data(), assets::mp3.size());
  // Stops on a length mismatch, so the comparison can't read past the shorter buffer.
  ASSERT_EQ(length, audio.pcm.size());
  EXPECT_EQ(std::memcmp(playbackBytes(), audio.pcm.data(), length), 0);
}

TEST(SoundtrackDeathTest, NoPcmStopsStartUp) {
  const std::vector<std::uint8_t> garbage(100, 0);
  const auto start = [](const std::uint8_t* data, std::size_t size) {
    startSoundtrackDecode(data, size);
    awaitSoundtrackStart();
    // Reached only if start-up wrongly goes on; the extra line would then break the anchored
    // pattern, which allows a single "No audio" line.
    std::fprintf(stderr, "Playing demo...\n");
  };
  // The exit happens in a child process, so the test program itself carries on.
  EXPECT_EXIT(start(garbage.data(), garbage.size()), ::testing::ExitedWithCode(1), "^No audio[^\n]*\n$");
  EXPECT_EXIT(start(nullptr, 0), ::testing::ExitedWithCode(1), "^No audio[^\n]*\n$");
}

}  // namespace
