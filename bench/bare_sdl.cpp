// The yardstick for the start-up benchmark: the least an SDL program showing
// the demo's window can do. It opens the same 512 x 512 window, the same
// accelerated vsync renderer and the same audio device (playing silence),
// presents an empty frame, starts the device and prints the demo's line; then
// it draws frames of 16 x 16 coloured squares until it is closed, as the demo's
// display does (the GL driver's shader compiler pages count towards memory
// alike). Not part of the demo.
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

void silence(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<std::size_t>(length)); }

// A grid of squares whose colours move from frame to frame.
void drawGrid(SDL_Renderer* renderer, unsigned frame) {
  SDL_RenderClear(renderer);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(x * 16 + frame), static_cast<Uint8>(y * 16), 128, 255);
      const SDL_Rect cell{x * 32, y * 32, 32, 32};
      SDL_RenderFillRect(renderer, &cell);
    }
  }
  SDL_RenderPresent(renderer);
}

int fail() {
  std::fprintf(stderr, "%s\n", SDL_GetError());
  return 1;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_EVERYTHING) != 0) return fail();
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 512, 512,
                                        SDL_WINDOW_SHOWN);
  if (!window) return fail();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) return fail();
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return fail();
  SDL_AudioSpec spec{};
  spec.freq = 44100;
  spec.format = AUDIO_S16LSB;
  spec.channels = 2;
  spec.samples = 256;
  spec.callback = silence;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  if (device == 0) return fail();
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  SDL_PauseAudioDevice(device, 0);
  std::fprintf(stderr, "Playing demo...\n");
  for (unsigned frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    drawGrid(renderer, frame);
  }
}
