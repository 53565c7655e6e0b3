// glowtessera: embedded catalogue and PNG decoding.
#include "engine/assets.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// Turns the embedded files into objects and PNG data into pixels. One asset list is included three
// times, with GT_ASSET redefined before each pass: it declares the begin and end symbols, then
// builds an Embedded object from each pair, then collects the objects' addresses for catalogue.
// decodePng reports a failure to its caller, while loadEmbed wraps it for embedded files and ends
// the program instead. Both give a Picture, which holds RGBA bytes row by row.
#define GT_ASSET(symbol, file)                                    \
  extern "C" const std::uint8_t gt_asset_##symbol##_begin[];      \
  extern "C" const std::uint8_t gt_asset_##symbol##_end[];
#include "asset_list.inc"
#undef GT_ASSET

namespace assets {

#define GT_ASSET(symbol, file) const Embedded symbol{gt_asset_##symbol##_begin, gt_asset_##symbol##_end, file};
#include "asset_list.inc"
#undef GT_ASSET

const std::vector<const Embedded*>& catalogue() {
#define GT_ASSET(symbol, file) &symbol,
  static const std::vector<const Embedded*> all{
#include "asset_list.inc"
  };
#undef GT_ASSET
  return all;
}

}  // namespace assets

Picture::Picture(int width, int height, int colorType, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), colorType_(colorType), rgba_(std::move(rgba)) {}

Pixel16 Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  const std::uint32_t a = p[3];
  // Widens 8 bits to 16 (255 * 257 = 65535) and multiplies by alpha: c = 128 with a = 128 gives
  // 16512. The largest product, 255 * 257 * 255, still fits 32 bits.
  auto premultiplied = [a](std::uint32_t c) { return (c * 257 * a) / 255; };
  return {premultiplied(p[0]), premultiplied(p[1]), premultiplied(p[2]), a * 257};
}

// Only x is reversed: in a row 4 pixels wide, pixel 0 takes pixel 3. The four bytes within a pixel
// keep their order.
Picture Picture::mirrored() const {
  std::vector<std::uint8_t> flipped(rgba_.size());
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      for (int c = 0; c < 4; ++c)
        flipped[(static_cast<std::size_t>(y) * width_ + x) * 4 + c] =
            rgba_[(static_cast<std::size_t>(y) * width_ + (width_ - 1 - x)) * 4 + c];
  return Picture(width_, height_, colorType_, std::move(flipped));
}

std::optional<Picture> decodePng(const std::uint8_t* data, std::size_t size, std::string* error) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  // spng calls return 0 on success, so a nonzero rc ends here. error may be null, and it is not
  // touched on success.
  auto fail = [error](int code) -> std::optional<Picture> {
    if (error) *error = spng_strerror(code);
    return std::nullopt;
  };
  if (!ctx) return fail(SPNG_EMEM);
  // The embedded pictures are small; refuse absurd headers from broken data.
  spng_set_image_limits(ctx.get(), 1 << 14, 1 << 14);
  spng_set_chunk_limits(ctx.get(), 1 << 24, 1 << 26);
  if (int rc = spng_set_png_buffer(ctx.get(), data, size)) return fail(rc);
  spng_ihdr ihdr{};
  if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return fail(rc);
  std::size_t outSize = 0;
  if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &outSize)) return fail(rc);
  std::vector<std::uint8_t> rgba(outSize);
  if (int rc = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return fail(rc);
  // The pixels are RGBA whatever the file's own layout; color_type keeps what the header said.
  return Picture(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), ihdr.color_type, std::move(rgba));
}

Picture loadEmbed(const assets::Embedded& file) {
  std::string error;
  std::optional<Picture> picture = decodePng(file.data(), file.size(), &error);
  if (!picture) {
    std::fprintf(stderr, "%s: %s\n", file.file, error.c_str());
    std::exit(1);
  }
  return std::move(*picture);
}
