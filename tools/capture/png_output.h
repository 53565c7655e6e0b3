// glowtessera-capture: --png, one 512 x 512 picture per frame.
#pragma once

#include <cstdint>
#include <string>

#include "output.h"
#include "png.h"

class PngOutput final : public Output {
 public:
  // Creates dir when it does not exist yet; throws OutputError.
  explicit PngOutput(std::string dir);

  void write(const CapturedFrame& frame) override;
  // Each file is complete and in place as soon as it is written.
  void finish() override {}
  void commit() override {}

 private:
  std::string dir_;
  RgbImage image_;
  std::uint64_t count_ = 0;
};
