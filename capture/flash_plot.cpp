// glowtessera-capture: the picture of a flash analysis.
#include "capture/flash_plot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "scenes/intro.h"
#include "scenes/kuva.h"
#include "scenes/mato.h"
#include "scenes/noise.h"
#include "scenes/outro.h"
#include "scenes/plasma.h"
#include "scenes/sine.h"
#include "scenes/terrain.h"
#include "scenes/texturemap.h"
#include "timeline/timeline.h"

namespace {

// ---------------------------------------------------------------- layout

constexpr int width = 1280;
constexpr int height = 480;
constexpr int left = 56;
constexpr int right = 16;
// 1280 - 56 - 16 = 1208 columns, shared by both panels so that a frame has the same x in each.
constexpr int plotWidth = width - left - right;
constexpr int lumaTop = 40;
constexpr int lumaHeight = 150;
constexpr int rateTop = 230;
constexpr int rateHeight = 150;
constexpr int rateScale = 12;  // transitions a second at the top of the lower panel
// 16 pixels below the lower panel, which ends at 230 + 150 = 380. The three label rows start at
// 396, 410 and 424, clear of the time span printed at 464.
constexpr int labelTop = 396;

constexpr std::uint32_t background = 0x141414;
constexpr std::uint32_t panel = 0x202020;
constexpr std::uint32_t warnShade = 0x3a3522;
constexpr std::uint32_t extendedShade = 0x5a3a12;
constexpr std::uint32_t failShade = 0x6a1616;
constexpr std::uint32_t lumaColour = 0xe8e8e8;
constexpr std::uint32_t generalColour = 0xf0f0f0;
constexpr std::uint32_t redColour = 0xff4040;
constexpr std::uint32_t failLimit = 0xff6060;
constexpr std::uint32_t warnLimit = 0xe0c040;
constexpr std::uint32_t textColour = 0xc8c8c8;

// ------------------------------------------------------------- drawing

void fill(RgbImage& image, int x0, int y0, int w, int h, std::uint32_t colour) {
  // Clipping to the image here lets callers pass rectangles that hang over an edge; what lies
  // outside is dropped, and an empty overlap draws nothing.
  for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
      // Pixels are stored row by row, three bytes each in the order red, green, blue. The cast
      // comes first so that the whole offset is computed as std::size_t.
      std::uint8_t* p = &image.rgb[3 * (static_cast<std::size_t>(y) * image.width + x)];
      p[0] = static_cast<std::uint8_t>(colour >> 16);
      p[1] = static_cast<std::uint8_t>(colour >> 8);
      p[2] = static_cast<std::uint8_t>(colour);
    }
}

// A 3 x 5 pixel font, rows top to bottom, '#' lit: capitals, digits, a few signs.
const std::array<const char*, 128>& glyphs() {
  static const std::array<const char*, 128> font = [] {
    // Value-initialised, so a character without an entry below stays a null pointer, which
    // drawText tests for. Each entry must have exactly 15 characters, because drawText reads that
    // many.
    std::array<const char*, 128> g{};
    g['A'] = ".#.#.#####.##.#";
    g['B'] = "##.#.###.#.###.";
    g['C'] = ".###..#..#...##";
    g['D'] = "##.#.##.##.###.";
    g['E'] = "####..##.#..###";
    g['F'] = "####..##.#..#..";
    g['G'] = ".###..#.##.#.##";
    g['H'] = "#.##.#####.##.#";
    g['I'] = "###.#..#..#.###";
    g['J'] = "..#..#..##.#.#.";
    g['K'] = "#.##.###.#.##.#";
    g['L'] = "#..#..#..#..###";
    g['M'] = "#.########.##.#";
    g['N'] = "##.#.##.##.##.#";
    g['O'] = ".#.#.##.##.#.#.";
    g['P'] = "##.#.###.#..#..";
    g['Q'] = ".#.#.##.###..##";
    g['R'] = "##.#.###.#.##.#";
    g['S'] = ".###...#...###.";
    g['T'] = "###.#..#..#..#.";
    g['U'] = "#.##.##.##.####";
    g['V'] = "#.##.##.##.#.#.";
    g['W'] = "#.##.########.#";
    g['X'] = "#.##.#.#.#.##.#";
    g['Y'] = "#.##.#.#..#..#.";
    g['Z'] = "###..#.#.#..###";
    g['0'] = "####.##.##.####";
    g['1'] = ".#.##..#..#.###";
    g['2'] = "##...#.#.#..###";
    g['3'] = "##...#.#...###.";
    g['4'] = "#.##.####..#..#";
    g['5'] = "####..##...###.";
    g['6'] = ".###..####.####";
    g['7'] = "###..#.#..#..#.";
    g['8'] = "####.#####.####";
    g['9'] = "####.####..###.";
    g['-'] = "......###......";
    g['.'] = ".............#.";
    g[':'] = "....#.....#....";
    g['/'] = "..#..#.#.#..#..";
    g[' '] = "...............";
    return g;
  }();
  return font;
}

