// glowtessera-panel-view: an LED panel on the screen. Receives DDP, E1.31
// and Art-Net on UDP and shows each frame as the 512 x 512 grid, or records
// the frames in the capture tool's raw format.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "panel/udp.h"
#include "viewer/options.h"
#include "pixel/frame_bytes.h"
#include "viewer/receiver.h"

namespace {

// Receives panel frames over UDP and shows or records them. main() opens one Listener per
// requested protocol and port, then a single FrameShow, and loops: it waits on the sockets, and
// drain() feeds each datagram to that listener's receiver and passes completed frames on. The
// listeners share the output and the frame count. A signal, a closed window or the wanted number
// of frames ends the loop, after which the summed statistics are printed. Set-up errors leave
// through failWith().
constexpr const char* programName = "glowtessera-panel-view";
constexpr int windowSize = 512;

// The handler only stores a number, in a type the language lets a signal handler write; main's
// loop does the rest.
volatile std::sig_atomic_t stopSignal = 0;
void noteStop(int signal) { stopSignal = signal; }

struct Listener {
  UdpSocket socket;
  PanelReceiver receiver;
  std::string name;                    // for messages: "e131 universe 1"
  std::string interface;               // multicast: where groups are joined; empty: unicast
  std::set<std::uint16_t> groups;      // the E1.31 universes joined
  // The stream state last reported, so that drain() speaks only when it changes.
  bool endReported;
};

// std::exit does not unwind the stack, so destructors of locals, such as FrameShow's, do not run
// on this path.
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

// Joins the E1.31 group of a universe on the listener's interface, once.
void joinGroup(Listener& listener, std::uint16_t universe) {
  // insert().second is false for a universe already in the set, which lets drain() call this after
  // every datagram without joining twice.
  if (listener.interface.empty() || !listener.groups.insert(universe).second) return;
  const std::string error = joinUdpGroup(listener.socket, e131MulticastGroup(universe), listener.interface);
  if (!error.empty())
    failWith("cannot join the group of universe " + std::to_string(universe) + " on " + listener.interface + ": " + error);
}

Listener listen(const ViewOptions& options, const ListenSpec& spec) {
  // A socket bound to one address hears no multicast: bind to all, join on one.
  const std::string address = options.multicast ? "0.0.0.0" : options.address;
  const ReceiverSettings settings{spec.protocol, spec.firstUniverse, options.geometry, options.slots};
  static const char* const names[] = {"ddp", "e131", "artnet"};
  // The table is indexed by the protocol's numeric value, so its order has to follow the enum's.
  const std::string name = std::string(names[static_cast<int>(spec.protocol)]) +
                           (spec.protocol == Protocol::Ddp ? "" : " universe " + std::to_string(spec.firstUniverse));
  Listener listener{bindSocket(address, spec.port), PanelReceiver(settings), name,
                    options.multicast ? options.address : std::string(), {}, false};
  // Three bytes per LED: 256 LEDs need 768, spread over consecutive universes from the first one.
  const std::size_t universes = universesFor(3 * static_cast<std::size_t>(options.geometry.leds()), options.slots);
  for (std::size_t i = 0; i < universes; ++i) joinGroup(listener, static_cast<std::uint16_t>(spec.firstUniverse + i));
  return listener;
}

// Where frames go: a window, or a raw file.
class FrameShow {
 public:
  explicit FrameShow(const ViewOptions& options) {
    if (!options.rawPath.empty()) {
      // Raw mode returns before SDL is touched, so window_ stays null; the other methods tell the
      // two modes apart by raw_ and window_.
      raw_ = options.rawPath == "-" ? stdout : std::fopen(options.rawPath.c_str(), "wb");
      if (!raw_) failWith(options.rawPath + ": " + std::strerror(errno));
      return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) failWith(SDL_GetError());
    window_ = SDL_CreateWindow(programName, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, windowSize, windowSize,
                               SDL_WINDOW_SHOWN);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
    side_ = options.geometry.size;
    // One texel per LED; present() stretches it over the window. A null from any step carries
    // through to the single check below.
    texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, side_, side_)
                         : nullptr;
    if (!texture_) failWith(SDL_GetError());
    // Opaque black until the first frame arrives.
    present(std::vector<std::uint32_t>(static_cast<std::size_t>(side_ * side_), 0xFF000000u));
  }

  ~FrameShow() {
    // stdout was not opened here, so it is left open.
    if (raw_ && raw_ != stdout) std::fclose(raw_);
    if (window_) SDL_Quit();
  }

  // The raw file gets the cells; the window every LED of the panel.
  void show(const PanelReceiver& receiver) {
    if (!raw_) return present(receiver.ledPicture());
    const auto bytes = littleEndianBytes(receiver.frame());
    // Flushing after each frame hands it to a reading pipe at once and brings a write error to
    // light with the frame that caused it.
    if (std::fwrite(bytes.data(), 1, bytes.size(), raw_) != bytes.size() || std::fflush(raw_) != 0)
      failWith(std::string("cannot write the raw frames: ") + std::strerror(errno));
  }

