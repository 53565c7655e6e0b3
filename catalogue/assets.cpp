// glowtessera: embedded catalogue and PNG decoding.
#include "catalogue/assets.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// One list of assets, included under three definitions of GT_ASSET, yields the linked-in byte
// ranges, an Embedded object for each and the catalogue of pointers to them, so the three cannot
// drift apart. Pictures come out of those ranges through loadEmbed, which calls decodePng and ends
// the program where decodePng merely reports an error.
#define GT_ASSET(symbol, file)                                    \
  extern "C" const std::uint8_t gt_asset_##symbol##_begin[];      \
  extern "C" const std::uint8_t gt_asset_##symbol##_end[];
#include "asset_list.inc"
#undef GT_ASSET

namespace assets {

// The header's extern declaration gives these constants external linkage; const alone would keep
// them private to this file.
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

std::optional<Picture> decodePng(const std::uint8_t* data, std::size_t size, std::string* error) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  auto fail = [error](int code) -> std::optional<Picture> {
    if (error) *error = spng_strerror(code);
    return std::nullopt;
  };
  if (!ctx) return fail(SPNG_EMEM);
  // The embedded pictures are small; refuse absurd headers from broken data
  // before reserving the pixels they claim (2048 x 2048 is 16 MiB of RGBA).
  spng_set_image_limits(ctx.get(), 1 << 11, 1 << 11);
  // At most 16 MiB for one chunk and 64 MiB for all the chunks kept in memory.
  spng_set_chunk_limits(ctx.get(), 1 << 24, 1 << 26);
  if (int rc = spng_set_png_buffer(ctx.get(), data, size)) return fail(rc);
  spng_ihdr ihdr{};
  if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return fail(rc);
  std::size_t outSize = 0;
  if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &outSize)) return fail(rc);
  std::vector<std::uint8_t> rgba(outSize);
  // SPNG_DECODE_TRNS turns a tRNS chunk into alpha; without it such pictures would come out
  // opaque.
  if (int rc = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return fail(rc);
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