constexpr int textScale = 2;
// Three columns of glyph and one blank, at two pixels each: 8 pixels per character.
constexpr int glyphAdvance = 4 * textScale;

// Counts the blank column after the last character too, so right-aligned text ends 2 pixels short
// of the margin.
int textWidth(const std::string& text) { return static_cast<int>(text.size()) * glyphAdvance; }

void drawText(RgbImage& image, int x, int y, const std::string& text, std::uint32_t colour) {
  for (const char raw : text) {
    // Lower case is drawn with the capitals' glyphs. The cast matters because toupper is undefined
    // for negative char values other than EOF.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    // The bound keeps bytes from 128 up from indexing past the end of the font table.
    const char* glyph = static_cast<unsigned char>(c) < 128 ? glyphs()[static_cast<unsigned char>(c)] : nullptr;
    if (glyph)
      for (int cell = 0; cell < 15; ++cell)
        if (glyph[cell] == '#') fill(image, x + (cell % 3) * textScale, y + (cell / 3) * textScale, textScale, textScale, colour);
    // Moves on even when nothing was drawn, so that the space taken agrees with textWidth.
    x += glyphAdvance;
  }
}

// ------------------------------------------------------------ contents

// The scene each effect draws, as the plot names it.
std::string sceneName(EffectFunc effect) {
  // Scenes are recognised by the address of their drawing function. Several functions may share a
  // name, as the three intro ones do, and drawLabels then treats them as one scene.
  static const std::pair<EffectFunc, const char*> names[] = {
      {matorender, "worm"},        {intro_flares_only, "intro"}, {intro_frame, "intro"},
      {intro_render_name, "intro"}, {skrollikuva, "title"},      {plasma, "plasma"},
      {noiseplasma, "noise plasma"}, {sphere_render, "sphere"},  {alpakka_render, "alpaca"},
      {terrain_render, "landscape"}, {terrain_sunrise_render, "sunrise"}, {tunnel_render, "tunnel"},
      {tunnel2_render, "tunnel 2"}, {wobble3, "wobble"},         {fill_sine_layers, "greetings"},
      {planes2_render, "planes"},  {planes_render, "planes 2"},  {makenoise, "noise"},
      {end_logo_overlay, "end logos"},
  };
  for (const auto& [function, name] : names)
    if (function == effect) return name;
  // An effect not in the table gets an empty name, which drawLabels skips.
  return {};
}

int columnOf(std::size_t frame, std::size_t frames) {
  // Scales the frame index to the plot width, rounding down: of 12080 frames, 0 to 9 share column
  // 56 and the last lands on 56 + 1207 = 1263, the panel's last column. With fewer frames than
  // columns some columns stay unused. The max avoids a division by zero when there are no frames.
  return left + static_cast<int>(frame * static_cast<std::size_t>(plotWidth) / std::max<std::size_t>(frames, 1));
}

std::uint32_t shadeOf(FlashVerdict verdict) {
  switch (verdict) {
    case FlashVerdict::Fail: return failShade;
    case FlashVerdict::Extended: return extendedShade;
    case FlashVerdict::Warn: return warnShade;
    case FlashVerdict::Pass: break;
  }
  return panel;
}

// Higher rates give smaller y: 0 is at 380, 4 at 330, 6 at 305. Anything above 12 is held at 230,
// the top of the panel.
int rateY(int perSecond) { return rateTop + rateHeight - std::min(perSecond, rateScale) * rateHeight / rateScale; }

