// glowtessera: the audio device that plays the soundtrack and drives the clock.
#include <SDL.h>

#include <iostream>
#include <memory>
#include <string>
#include <utility>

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
// What the sound server may hold of ours (the stream's target latency).
// PulseAudio gives about half of it, less 40 ms, to its sink, which takes that
// much at a time; a server thread kept from its CPU for less than that block
// (a loaded machine: 150 ms now and then) plays on without a gap. The picture
// follows what is heard, about that much behind what was handed over
// (followAudioClock takes the stream's own figure).
constexpr int serverLatencyMs = 400;

// How far what is heard lags what is handed over, until the server says: the
// latency it was asked for. Only the sound server's own stream is asked; SDL's
// drivers play what they are given at once, as far as the clock goes.
std::uint64_t heardLatencyFrames() {
  const int milliseconds = soundServerLatency();
  if (milliseconds <= 0) return 0;
  return static_cast<std::uint64_t>(milliseconds) * static_cast<std::uint64_t>(spec.freq) / 1000;
}

// The device's thread asks once to run before ordinary programs, so that a
// busy machine does not keep it from handing over the next block.
void playOnDeviceThread(void* userdata, Uint8* stream, int length) {
  static thread_local bool raised = false;
  if (!raised) raiseThisThreadPriority();
  raised = true;
  OnAudioPlayback(userdata, stream, length);
}

// SDL's audio starts here when it could not start with the rest of SDL (no
// driver that works, yet); never on a sound server without a sink, which
// would crash it.
bool sdlAudioStarted() {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
  return !soundServerHasNoSink() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// The default output device, in the soundtrack's own format.
class SdlAudioDevice : public AudioDevice {
 public:
  bool open() override {
    if (!sdlAudioStarted()) return false;
    quietAudioDriverErrors();  // a device that does not open is told in one line, with SDL's reason
    adev = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    return adev != 0;
  }
  void close() override {
    SDL_CloseAudioDevice(adev);
    adev = 0;
  }
  void pause(bool paused) override { SDL_PauseAudioDevice(adev, paused ? 1 : 0); }
};

SdlAudioDevice sdlDevice;
// A PulseAudio-protocol server's stream, or SDL's device for every other driver.
AudioDevice* device = &sdlDevice;
bool serverStream = false;
std::unique_ptr<AudioClock> audioClock;
bool silentPlayer = false;
bool withoutDevice = false;  // none opened at start
std::string noDeviceReason;

// Why the device did not open, for the one line that says so.
std::string openFailure() {
  if (!serverStream) return SDL_GetError();
  return soundServerHasNoSink() ? "the sound server has no sink" : "the sound server refused the stream";
}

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
  if (AudioDevice* server = silent ? nullptr : soundServerDevice(spec.freq, spec.channels)) device = server;
  serverStream = device != &sdlDevice;
  audioClock = std::make_unique<AudioClock>(*device, std::cerr);
  if (silent) return;
  setSoundServerLatency(serverLatencyMs);
  if (serverStream) audioClock->setLatency(heardLatencyFrames());  // its own figure follows
  withoutDevice = !device->open();  // then played without sound from the start, and tried again
  if (!withoutDevice) return;
  noDeviceReason = openFailure();
  // The silent clock moves playback through the whole soundtrack's length,
  // which is known once it is decoded: the frame loop would stall on it.
  awaitSoundtrackEnd();
}

void startAudio() {
  if (silentPlayer)
    audioClock->startSilent(AudioClock::Clock::now());
  else if (withoutDevice)
    audioClock->startWithoutDevice(AudioClock::Clock::now(), noDeviceReason);
  else
    audioClock->start();
}

void keepHeardOn(AudioClock::HeardTarget target) { audioClock->setHeardTarget(std::move(target)); }

std::uint32_t seekTo(std::uint32_t samples) {
  audioClock->seek(samples, AudioClock::Clock::now());
  return seekTarget(samples);
}

void audioDeviceRemoved(std::uint32_t deviceId) {
  if (adev != 0 && deviceId == adev) audioClock->deviceLost(AudioClock::Clock::now());
}

// The server's own figure for our stream, once it has one, rather than what
// was asked of it; a failed stream is a lost device.
void followAudioClock() {
  if (!serverStream) {
    audioClock->update(AudioClock::Clock::now());
    return;
  }
  if (soundServerDeviceLost()) audioClock->deviceLost(AudioClock::Clock::now());
  if (const std::uint64_t measured = heardLatencyMeasured()) audioClock->setLatency(measured);
  audioClock->update(AudioClock::Clock::now());
}
