/*
 * Turns a picture into PNG bytes in memory with libspng, and writes bytes to a file. Encoding runs
 * in a fixed order: options, then header, then samples, then fetching the finished buffer. The
 * status of these steps goes through check, which turns a failure into an exception, and
 * unique_ptr owners free the context and the buffer on the way out.
 */
#include "png_writer.h"

#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace artgen {

namespace {

using SpngContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

void check(int status, const char* what) {
    if (status != 0) throw std::runtime_error(std::string(what) + ": " + spng_strerror(status));
}

std::vector<std::uint8_t> packedSamples(const Image& image, PngColour colour) {
    const bool alpha = colour == PngColour::Rgba;
    std::vector<std::uint8_t> samples;
    // Widened before multiplying, so the pixel count is computed in size_t, not int.
    samples.reserve(static_cast<std::size_t>(image.width()) * image.height() * (alpha ? 4 : 3));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            samples.insert(samples.end(), {p.r, p.g, p.b});
            if (alpha) samples.push_back(p.a);
        }
    }
    return samples;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& image, PngColour colour) {
    SpngContext ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    if (!ctx) throw std::runtime_error("libspng: out of memory");
    check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), "encode to buffer");
    // Fixed settings, and no time or text chunks, so every run gives the same bytes.
    check(spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9), "compression level");

    // Fields left at zero select the standard compression and filter methods and no interlacing.
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(image.width());
    ihdr.height = static_cast<std::uint32_t>(image.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = colour == PngColour::Rgba ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_ihdr(ctx.get(), &ihdr), "header");

    std::vector<std::uint8_t> samples = packedSamples(image, colour);
    // SPNG_FMT_PNG means the samples are already in the header's layout, so packedSamples and
    // color_type must agree on alpha.
    check(spng_encode_image(ctx.get(), samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
          "encode");

    std::size_t size = 0;
    int status = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &size, &status);
    check(status, "png buffer");
    // libspng hands this buffer to the caller, so it is released with free, after the return value
    // has copied it.
    std::unique_ptr<void, decltype(&std::free)> owned(buffer, &std::free);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that failed to open also ends here, since its stream is already in a failed state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace artgen
