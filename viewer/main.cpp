// glowtessera-panel-view: an LED panel on the screen. Receives DDP, E1.31
// and Art-Net on UDP and shows each frame as the 512 x 512 grid, or records
// the frames in the capture tool's raw format.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "panel/udp.h"
#include "viewer/options.h"
#include "pixel/frame_bytes.h"
#include "viewer/receiver.h"

namespace {

constexpr const char* programName = "glowtessera-panel-view";
constexpr int windowSize = 512;

volatile std::sig_atomic_t stopSignal = 0;
void noteStop(int signal) { stopSignal = signal; }

struct Listener {
  UdpSocket socket;
  PanelReceiver receiver;
};

[[noreturn]] void failWith(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
  std::exit(1);
}

UdpSocket bindSocket(const std::string& address, std::uint16_t port) {
  UdpSocket socket;
  const std::string error = openUdpListener(address, port, socket);
  if (!error.empty()) failWith("cannot listen on " + address + " port " + std::to_string(port) + ": " + error);
  return socket;
}

// Where frames go: a window, or a raw file.
class FrameShow {
 public:
  explicit FrameShow(const ViewOptions& options) {
    if (!options.rawPath.empty()) {
      raw_ = options.rawPath == "-" ? stdout : std::fopen(options.rawPath.c_str(), "wb");
      if (!raw_) failWith(options.rawPath + ": " + std::strerror(errno));
      return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) failWith(SDL_GetError());
    window_ = SDL_CreateWindow(programName, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, windowSize, windowSize,
                               SDL_WINDOW_SHOWN);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
    texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 16, 16)
                         : nullptr;
    if (!texture_) failWith(SDL_GetError());
    show(Frame{});
  }

  ~FrameShow() {
    if (raw_ && raw_ != stdout) std::fclose(raw_);
    if (window_) SDL_Quit();
  }

  void show(const Frame& frame) {
    if (raw_) {
      const auto bytes = littleEndianBytes(frame);
      if (std::fwrite(bytes.data(), 1, bytes.size(), raw_) != bytes.size() || std::fflush(raw_) != 0)
        failWith(std::string("cannot write the raw frames: ") + std::strerror(errno));
      return;
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), 16 * sizeof(std::uint32_t));  // scaled up, cells stay sharp
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Escape or closing the window ends the viewer.
  bool closed() const {
    if (!window_) return false;
    SDL_Event event;
    bool quit = false;
    while (SDL_PollEvent(&event))
      quit = quit || event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
    return quit;
  }

 private:
  FILE* raw_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

// Reads every datagram waiting on the listener; true when the wanted number
// of frames has been shown.
bool drain(Listener& listener, FrameShow& show, std::uint64_t& frames, std::uint64_t wanted) {
  static std::uint8_t buffer[65536];
  for (;;) {
    const long size = receiveUdp(listener.socket, buffer, sizeof buffer);
    if (size < 0) return false;
    if (!listener.receiver.take(buffer, static_cast<std::size_t>(size))) continue;
    show.show(listener.receiver.frame());
    if (++frames == wanted) return true;
  }
}

void printStats(const std::vector<Listener>& listeners) {
  ReceiverStats total;
  for (const Listener& listener : listeners) {
    const ReceiverStats& stats = listener.receiver.stats();
    total.packets += stats.packets;
    total.frames += stats.frames;
    for (std::size_t i = 0; i < dropKinds; ++i) total.dropped[i] += stats.dropped[i];
  }
  std::fprintf(stderr,
               "%s: %llu frames from %llu packets; dropped: %llu wrong size, %llu past the end, %llu unknown type, "
               "%llu out of order, %llu other universe\n",
               programName, static_cast<unsigned long long>(total.frames),
               static_cast<unsigned long long>(total.packets), static_cast<unsigned long long>(total.dropped[0]),
               static_cast<unsigned long long>(total.dropped[1]), static_cast<unsigned long long>(total.dropped[2]),
               static_cast<unsigned long long>(total.dropped[3]), static_cast<unsigned long long>(total.dropped[4]));
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedViewOptions parsed = parseViewArgs(argc, argv);
  if (parsed.help) {
    std::fputs(viewUsage(), stdout);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n\n%s", programName, parsed.error.c_str(), viewUsage());
    return 2;
  }
  const ViewOptions& options = parsed.options;
  std::vector<Listener> listeners;
  for (const ListenSpec& spec : options.listens)
    listeners.push_back({bindSocket(options.address, spec.port), PanelReceiver(spec.protocol, spec.firstUniverse)});
  FrameShow show(options);
  std::signal(SIGINT, noteStop);  // the wait below is never restarted, so it ends within its timeout
  std::signal(SIGTERM, noteStop);

  std::vector<const UdpSocket*> waits;
  for (const Listener& listener : listeners) waits.push_back(&listener.socket);
  std::uint64_t frames = 0;
  bool done = false;
  while (!done && !stopSignal && !show.closed()) {
    waitForUdp(waits, 20);
    for (Listener& listener : listeners) done = done || drain(listener, show, frames, options.frames);
  }
  printStats(listeners);
  for (Listener& listener : listeners) closeUdp(listener.socket);
  return 0;
}