// Later fills cover earlier ones, so the order is panel, shading, then limit lines, which stay
// visible across shaded stretches.
void drawPanels(RgbImage& image, const std::vector<FlashFrame>& frames) {
  fill(image, left, lumaTop, plotWidth, lumaHeight, panel);
  fill(image, left, rateTop, plotWidth, rateHeight, panel);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int x = columnOf(i, frames.size());
    // Skipping these keeps a passing frame from wiping out the shade of another frame in the same
    // column. Among the shaded frames of one column the last one wins.
    if (frames[i].verdict == FlashVerdict::Pass) continue;
    const std::uint32_t shade = shadeOf(frames[i].verdict);
    fill(image, x, lumaTop, 1, lumaHeight, shade);
    fill(image, x, rateTop, 1, rateHeight, shade);
  }
  // The limits: more than 6 a second fails, 4 to 6 warn.
  fill(image, left, rateY(6) - 1, plotWidth, 2, failLimit);
  fill(image, left, rateY(4), plotWidth, 1, warnLimit);
}

void drawCurves(RgbImage& image, const std::vector<FlashFrame>& frames) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int x = columnOf(i, frames.size());
    // Maps luminance 0 to the panel's bottom row, 189, and 1 to its top row, 40; 0.5 gives 189 -
    // 74 = 115. It relies on luminance staying within 0 to 1.
    const int lumaY = lumaTop + lumaHeight - 1 - static_cast<int>(frames[i].luminance * (lumaHeight - 1));
    fill(image, x, lumaY, 1, 2, lumaColour);
    fill(image, x, rateY(frames[i].transitions) - 1, 1, 2, generalColour);
    // Drawn after the general curve, so red covers white where the two rates are equal. Zero is
    // left out, or red would hide the white curve along the bottom.
    if (frames[i].redTransitions > 0) fill(image, x, rateY(frames[i].redTransitions) - 1, 1, 2, redColour);
  }
}

void drawLabels(RgbImage& image, const std::vector<FrameTime>& times) {
  drawText(image, left, lumaTop - 16, "mean luminance 0-1", textColour);
  drawText(image, left, rateTop - 16, "transitions a second: white general, red red", textColour);
  drawText(image, width - right - textWidth("more than 6 fails, 4-6 warn"), rateTop - 16, "more than 6 fails, 4-6 warn",
           failLimit);
  std::string shown;
  int row = 0;
  int lastEnd = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // The key stored with each frame indexes the timeline directly, so it must be a valid position
    // there.
    const std::string name = sceneName(timeline()[static_cast<std::size_t>(times[i].key)].effect);
    // A label is due only when the name changes. Frames without a name leave shown as it is, so a
    // scene that resumes after them is not labelled twice.
    if (name.empty() || name == shown) continue;
    shown = name;
    const int x = columnOf(i, times.size());
    // A label that would start before the furthest end so far moves down a row, wrapping after
    // three. "intro" at x = 56 reserves up to 58 + 40 + 4 = 102, so a scene starting at 90 goes to
    // row 1 and one at 110 returns to row 0.
    row = x < lastEnd ? (row + 1) % 3 : 0;
    fill(image, x, rateTop + rateHeight, 1, 6 + row * 14, textColour);
    drawText(image, x + 2, labelTop + row * 14, name, textColour);
    // The maximum keeps a short label from pulling the end back behind a longer one in another
    // row.
    lastEnd = std::max(lastEnd, x + 2 + textWidth(name) + 4);
  }
  if (!times.empty()) {
    // The start is cut to whole seconds and the end rounded to the nearest: 0.9 to 61.6 reads "0
    // to 62".
    const std::string span = "seconds " + std::to_string(static_cast<int>(times.front().seconds)) + " to " +
                             std::to_string(static_cast<int>(times.back().seconds + 0.5));
    drawText(image, width - right - textWidth(span), height - 16, span, textColour);
  }
}

// Which viewing the flashes were counted for, and what that makes a flash.
void drawViewing(RgbImage& image, const FlashViewing& viewing) {
  const FieldBlock block = fieldBlock(viewing);
  const std::string text = "viewing " + viewing.name + ": " + std::to_string(block.cells) + " of any " +
                           std::to_string(block.width) + " x " + std::to_string(block.height) + " cells";
  drawText(image, width - right - textWidth(text), lumaTop - 16, text, textColour);
}

}  // namespace

// Panels come first because they would paint over the curves. times and frames must describe the
// same frames in the same order, since each list is spread over the width by its own length.
RgbImage flashPlot(const std::vector<FrameTime>& times, const std::vector<FlashFrame>& frames,
                   const FlashViewing& viewing) {
  RgbImage image(width, height, background);
  drawPanels(image, frames);
  drawCurves(image, frames);
  drawLabels(image, times);
  drawViewing(image, viewing);
  return image;
}
