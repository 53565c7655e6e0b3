// glowtessera: a PulseAudio-protocol server (PulseAudio, or PipeWire's
// pipewire-pulse) asked for its default sink before SDL starts, and the
// soundtrack's stream on it, whose own timing says when the music is heard.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "desktop/audio_os.h"
#include "desktop/sound_server.h"
#include "playback/audio.h"
#include "playback/heard_position.h"

namespace {

enum class Answer { waiting, sink, noSink };

// SDL plays through PulseAudio unless told to use another driver.
bool sdlWouldUsePulse() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0' || std::strstr(driver, "pulse") == driver;
}

void onServerInfo(pa_context*, const pa_server_info* info, void* answer) {
  const bool hasSink = info != nullptr && info->default_sink_name != nullptr;
  *static_cast<Answer*>(answer) = hasSink ? Answer::sink : Answer::noSink;
}

// Runs the loop until the context is ready (true) or has failed (false).
bool connect(pa_mainloop* loop, pa_context* context) {
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) return false;
  }
}

// Runs the loop until a question is answered or the connection fails.
template <typename Answered>
void awaitAnswer(pa_mainloop* loop, pa_context* context, Answered answered) {
  while (!answered() && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
         pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
  }
}

Answer askDefaultSink(pa_mainloop* loop, pa_context* context) {
  Answer answer = Answer::waiting;
  pa_operation* question = pa_context_get_server_info(context, onServerInfo, &answer);
  if (question == nullptr) return Answer::sink;  // no verdict: leave it to SDL
  awaitAnswer(loop, context, [&] { return answer != Answer::waiting; });
  pa_operation_unref(question);
  return answer;
}

// The soundtrack's stream on a threaded main loop of its own. The loop's
// thread runs every callback with the loop's lock held; the front end's calls
// take that lock, so the two share the stream, `paused` and the playback
// state only under it, and the rest through atomics.
pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
pa_sample_spec format{};
bool paused = true;
std::atomic<bool> lost{false};
std::atomic<std::uint64_t> measuredLatency{0};

// The server's timing for our stream, asked for every 200 ms: libpulse's own
// updates come up to 1.5 s apart, and between them its interpolation drifts
// on pipewire-pulse (by up to 100 ms, the figure creeping up between them).
void askForTiming() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point lastAsked{};
  const Clock::time_point now = Clock::now();
  if (now - lastAsked < std::chrono::milliseconds(200)) return;
  lastAsked = now;
  if (pa_operation* asking = pa_stream_update_timing_info(stream, nullptr, nullptr)) pa_operation_unref(asking);
}

// Hands the server `bytes` of music and notes how late the last of it will be
// heard: the stream's own timing (what it holds, and its sink's latency, as
// PulseAudio and PipeWire's pulse server both report it for a stream),
// interpolated to now.
void fill(std::size_t bytes) {
  static thread_local bool raised = false;
  if (!raised) raiseThisThreadPriority();
  raised = true;
  const std::size_t frameBytes = pa_frame_size(&format);
  while (bytes >= frameBytes) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream, &data, &size) < 0 || size < frameBytes) return;
    size -= size % frameBytes;
    OnAudioPlayback(nullptr, static_cast<std::uint8_t*>(data), static_cast<int>(size));
    if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
  }
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) == 0 && negative == 0)
    measuredLatency.store(framesIn(std::chrono::microseconds(latency)), std::memory_order_relaxed);
  askForTiming();
}

void onWritable(pa_stream*, std::size_t bytes, void*) {
  if (!paused) fill(bytes);
}

// A failed stream or connection is a lost device; every change wakes open().
void onStreamState(pa_stream* changed, void*) {
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(changed))) lost.store(true, std::memory_order_relaxed);
  pa_threaded_mainloop_signal(loop, 0);
}

void onContextState(pa_context* changed, void*) {
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(changed))) lost.store(true, std::memory_order_relaxed);
  pa_threaded_mainloop_signal(loop, 0);
}

