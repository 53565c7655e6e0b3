// glowtessera: the PulseAudio server asked, on main loops of our own, for its
// default sink before SDL starts, and then for our stream's latency.
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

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

std::atomic<std::uint64_t> measuredLatency{0};

// What the server holds of our own stream (SDL's, told apart by our process
// id): its queue and its sink's latency.
struct Holding {
  bool answered = false;
  bool found = false;
  pa_usec_t held = 0;
};

void onSinkInput(pa_context*, const pa_sink_input_info* info, int last, void* holding) {
  auto& answer = *static_cast<Holding*>(holding);
  if (last != 0) {
    answer.answered = true;
    return;
  }
  const char* process = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  if (process == nullptr || std::strtol(process, nullptr, 10) != static_cast<long>(getpid())) return;
  answer.found = true;
  answer.held = info->buffer_usec + info->sink_usec;
}

// One reading, as the latency from the last hand-over to its being heard:
// what the server holds, and what it has played since that hand-over. None
// (0) without our stream, or with a hand-over while the question was out,
// when the server's figure may count that block or not. False when the
// connection is lost.
bool readLatency(pa_mainloop* loop, pa_context* context, std::uint64_t& latency) {
  using Clock = std::chrono::steady_clock;
  latency = 0;
  const HandOver before = lastHandOver();
  const Clock::time_point asked = Clock::now();
  Holding holding;
  pa_operation* question = pa_context_get_sink_input_info_list(context, onSinkInput, &holding);
  if (question == nullptr) return false;
  awaitAnswer(loop, context, [&] { return holding.answered; });
  pa_operation_unref(question);
  if (!holding.answered) return false;
  const HandOver after = lastHandOver();
  if (!holding.found || after.frames != before.frames || after.at != before.at) return true;
  const Clock::time_point read = asked + (Clock::now() - asked) / 2;
  latency = framesIn(std::chrono::microseconds(holding.held)) + framesIn(read - after.at);
  return true;
}

// Twice a second, the median of the last five readings; a lost connection is
// made again a second later.
void watch() {
  std::array<std::uint64_t, 5> recent{};
  std::size_t readings = 0;
  for (;;) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "glowtessera latency");
    std::uint64_t latency = 0;
    if (connect(loop, context)) {
      while (readLatency(loop, context, latency)) {
        if (latency != 0) {
          recent[readings++ % recent.size()] = latency;
          std::array<std::uint64_t, 5> sorted = recent;
          const std::size_t count = std::min(readings, recent.size());
          std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
          measuredLatency.store(sorted[count / 2], std::memory_order_relaxed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

}  // namespace

// The thread lives as long as the program and touches nothing but its own
// objects and atomics, so it is left to end with the process.
void watchHeardLatency() { std::thread(watch).detach(); }

std::uint64_t heardLatencyMeasured() { return measuredLatency.load(std::memory_order_relaxed); }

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
