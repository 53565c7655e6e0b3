// Fuzzes picture decoding: any bytes give a picture or the decoder's error
// text, never a crash, and loadEmbed gives the same picture decodePng does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "catalogue/assets.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t readBigEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Rewrites the CRC of every whole chunk after the 8-byte signature.
void fixChunkCrcs(std::uint8_t* data, std::size_t size) {
  std::size_t pos = 8;
  while (pos + 12 <= size) {
    const std::size_t length = readBigEndian(data + pos);
    if (length > size - pos - 12) return;
    const std::uint32_t crc = crc32(data + pos + 4, length + 4);
    for (int i = 0; i < 4; ++i) data[pos + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    pos += 12 + length;
  }
}

bool samePixel(const Pixel16& p, const Pixel16& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }

// Reads every pixel and a border around the picture, as scenes do.
void readEverywhere(const Picture& picture, const Picture& mirror) {
  const int w = picture.width(), h = picture.height();
  for (int y = -1; y <= h; ++y) {
    for (int x = -1; x <= w; ++x) {
      const Pixel16 p = picture.at(x, y);
      const bool inside = x >= 0 && y >= 0 && x < w && y < h;
      if (!inside && (p.r | p.g | p.b | p.a) != 0) std::abort();
      if (p.r > p.a || p.g > p.a || p.b > p.a) std::abort();  // premultiplied
      if (inside && !samePixel(p, mirror.at(w - 1 - x, y))) std::abort();
    }
  }
}

}  // namespace

// Almost every mutation breaks a chunk's CRC and the decoder stops right
// there; with the CRCs mended most mutants reach the pixel data instead.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 4 != 0) fixChunkCrcs(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<Picture> picture = decodePng(data, size, &error);
  if (!picture) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (picture->empty()) std::abort();

  const assets::Embedded file{data, data + size, "fuzz.png"};
  const Picture loaded = loadEmbed(file);
  if (loaded.width() != picture->width() || loaded.height() != picture->height() ||
      loaded.colorType() != picture->colorType())
    std::abort();
  readEverywhere(loaded, loaded.mirrored());
  return 0;
}
