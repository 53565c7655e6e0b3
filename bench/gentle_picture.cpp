// glowtessera-gentle-bench: how far gentle mode changes the picture.
//
//   cmake --build build --target glowtessera-capture glowtessera-gentle-bench
//   ./build/glowtessera-capture --raw default.raw
//   ./build/glowtessera-capture --gentle --raw gentle.raw
//   ./build/glowtessera-gentle-bench default.raw gentle.raw [--picture FILE.png]
//
// (make bench-gentle does all of it.) Prints the frames changed, the mean
// change per colour channel over the whole run and over the changed frames,
// and the changed frames that show a ghost (flash/run_difference.h). Each
// run is its own capture: the script's state lives for the whole process.
// --picture draws the moments where the two differ most: default frames
// above, gentle frames below, their times printed; both captures at 60 fps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "capture/png.h"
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

// The picture's moments, and how it is laid out.
constexpr std::size_t moments = 8;
constexpr std::size_t apart = 120;  // frames: two seconds at 60 fps
constexpr int cell = 8;
constexpr int gap = 8;
constexpr int side = 16 * cell;

// The frames where plain and tamed differ most, at least `apart` frames
// from each other, in time order.
std::vector<std::size_t> mostDifferent(const std::vector<Frame>& plain, const std::vector<Frame>& tamed) {
  std::vector<std::pair<double, std::size_t>> changes;
  for (std::size_t f = 0; f < plain.size(); ++f)
    if (plain[f] != tamed[f]) changes.push_back({compareRuns({plain[f]}, {tamed[f]}).channelChange, f});
  std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> chosen;
  for (const auto& [change, f] : changes) {
    if (chosen.size() == moments) break;
    const bool near = std::any_of(chosen.begin(), chosen.end(), [f = f](std::size_t c) { return (f > c ? f - c : c - f) < apart; });
    if (!near) chosen.push_back(f);
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

void writePicture(const char* path, const std::vector<Frame>& plain, const std::vector<Frame>& tamed) {
  const std::vector<std::size_t> frames = mostDifferent(plain, tamed);
  const int count = static_cast<int>(frames.size());
  RgbImage image(gap + count * (side + gap), gap + 2 * (side + gap), 0x202020);
  std::printf("picture, default above and gentle below, at");
  for (int i = 0; i < count; ++i) {
    const int left = gap + i * (side + gap);
    paintFrame(image, plain[frames[static_cast<std::size_t>(i)]], left, gap, cell);
    paintFrame(image, tamed[frames[static_cast<std::size_t>(i)]], left, 2 * gap + side, cell);
    std::printf(" %.2f s", static_cast<double>(frames[static_cast<std::size_t>(i)]) / 60.0);
  }
  std::printf("\n");
  OutputFile file(path);
  writePng(file, image);
  file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  const bool picture = argc == 5 && std::strcmp(argv[3], "--picture") == 0;
  if (argc != 3 && !picture) {
    std::fprintf(stderr, "usage: glowtessera-gentle-bench DEFAULT.raw GENTLE.raw [--picture FILE.png]\n");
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
  if (!picture) return 0;
  try {
    writePicture(argv[4], *plain, *gentle);
  } catch (const OutputError& e) {
    std::fprintf(stderr, "glowtessera-gentle-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