  void present(const std::vector<std::uint32_t>& picture) {
    // The pitch is in bytes: a side of 16 gives 64.
    SDL_UpdateTexture(texture_, nullptr, picture.data(), side_ * static_cast<int>(sizeof(std::uint32_t)));  // scaled up, sharp
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // The window's title says when a sender ended its stream.
  void streamEnded(bool ended) {
    if (window_) SDL_SetWindowTitle(window_, ended ? "glowtessera-panel-view: stream ended" : programName);
  }

  // Escape or closing the window ends the viewer.
  bool closed() const {
    // Without a window there are no events to poll; a raw recording ends by signal or frame count.
    if (!window_) return false;
    SDL_Event event;
    bool quit = false;
    // Empties the whole queue; quit stays set whatever events follow.
    while (SDL_PollEvent(&event))
      quit = quit || event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
    return quit;
  }

 private:
  FILE* raw_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int side_ = panelSide;
};

// Reads every datagram waiting on the listener; true when the wanted number
// of frames has been shown.
bool drain(Listener& listener, FrameShow& show, std::uint64_t& frames, std::uint64_t wanted) {
  // Larger than any UDP payload, so no datagram is cut short; static keeps it off the stack.
  static std::uint8_t buffer[65536];
  for (;;) {
    const long size = receiveUdp(listener.socket, buffer, sizeof buffer);
    // A negative size ends this round and returns to the wait in main; an empty datagram still
    // goes to the receiver.
    if (size < 0) return false;
    const bool complete = listener.receiver.take(buffer, static_cast<std::size_t>(size));
    // A sync universe may lie outside the range joined at start, and is known only once a packet
    // has named it.
    if (listener.receiver.syncUniverse() != 0) joinGroup(listener, listener.receiver.syncUniverse());
    if (listener.receiver.streamEnded() != listener.endReported) {
      listener.endReported = listener.receiver.streamEnded();
      if (listener.endReported) std::fprintf(stderr, "%s: %s: the stream ended\n", programName, listener.name.c_str());
      show.streamEnded(listener.endReported);
    }
    if (!complete) continue;
    show.show(listener.receiver);
    // Counts before comparing, so wanted = 0 is not met by the first frame or those after it, and
    // the viewer runs until stopped.
    if (++frames == wanted) return true;
  }
}

void printStats(const std::vector<Listener>& listeners) {
  ReceiverStats total;
  for (const Listener& listener : listeners) {
    const ReceiverStats& stats = listener.receiver.stats();
    total.packets += stats.packets;
    total.frames += stats.frames;
    total.incomplete += stats.incomplete;
    // The index is the kind of drop; the message prints 0 to 4 in the order of its labels.
    for (std::size_t i = 0; i < dropKinds; ++i) total.dropped[i] += stats.dropped[i];
  }
  // stdout may be carrying the raw frames, so the statistics go to stderr.
  std::fprintf(stderr,
               "%s: %llu frames from %llu packets; dropped: %llu wrong size, %llu past the end, %llu unknown type, "
               "%llu out of order, %llu other universe; %llu frames incomplete at their sync\n",
               programName, static_cast<unsigned long long>(total.frames),
               static_cast<unsigned long long>(total.packets), static_cast<unsigned long long>(total.dropped[0]),
               static_cast<unsigned long long>(total.dropped[1]), static_cast<unsigned long long>(total.dropped[2]),
               static_cast<unsigned long long>(total.dropped[3]), static_cast<unsigned long long>(total.dropped[4]),
               static_cast<unsigned long long>(total.incomplete));
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedViewOptions parsed = parseViewArgs(argc, argv);
  if (parsed.help) {
    std::fputs(viewUsage(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("%s %s\n", programName, GLOWTESSERA_VERSION);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n\n%s", programName, parsed.error.c_str(), viewUsage());
    return 2;
  }
  const ViewOptions& options = parsed.options;
  std::vector<Listener> listeners;
  // Sockets come before the output: a port that cannot be bound ends the run before a window opens
  // or a raw file is overwritten.
  for (const ListenSpec& spec : options.listens) listeners.push_back(listen(options, spec));
  FrameShow show(options);
  std::signal(SIGINT, noteStop);  // the wait below is never restarted, so it ends within its timeout
  std::signal(SIGTERM, noteStop);

  std::vector<const UdpSocket*> waits;
  // These point into the vector's elements, so listeners must not grow from here on.
  for (const Listener& listener : listeners) waits.push_back(&listener.socket);
  std::uint64_t frames = 0;
  bool done = false;
  while (!done && !stopSignal && !show.closed()) {
    // The timeout lets the loop look at signals and window events even when nothing arrives.
    waitForUdp(waits, 20);
    // Once done is set, the remaining listeners are not drained, so no frame is shown beyond the
    // wanted number.
    for (Listener& listener : listeners) done = done || drain(listener, show, frames, options.frames);
  }
  printStats(listeners);
  for (Listener& listener : listeners) closeUdp(listener.socket);
  return 0;
}
