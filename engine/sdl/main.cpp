// glowtessera: the program: SDL window, audio device and events around the core.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/cmdline.h"
#include "engine/demo.h"
#include "engine/sdl/sdl_frontend.h"

namespace {

class SdlFrontEnd : public FrontEnd {
 public:
  void exitDemo() override {
    std::printf("Exiting..\n");
    std::fflush(stdout);
    SDL_Quit();
    std::exit(0);
  }
  void seekTo(std::uint32_t samples) override { ::seekTo(samples); }
  void render(Frame frame) override { ::render(frame); }
};

// Debug keys: jump to the start, seek a bar forward or back.
void handleDebugKey(SDL_Keycode key) {
  if (key == SDLK_HOME) jumpTo(0);
  if (key == SDLK_RIGHT) nextBar();
  if (key == SDLK_LEFT) prevBar();
}

void pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) exit_demo();
    if (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture) audioDeviceRemoved(event.adevice.which);
    if (event.type != SDL_KEYDOWN) continue;
    if (event.key.keysym.sym == SDLK_ESCAPE) exit_demo();
    if (debugEnable) {
      handleDebugKey(event.key.keysym.sym);
      return;  // one debug key per frame; the rest wait
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine commandLine = parseCommandLine(argc, argv, std::cerr);
  if (commandLine.exit) return commandLine.exitStatus;
  loopMode = commandLine.loop;

  static SdlFrontEnd frontEnd;
  setFrontEnd(frontEnd);
  initDisplay();
  initAudio();
  startTimeline();
  startAudio();
  std::fprintf(stderr, "Playing demo...\n");
  for (;;) {
    pollEvents();
    followAudioClock();
    runFrame();
  }
}
