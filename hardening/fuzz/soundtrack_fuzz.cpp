// Fuzzes the soundtrack's decoding step: any bytes give PCM that plays, or no
// PCM at all, which start-up turns into the "No audio" error. The decode on
// the playback thread gives the same bytes, up to what the headers reserved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "playback/audio.h"
#include "playback/mp3_decode.h"
#include "desktop/soundtrack_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // awaitSoundtrackStart prints the decoder line on every run.
  return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DecodedAudio decoded = decodeMp3(data, size);
  // No PCM is the "No audio" case: awaitSoundtrackStart would stop start-up there.
  if (decoded.pcm.empty() || decoded.channels <= 0) return 0;
  if (decoded.channels > 2 || decoded.sampleRate <= 0 || decoded.pcm.size() % 2 != 0) std::abort();

  startSoundtrackDecode(data, size);
  const std::size_t length = awaitSoundtrackEnd();
  // Playback holds what the frame headers reserve. Broken headers may reserve
  // nothing at all: then start-up stops with "No audio", as for no PCM.
  if (length == 0) return 0;
  const SoundtrackFormat format = awaitSoundtrackStart();
  if (length > decoded.pcm.size() || std::memcmp(playbackBytes(), decoded.pcm.data(), length) != 0) std::abort();

  // Two device buffers from the middle of the data, wrapping if it is short.
  setPlaybackFormat(16, format.channels);
  const std::uint32_t frames = static_cast<std::uint32_t>(length / (2u * format.channels));
  setPlaybackPosition(frames / 2);
  std::vector<std::uint8_t> stream(256u * 2u * format.channels);
  for (int block = 0; block < 2; ++block) {
    OnAudioPlayback(nullptr, stream.data(), static_cast<int>(stream.size()));
    if (playbackOffset() < 0 || playbackOffset() >= static_cast<std::int64_t>(length)) std::abort();
  }
  return 0;
}
