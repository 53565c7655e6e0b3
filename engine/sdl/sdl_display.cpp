// glowtessera: the window and the grid drawn into it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/display.h"
#include "engine/sdl/sdl_frontend.h"

namespace {

// Sets up SDL with or without a window, and paints the 16 x 16 grid through a single renderer.
// initDisplay creates rend, which render needs; initWithoutDisplay does not. Both set actualFPS,
// and a failing set-up call in either ends the program through failWithSdlError.
SDL_Renderer* rend = nullptr;
// 16 cells of 32 pixels fill 512 exactly, so the two sizes have to change together.
constexpr int windowSize = 512;
constexpr int cellSize = 32;

}  // namespace

void failWithSdlError() {
  std::fprintf(stderr, "%s\n", SDL_GetError());
  std::exit(1);
}

void initDisplay() {
  if (SDL_Init(SDL_INIT_EVERYTHING) != 0) failWithSdlError();
  SDL_Window* window = SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        windowSize, windowSize, SDL_WINDOW_SHOWN);
  if (!window) failWithSdlError();
  rend = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!rend) failWithSdlError();
  actualFPS = fps;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) failWithSdlError();
  // SDL gives 0 for an unspecified rate, in which case the fallback set above stays.
  if (mode.refresh_rate > 0) actualFPS = static_cast<std::uint32_t>(mode.refresh_rate);
  std::printf("Refresh rate is %dHz\n", static_cast<int>(actualFPS));
  std::fflush(stdout);
}

void initWithoutDisplay(std::uint32_t framesPerSecond) {
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) failWithSdlError();
  actualFPS = framesPerSecond;
}

void render(Frame buffer) {
  SDL_RenderClear(rend);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t c = buffer[static_cast<std::size_t>(y * 16 + x)];
      // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 draws as 255, 128,
      // 0.
      SDL_SetRenderDrawColor(rend, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
      const SDL_Rect cell{x * cellSize, y * cellSize, cellSize, cellSize};
      SDL_RenderFillRect(rend, &cell);
    }
  }
  SDL_RenderPresent(rend);
}
