// glowtessera: the program: SDL window, audio device and events around the core.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "desktop/audio_os.h"
#include "desktop/cmdline.h"
#include "desktop/console.h"
#include "timeline/demo.h"
#include "timeline/display.h"
#include "desktop/sdl_frontend.h"
#include "desktop/service_notify.h"
#include "desktop/soundtrack_decode.h"
#include "panel/sender.h"
#include "playback/together.h"

namespace {

constexpr const char* programName = "glowtessera";

class SdlFrontEnd : public FrontEnd {
 public:
  SdlFrontEnd(bool window, std::unique_ptr<PanelSender> panels) : window_(window), panels_(std::move(panels)) {}

  // The panels hear that the stream ends before the program does.
  void exitDemo() override {
    panels_->end();
    std::printf("Exiting..\n");
    std::fflush(stdout);
    SDL_Quit();
    std::exit(0);
  }
  std::uint32_t seekTo(std::uint32_t samples) override { return ::seekTo(samples); }
  // The panels get each frame before the window presents it: presenting may
  // wait for the display, and would hold them that much behind the music.
  void render(Frame frame) override {
    panels_->send(frame);
    if (window_) ::render(frame);
  }

 private:
  bool window_;
  std::unique_ptr<PanelSender> panels_;
};

// Every panel read before anything opens: status 2 for a malformed one. Hosts
// are looked up while the demo plays: the network may come up after it.
std::unique_ptr<PanelSender> openPanels(const CommandLine& commandLine) {
  std::vector<PanelSpec> specs;
  std::string error = parsePanelUrls(commandLine.panels, specs);
  if (error.empty() && commandLine.noWindow && specs.empty()) error = "-no-window needs at least one -panel";
  if (error.empty()) return std::make_unique<PanelSender>(specs, programName, std::cerr, UnknownHost::Waits);
  std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
  std::exit(2);
}

// Debug keys: jump to the start, seek a bar forward or back.
void handleDebugKey(SDL_Keycode key) {
  if (key == SDLK_HOME) jumpTo(0);
  if (key == SDLK_RIGHT) nextBar();
  if (key == SDLK_LEFT) prevBar();
}

// F11 or Alt+Enter; a held key switches once.
bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
  if (key.repeat) return false;
  const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
  return key.keysym.sym == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}

void pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) exit_demo();
    if (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture) audioDeviceRemoved(event.adevice.which);
    if (event.type != SDL_KEYDOWN) continue;
    if (event.key.keysym.sym == SDLK_ESCAPE) exit_demo();
    if (isFullscreenToggle(event.key)) toggleFullscreen();
    if (debugEnable) {
      handleDebugKey(event.key.keysym.sym);
      return;  // one debug key per frame; the rest wait
    }
  }
}

class SystemClocks : public WallClockSource {
 public:
  WallNanos wall() override { return sinceEpoch(std::chrono::system_clock::now()); }
  std::int64_t monotonicNanos() override { return sinceEpoch(std::chrono::steady_clock::now()); }

 private:
  template <typename TimePoint>
  static std::int64_t sinceEpoch(TimePoint at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  }
};

// Sleeps on the monotonic clock for as long as the wall clock has to go, so
// that a step of the wall clock meanwhile cannot stretch the wait.
void sleepUntilWall(WallClockSource& clocks, WallNanos instant) {
  const WallNanos left = instant - clocks.wall();
  if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

// The wall clock's reading at a moment of the monotonic clock.
WallNanos wallAt(AudioClock::Clock::time_point at) {
  static SystemClocks clocks;
  return clocks.wall() + std::chrono::duration_cast<std::chrono::nanoseconds>(at - AudioClock::Clock::now()).count();
}

// The show by the wall clock: without a window each frame at its instant, in
// a window once a refresh where the wall clock stands.
[[noreturn]] void playTogether(const CommandLine& commandLine, FrontEnd& frontEnd, bool window) {
  static SystemClocks clocks;
  static TogetherShow show(TogetherSettings{commandLine.startAt, commandLine.loop, actualFPS}, frontEnd, clocks,
                           std::cerr);
  if (!commandLine.silent) keepHeardOn([](AudioClock::Clock::time_point at) { return show.musicAt(wallAt(at)); });
  startAudio();
  std::fprintf(stderr, "Playing demo...\n");
  notifyServiceReady();
  if (!window) raiseThisThreadPriority();  // each frame's instant is kept to well under a millisecond
  for (;;) {
    pollEvents();
    followAudioClock();
    if (window) {
      show.showNow();
      feedServiceWatchdog();
      paceFrame();
      continue;
    }
    const ShowFrame next = show.nextFrame();
    sleepUntilWall(clocks, show.instantOf(next));
    show.showFrame(next);
    feedServiceWatchdog();
  }
}

}  // namespace

int main(int argc, char** argv) {
  useParentConsole();
  const CommandLine commandLine = parseCommandLine(argc, argv, std::cerr);
  if (commandLine.version) std::printf("%s %s\n", programName, GLOWTESSERA_VERSION);
  if (commandLine.exit) return commandLine.exitStatus;
  loopMode = commandLine.loop;
  gentleMode = commandLine.gentle;
  const bool silent = commandLine.silent;
  if (silent)
    measureSoundtrack();  // its length and format; no PCM without a device to play it
  else
    startSoundtrackDecode();  // while the display starts
  const bool window = !commandLine.noWindow;

  static SdlFrontEnd frontEnd(window, openPanels(commandLine));
  setFrontEnd(frontEnd);
  if (window)
    initDisplay(commandLine.fullscreen, silent);
  else
    initWithoutDisplay(commandLine.fps, silent);
  initAudio(silent);
  if (commandLine.together) playTogether(commandLine, frontEnd, window);
  startTimeline();
  startAudio();
  std::fprintf(stderr, "Playing demo...\n");
  notifyServiceReady();
  for (;;) {
    pollEvents();
    followAudioClock();
    runFrame();
    feedServiceWatchdog();
    paceFrame();
  }
}
