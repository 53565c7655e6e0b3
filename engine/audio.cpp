// glowtessera: the decoded soundtrack as the playback clock.
#include "engine/audio.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "engine/assets.h"
#include "engine/mp3_decode.h"

// Keeps the PCM and the place playback has reached in it. initAudioData decodes and hands the
// bytes to usePlaybackData; OnAudioPlayback then copies from offset, moves it on and derives
// samplePos from it. offset counts bytes while samplePos and seeks count sample frames, and
// bytesPerFrame converts between them, so setPlaybackFormat has to match the PCM before playback
// or a seek.
std::atomic<std::uint32_t> samplePos{0};

namespace {

std::vector<std::uint8_t> audioData;
std::int64_t offset = 0;
std::int64_t bytesPerFrame = 4;

}  // namespace

SoundtrackFormat initAudioData() { return initAudioData(assets::mp3.data(), assets::mp3.size()); }

SoundtrackFormat initAudioData(const std::uint8_t* data, std::size_t size) {
  DecodedAudio decoded = decodeMp3(data, size);
  std::printf("Decoder: bitrate %d, samplerate %d\n", decoded.bitrateKbps, decoded.sampleRate);
  std::fflush(stdout);
  if (decoded.pcm.empty() || decoded.channels <= 0) {
    std::fprintf(stderr, "No audio: the soundtrack decodes to no PCM\n");
    std::exit(1);
  }
  usePlaybackData(std::move(decoded.pcm));
  return {decoded.sampleRate, decoded.channels};
}

void usePlaybackData(std::vector<std::uint8_t> pcm) {
  audioData = std::move(pcm);
  offset = 0;
}

void setPlaybackFormat(int bitsPerSample, int channels) { bytesPerFrame = bitsPerSample / 8 * channels; }

void OnAudioPlayback(void*, std::uint8_t* stream, int length) {
  const std::int64_t size = static_cast<std::int64_t>(audioData.size());
  std::int64_t done = 0;
  while (done < length) {  // at most two pieces: up to the end, then from the start
    // With 1000 bytes of data, offset 900 and length 256, the first piece is 100 bytes, offset
    // wraps to 0 and the second piece is 156 bytes.
    const std::int64_t piece = std::min<std::int64_t>(length - done, size - offset);
    std::memcpy(stream + done, audioData.data() + offset, static_cast<std::size_t>(piece));
    done += piece;
    offset = (offset + piece) % size;
  }
  samplePos.store(static_cast<std::uint32_t>(offset / bytesPerFrame), std::memory_order_relaxed);
}

std::uint32_t seekTarget(std::uint32_t samples) {
  // Widened before multiplying, so a large sample count can't wrap round at 32 bits. With 1000
  // bytes at 4 per frame, 249 is kept and 250 becomes 0.
  const std::int64_t bytes = static_cast<std::int64_t>(samples) * bytesPerFrame;
  return bytes >= static_cast<std::int64_t>(audioData.size()) ? 0 : samples;
}

void setPlaybackPosition(std::uint32_t samples) {
  offset = static_cast<std::int64_t>(seekTarget(samples)) * bytesPerFrame;
}

std::int64_t playbackOffset() { return offset; }

const std::vector<std::uint8_t>& playbackData() { return audioData; }
