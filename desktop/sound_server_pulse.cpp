// glowtessera: the PulseAudio server asked for its default sink, on a main
// loop of our own that ends with the question.
#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <cstring>

#include "desktop/sound_server.h"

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

Answer askDefaultSink(pa_mainloop* loop, pa_context* context) {
  Answer answer = Answer::waiting;
  pa_operation* question = pa_context_get_server_info(context, onServerInfo, &answer);
  if (question == nullptr) return Answer::sink;  // no verdict: leave it to SDL
  while (answer == Answer::waiting && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
  }
  pa_operation_unref(question);
  return answer;
}

}  // namespace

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
