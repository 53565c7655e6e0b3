// glowtessera-capture: --png, one picture per frame, --size pixels square.
#pragma once

#include <cstdint>
#include <string>

#include "capture/output.h"
#include "capture/png.h"

class PngOutput final : public Output {
 public:
  // Creates dir when it does not exist yet; throws OutputError.
  PngOutput(std::string dir, int size);

  void write(const CapturedFrame& frame) override;
  // Each file is complete and in place as soon as it is written.
  void finish() override {}
  void commit() override {}

 private:
  std::string dir_;
  RgbImage image_;
  int cell_;
  std::uint64_t count_ = 0;
};
