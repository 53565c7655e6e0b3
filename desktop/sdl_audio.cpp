// glowtessera: the audio device that plays the soundtrack and drives the clock.
#include <SDL.h>

#include <cstring>
#include <iostream>

#include "playback/audio.h"
#include "playback/audio_clock.h"
#include "desktop/audio_os.h"
#include "desktop/soundtrack_decode.h"
#include "desktop/sdl_frontend.h"
#include "desktop/sound_server.h"

namespace {

SDL_AudioSpec spec{};
SDL_AudioDeviceID adev = 0;
constexpr Uint16 audioBuffer = 256;
// What the sound server may hold of ours beyond the 256 frames being made
// (PulseAudio's target latency). PulseAudio gives about half of it, less 40 ms,
// to its sink, which takes that much at a time; a server thread kept from its
// CPU for less than that block (a loaded machine: 150 ms now and then) plays
// on without a gap. The picture follows what is heard, about that much behind
// what was handed over (followAudioClock takes the server's own figure).
constexpr int serverLatencyMs = 400;

// How far what is heard lags what the callback hands over, until the server
// says: the latency it was asked for, and the buffer being made. Only
// PulseAudio is asked; other drivers play what they are given at once, as far
// as the clock goes.
std::uint64_t heardLatencyFrames() {
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::strcmp(driver, "pulseaudio") != 0) return 0;
  const int milliseconds = soundServerLatency();
  if (milliseconds <= 0) return 0;
  return static_cast<std::uint64_t>(milliseconds) * static_cast<std::uint64_t>(spec.freq) / 1000 + spec.samples;
}

// The device's thread asks once to run before ordinary programs, so that a
// busy machine does not keep it from handing over the next block.
void playOnDeviceThread(void* userdata, Uint8* stream, int length) {
  static thread_local bool raised = false;
  if (!raised) raiseThisThreadPriority();
  raised = true;
  OnAudioPlayback(userdata, stream, length);
}

// The default output device, in the soundtrack's own format.
class SdlAudioDevice : public AudioDevice {
 public:
  bool open() override {
    adev = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    return adev != 0;
  }
  void close() override {
    SDL_CloseAudioDevice(adev);
    adev = 0;
  }
  void pause(bool paused) override { SDL_PauseAudioDevice(adev, paused ? 1 : 0); }
};

SdlAudioDevice device;
AudioClock audioClock(device, std::cerr);
bool silentPlayer = false;

}  // namespace

void initAudio(bool silent) {
  silentPlayer = silent;
  const SoundtrackFormat format = awaitSoundtrackStart();
  spec.freq = format.sampleRate;
  spec.format = AUDIO_S16LSB;
  spec.channels = static_cast<Uint8>(format.channels);
  spec.samples = audioBuffer;
  spec.callback = playOnDeviceThread;
  spec.userdata = nullptr;
  setPlaybackFormat(SDL_AUDIO_BITSIZE(spec.format), spec.channels);
  if (silent) return;
  setSoundServerLatency(serverLatencyMs);
  if (!device.open()) failWithSdlError();
  const std::uint64_t latency = heardLatencyFrames();
  audioClock.setLatency(latency);
  if (latency != 0) watchHeardLatency();  // PulseAudio: its own figure follows
}

void startAudio() {
  if (silentPlayer)
    audioClock.startSilent(AudioClock::Clock::now());
  else
    audioClock.start();
}

std::uint32_t seekTo(std::uint32_t samples) {
  audioClock.seek(samples, AudioClock::Clock::now());
  return seekTarget(samples);
}

void audioDeviceRemoved(std::uint32_t deviceId) {
  if (adev != 0 && deviceId == adev) audioClock.deviceLost(AudioClock::Clock::now());
}

// The server's own figure for our stream, once it has one, rather than what
// was asked of it.
void followAudioClock() {
  if (const std::uint64_t measured = heardLatencyMeasured()) audioClock.setLatency(measured);
  audioClock.update(AudioClock::Clock::now());
}
