// glowtessera-wiring-sheet: the picture of the four panel wirings in the
// README: rows, serpentine, columns, serpentine-columns, LED 0 at the top
// left, laid out by the demo's own maps.
#include <cstdio>

#include "capture/output_file.h"
#include "panel/layout.h"
#include "capture/png.h"

namespace {

constexpr int cell = 10;
constexpr int gap = 20;
constexpr int side = 16 * cell;

// Each line of 16 LEDs brightens along the chain, lines alternating between
// two hues; LED 0 is white so that it stands out.
std::uint32_t chainColour(int led) {
  if (led == 0) return 0xFFFFFFFF;
  const std::uint32_t level = static_cast<std::uint32_t>(50 + led % 16 * 205 / 15);
  const bool odd = led / 16 % 2 == 1;
  return 0xFF000000u | (odd ? level << 16 | level * 3 / 5 << 8 : level * 2 / 5 << 16 | level * 4 / 5 << 8 | level);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: glowtessera-wiring-sheet FILE.png\n", stderr);
    return 2;
  }
  const Wiring wirings[] = {Wiring::Rows, Wiring::Serpentine, Wiring::Columns, Wiring::SerpentineColumns};
  RgbImage image(4 * side + 5 * gap, side + 2 * gap, 0x202020);
  for (int i = 0; i < 4; ++i) {
    Frame frame{};
    const PanelLayout layout{wirings[i], StartCorner::TopLeft, 0};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) frame[static_cast<std::size_t>(y * 16 + x)] = chainColour(ledIndex(layout, x, y));
    paintFrame(image, frame, gap + i * (side + gap), gap, cell);
  }
  try {
    OutputFile file(argv[1]);
    writePng(file, image);
    file.commit();
  } catch (const OutputError& error) {
    std::fprintf(stderr, "glowtessera-wiring-sheet: %s\n", error.what());
    return 1;
  }
  return 0;
}