// Waits, with the lock held, until the context is ready (true) or has failed.
bool awaitContext() {
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state)) return false;
    pa_threaded_mainloop_wait(loop);
  }
}

// Connects the stream to the default sink, corked, asking the server to hold
// the latency in force (PULSE_LATENCY_MSEC, ours or the user's) in all, its
// sink's part included; waits, with the lock held, until it plays or fails.
bool connectStream() {
  stream = pa_stream_new(context, "glowtessera", &format, nullptr);
  if (stream == nullptr) return false;
  pa_stream_set_state_callback(stream, onStreamState, nullptr);
  pa_stream_set_write_callback(stream, onWritable, nullptr);
  pa_buffer_attr attributes;
  attributes.maxlength = attributes.prebuf = attributes.minreq = attributes.fragsize = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(
      pa_usec_to_bytes(static_cast<pa_usec_t>(soundServerLatency()) * PA_USEC_PER_MSEC, &format));
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                    PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) return false;
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(state)) return false;
    pa_threaded_mainloop_wait(loop);
  }
}

// The default sink of a PulseAudio-protocol server, through a stream of our
// own: its timing says when what is handed over is heard.
class ServerDevice : public AudioDevice {
 public:
  bool open() override {
    loop = pa_threaded_mainloop_new();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "glowtessera");
    pa_context_set_state_callback(context, onContextState, nullptr);
    paused = true;
    measuredLatency.store(0, std::memory_order_relaxed);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop) < 0) {
      close();
      return false;
    }
    pa_threaded_mainloop_lock(loop);
    const bool playing = awaitContext() && connectStream();
    pa_threaded_mainloop_unlock(loop);
    if (!playing) {
      close();
      return false;
    }
    lost.store(false, std::memory_order_relaxed);
    return true;
  }

  // The loop's thread ends first: no callback runs once it has.
  void close() override {
    pa_threaded_mainloop_stop(loop);
    pa_context_set_state_callback(context, nullptr, nullptr);
    if (stream != nullptr) {
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
    context = nullptr;
    loop = nullptr;
  }

  // A resumed stream is topped up at once: the server asked while it was paused.
  void pause(bool pausing) override {
    pa_threaded_mainloop_lock(loop);
    paused = pausing;
    if (!pausing && PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
      const std::size_t writable = pa_stream_writable_size(stream);
      if (writable != static_cast<std::size_t>(-1)) fill(writable);
    }
    if (pa_operation* corking = pa_stream_cork(stream, pausing ? 1 : 0, nullptr, nullptr))
      pa_operation_unref(corking);
    pa_threaded_mainloop_unlock(loop);
  }
};

ServerDevice serverDevice;

// A PulseAudio-protocol server answers (it may have no sink yet).
bool serverAnswers() {
  pa_mainloop* probeLoop = pa_mainloop_new();
  pa_context* probe = pa_context_new(pa_mainloop_get_api(probeLoop), "glowtessera");
  const bool answers = connect(probeLoop, probe);
  pa_context_disconnect(probe);
  pa_context_unref(probe);
  pa_mainloop_free(probeLoop);
  return answers;
}

}  // namespace

AudioDevice* soundServerDevice(int sampleRate, int channels) {
  if (!sdlWouldUsePulse() || !serverAnswers()) return nullptr;
  format.format = PA_SAMPLE_S16LE;
  format.rate = static_cast<std::uint32_t>(sampleRate);
  format.channels = static_cast<std::uint8_t>(channels);
  return &serverDevice;
}

std::uint64_t heardLatencyMeasured() { return measuredLatency.load(std::memory_order_relaxed); }

bool soundServerDeviceLost() { return lost.load(std::memory_order_relaxed); }

bool soundServerHasNoSink() {
  if (!sdlWouldUsePulse()) return false;
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "glowtessera");
  const bool noSink = connect(loop, context) && askDefaultSink(loop, context) == Answer::noSink;
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return noSink;
}
