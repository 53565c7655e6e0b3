// glowtessera-gentle-bench: how far gentle mode changes the picture.
//
//   cmake --build build --target glowtessera-capture glowtessera-gentle-bench
//   ./build/glowtessera-capture --raw default.raw
//   ./build/glowtessera-capture --gentle --raw gentle.raw
//   ./build/glowtessera-gentle-bench default.raw gentle.raw
//
// (make bench-gentle does all of it.) Prints the frames changed, the mean
// change per colour channel over the whole run and over the changed frames,
// and the changed frames that show a ghost (flash/run_difference.h). Each
// run is its own capture: the script's state lives for the whole process.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "flash/run_difference.h"

namespace {

// A raw capture's frames: 256 little-endian words each.
std::optional<std::vector<Frame>> readRaw(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() % 1024 != 0) return std::nullopt;
  std::vector<Frame> frames(bytes.size() / 1024);
  for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
    const unsigned char* b = &bytes[i * 4];
    frames[i / 256][i % 256] = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glowtessera-gentle-bench DEFAULT.raw GENTLE.raw\n");
    return 2;
  }
  const std::optional<std::vector<Frame>> plain = readRaw(argv[1]);
  const std::optional<std::vector<Frame>> gentle = readRaw(argv[2]);
  if (!plain || !gentle || plain->size() != gentle->size()) {
    std::fprintf(stderr, "glowtessera-gentle-bench: two raw captures of the same length expected\n");
    return 1;
  }
  const RunDifference d = compareRuns(*plain, *gentle);
  std::printf("gentle against default: %zu frames\n", d.frames);
  std::printf("frames changed           %6zu  %5.1f %%\n", d.changed, 100.0 * d.changedShare());
  std::printf("mean change, whole run   %6.2f / 255 per channel\n", d.meanChangeOverRun());
  std::printf("mean change, changed     %6.2f / 255 per channel\n", d.meanChangeOverChanged());
  std::printf("ghosted changed frames   %6zu  %5.1f %%\n", d.ghosted, 100.0 * d.ghostedShare());
  return 0;
}
