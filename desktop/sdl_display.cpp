// glowtessera: the window and the grid drawn into it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "timeline/display.h"
#include "timeline/pacer.h"
#include "desktop/sdl_frontend.h"
#include "desktop/sound_server.h"
#include "desktop/window_manager.h"

namespace {

SDL_Renderer* rend = nullptr;
bool rendererHasVsync = false;
constexpr int windowSize = 512;
constexpr Uint32 fullscreenMode = SDL_WINDOW_FULLSCREEN_DESKTOP;  // the desktop's own mode, no mode change
// Full screen is a request to the window manager; on a screen without one the
// window is instead made borderless and laid over the whole display.
bool bareScreen = false;
bool coversDisplay = false;

SDL_Window* window() { return SDL_RenderGetWindow(rend); }

bool isFullscreen() { return coversDisplay || (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0; }

// Borderless over the window's display, or back to the centred 512 x 512 window.
bool coverDisplay(SDL_Window* shown, bool cover) {
  SDL_Rect area{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowSize, windowSize};
  if (cover && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(shown), &area) != 0) return false;
  SDL_ShowWindow(shown);  // a window still hidden would be put back where it was made when it shows
  SDL_SetWindowBordered(shown, cover ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowSize(shown, area.w, area.h);
  SDL_SetWindowPosition(shown, area.x, area.y);
  if (cover) SDL_RaiseWindow(shown);
  coversDisplay = cover;
  return true;
}

// 0 when done, as SDL_SetWindowFullscreen.
int setFullscreen(SDL_Window* shown, bool fullscreen) {
  if (bareScreen) return coverDisplay(shown, fullscreen) ? 0 : -1;
  return SDL_SetWindowFullscreen(shown, fullscreen ? fullscreenMode : 0);
}

// Where presenting returns at once, or nothing is presented at all, so
// nothing but the loop itself can pace it.
bool isHidden() { return !rend || (SDL_GetWindowFlags(window()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0; }

// The cursor would only sit on the picture in full screen.
void showCursorFor(bool fullscreen) { SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE); }

}  // namespace

void failWithSdlError() {
  std::fprintf(stderr, "%s\n", SDL_GetError());
  std::exit(1);
}

namespace {

// SDL with these subsystems, less audio for a silent player. Audio that
// cannot start (no driver works) leaves the rest to start without it, and so
// does a sound server without a sink, on which SDL's audio would crash: the
// player plays without sound and tries a device again later.
void startSdl(Uint32 subsystems, bool silent) {
  const Uint32 withoutAudio = subsystems & ~static_cast<Uint32>(SDL_INIT_AUDIO);
  if (silent || soundServerHasNoSink()) subsystems = withoutAudio;
  if (SDL_Init(subsystems) == 0) return;
  if (subsystems == withoutAudio || SDL_Init(withoutAudio) != 0) failWithSdlError();
}

// The renderer, with vsync where it can; SDL may make the window anew for it.
void createRenderer(SDL_Window* created) {
  rend = SDL_CreateRenderer(created, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!rend) failWithSdlError();
  SDL_RendererInfo info;
  rendererHasVsync = SDL_GetRendererInfo(rend, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// actualFPS from the display's refresh rate, when it tells one.
void readRefreshRate() {
  actualFPS = fps;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) failWithSdlError();
  if (mode.refresh_rate > 0) actualFPS = static_cast<std::uint32_t>(mode.refresh_rate);
  std::printf("Refresh rate is %dHz\n", static_cast<int>(actualFPS));
  std::fflush(stdout);
}

}  // namespace

void initDisplay(bool fullscreen, bool silent) {
  startSdl(SDL_INIT_EVERYTHING, silent);
  // Shown only once it is in full screen, when asked; the window keeps its
  // 512 x 512 size for when full screen is left.
  SDL_Window* created = SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         windowSize, windowSize, SDL_WINDOW_HIDDEN);
  if (!created) failWithSdlError();
  createRenderer(created);
  bareScreen = !hasWindowManager(created);
  if (fullscreen && setFullscreen(created, true) != 0) failWithSdlError();
  SDL_ShowWindow(created);
  if (fullscreen) showCursorFor(true);
  readRefreshRate();
}

void toggleFullscreen() {
  const bool fullscreen = !isFullscreen();
  if (setFullscreen(window(), fullscreen) != 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());  // the window stays as it was
    return;
  }
  showCursorFor(fullscreen);
}

void initWithoutDisplay(std::uint32_t framesPerSecond, bool silent) {
  startSdl(SDL_INIT_AUDIO | SDL_INIT_EVENTS, silent);
  actualFPS = framesPerSecond;
}

void render(Frame buffer) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(rend, &width, &height);  // in pixels, right on high-DPI screens
  const GridPlacement grid = placeGrid(width, height);
  SDL_SetRenderDrawColor(rend, 0, 0, 0, 255);  // the bars around the grid in full screen
  SDL_RenderClear(rend);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t c = buffer[static_cast<std::size_t>(y * 16 + x)];
      SDL_SetRenderDrawColor(rend, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
      const SDL_Rect cell{grid.left + x * grid.cell, grid.top + y * grid.cell, grid.cell, grid.cell};
      SDL_RenderFillRect(rend, &cell);
    }
  }
  SDL_RenderPresent(rend);
}

void paceFrame() {
  static FramePacer pacer(actualFPS);
  static VsyncWatch vsyncWatch(actualFPS);
  if (isHidden()) {
    vsyncWatch.restart();
  } else if (rendererHasVsync && vsyncWatch.presentPaces()) {
    vsyncWatch.frameShown(FramePacer::Clock::now());
    if (vsyncWatch.presentPaces()) return;
  }
  pacer.waitForNextFrame();
}
