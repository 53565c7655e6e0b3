// glowtessera: the audio device that plays the soundtrack and drives the clock.
#include <SDL.h>

#include "engine/audio.h"
#include "engine/soundtrack_decode.h"
#include "engine/sdl/sdl_frontend.h"

namespace {

// Opens the output device in the soundtrack's own format with OnAudioPlayback as its callback,
// then starts it or moves its position. initAudio comes first, since it sets adev, which
// startAudio and seekTo use.
SDL_AudioSpec spec{};
SDL_AudioDeviceID adev = 0;
constexpr Uint16 audioBuffer = 256;

}  // namespace

void initAudio() {
  const SoundtrackFormat format = awaitSoundtrackStart();
  spec.freq = format.sampleRate;
  spec.format = AUDIO_S16LSB;
  spec.channels = static_cast<Uint8>(format.channels);
  spec.samples = audioBuffer;
  spec.callback = OnAudioPlayback;
  spec.userdata = nullptr;
  setPlaybackFormat(SDL_AUDIO_BITSIZE(spec.format), spec.channels);
  // With no changes allowed (the last 0), SDL converts for the hardware itself, so the callback
  // keeps the format given to setPlaybackFormat.
  adev = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  if (adev == 0) failWithSdlError();
}

void startAudio() { SDL_PauseAudioDevice(adev, 0); }

void seekTo(std::uint32_t samples) {
  SDL_PauseAudioDevice(adev, 1);
  setPlaybackPosition(samples);
  SDL_PauseAudioDevice(adev, 0);
}
