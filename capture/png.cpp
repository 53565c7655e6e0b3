// glowtessera-capture: pictures of frames and their PNG files.
#include "capture/png.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace {

using EncoderContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Throws OutputError with libspng's text when rc is an error.
void check(int rc, const OutputFile& file) {
  if (rc != 0) throw OutputError("cannot encode " + file.path() + ": " + spng_strerror(rc));
}

}  // namespace

RgbImage::RgbImage(int w, int h, std::uint32_t background)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = static_cast<std::uint8_t>(background >> 16);
    rgb[i + 1] = static_cast<std::uint8_t>(background >> 8);
    rgb[i + 2] = static_cast<std::uint8_t>(background);
  }
}

void paintFrame(RgbImage& image, const Frame& frame, int left, int top, int cell) {
  for (int y = 0; y < 16 * cell; ++y) {
    std::uint8_t* row = &image.rgb[(static_cast<std::size_t>(top + y) * image.width + left) * 3];
    for (int x = 0; x < 16 * cell; ++x) {
      const std::uint32_t word = frame[static_cast<std::size_t>(y / cell * 16 + x / cell)];
      row[3 * x] = static_cast<std::uint8_t>(word >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(word >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(word);
    }
  }
}

void writePng(OutputFile& file, const RgbImage& image) {
  EncoderContext context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!context) throw OutputError("cannot encode " + file.path() + ": out of memory");
  spng_ctx* ctx = context.get();
  check(spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1), file);
  // Pictures of flat squares: most rows repeat the one above. The "up"
  // filter alone is about four times faster than trying every filter and
  // compresses them as well.
  check(spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP), file);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(image.width);
  header.height = static_cast<std::uint32_t>(image.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  check(spng_set_ihdr(ctx, &header), file);
  check(spng_encode_image(ctx, image.rgb.data(), image.rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), file);
  std::size_t size = 0;
  int rc = 0;
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx, &size, &rc), std::free);
  check(rc, file);
  file.write(png.get(), size);
}
