// glowtessera: PNG files of pictures, through libspng, the same bytes on every run.
#include "pngwrite/png.h"

#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

using EncoderContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Throws PngError with libspng's text when status is an error.
void check(int status) {
  if (status != 0) throw PngError(spng_strerror(status));
}

// Each branch sets one option and leaves the other at libspng's default; both must be settled
// before encoding starts.
void setEffort(spng_ctx* ctx, PngEffort effort) {
  if (effort == PngEffort::Smallest)
    check(spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 9));
  else
    check(spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP));
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& samples, int width, int height,
                                    PngColour colour, PngEffort effort) {
  // The context is freed on every way out, including a throw from check.
  EncoderContext context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!context) throw PngError("out of memory");
  spng_ctx* ctx = context.get();
  check(spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1));
  setEffort(ctx, effort);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height);
  header.bit_depth = 8;
  header.color_type = colour == PngColour::Rgba ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  check(spng_set_ihdr(ctx, &header));
  // SPNG_FMT_PNG takes the samples in the header's own layout, so their size must be width *
  // height * 3, or * 4 for Rgba: 2 x 2 Rgb needs 12 bytes. Any other size is an error that check
  // throws.
  check(spng_encode_image(ctx, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));
  std::size_t size = 0;
  int status = 0;
  // libspng hands over a malloc'd buffer that the caller must free, so it gets an owner before
  // check can throw.
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx, &size, &status), std::free);
  check(status);
  const auto* bytes = static_cast<const std::uint8_t*>(png.get());
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

void writePngFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // A failed open makes the write do nothing, and the test after it reports either failure.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw PngError("cannot write " + path);
}
