// glowtessera-wiring-sheet: the pictures of panel wirings in docs/panels.md:
// the four wirings of one panel (rows, serpentine, columns,
// serpentine-columns, LED 0 at the top left), or with --tiles a 32 x 32
// matrix of four 16 x 16 serpentine panels chained in a serpentine; laid out
// by the demo's own maps.
#include <cstdio>
#include <cstring>

#include "panel/layout.h"
#include "pngwrite/png.h"
#include "pngwrite/rgb_image.h"

namespace {

constexpr int cell = 10;
constexpr int gap = 20;
constexpr int side = 16 * cell;

// Each line of 16 LEDs brightens along the chain, lines alternating between
// two hues; LED 0 is white so that it stands out. The second, third and
// fourth panel of a chain swap the colour channels round.
std::uint32_t chainColour(int led) {
  if (led % panelLeds == 0) return 0xFFFFFFFF;
  const std::uint32_t level = static_cast<std::uint32_t>(50 + led % 16 * 205 / 15);
  const bool odd = led / 16 % 2 == 1;
  const std::uint32_t rgb = odd ? level << 16 | level * 3 / 5 << 8 : level * 2 / 5 << 16 | level * 4 / 5 << 8 | level;
  const int panel = led / panelLeds % 4;
  const std::uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  const std::uint32_t swapped[] = {rgb, g << 16 | b << 8 | r, b << 16 | r << 8 | g, b << 16 | g << 8 | r};
  return 0xFF000000u | swapped[panel];
}

// The frame of LEDs x0..x0+15, y0..y0+15 of a matrix, coloured by chain place.
Frame chainFrame(const PanelGeometry& geometry, int x0, int y0) {
  Frame frame{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      frame[static_cast<std::size_t>(y * 16 + x)] = chainColour(ledIndex(geometry, x0 + x, y0 + y));
  return frame;
}

RgbImage wirings() {
  const Wiring wirings[] = {Wiring::Rows, Wiring::Serpentine, Wiring::Columns, Wiring::SerpentineColumns};
  RgbImage image(4 * side + 5 * gap, side + 2 * gap, 0x202020);
  for (int i = 0; i < 4; ++i) {
    PanelGeometry panel;
    panel.layout = {wirings[i], StartCorner::TopLeft, 0};
    paintFrame(image, chainFrame(panel, 0, 0), gap + i * (side + gap), gap, cell);
  }
  return image;
}

// The panels a little apart, so that the seams show.
RgbImage tiles() {
  const PanelGeometry matrix{32, 2, 2, Wiring::Serpentine, StartCorner::TopLeft,
                             {Wiring::Serpentine, StartCorner::TopLeft, 0}};
  const int seam = cell;
  RgbImage image(2 * side + seam + 2 * gap, 2 * side + seam + 2 * gap, 0x202020);
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 2; ++tx)
      paintFrame(image, chainFrame(matrix, 16 * tx, 16 * ty), gap + tx * (side + seam), gap + ty * (side + seam), cell);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tiled = argc == 3 && std::strcmp(argv[1], "--tiles") == 0;
  if (argc != 2 && !tiled) {
    std::fputs("usage: glowtessera-wiring-sheet [--tiles] FILE.png\n", stderr);
    return 2;
  }
  try {
    writePngFile(argv[argc - 1], encodePng(tiled ? tiles() : wirings()));
  } catch (const PngError& error) {
    std::fprintf(stderr, "glowtessera-wiring-sheet: %s\n", error.what());
    return 1;
  }
  return 0;
}
