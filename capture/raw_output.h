// glowtessera-capture: --raw, every frame as 1024 bytes.
#pragma once

#include <string>
#include <vector>

#include "capture/output.h"
#include "capture/output_file.h"

// Gathers frames as bytes in pending_ and writes them to file_ in batches; commit does not flush,
// so finish must come before it.
class RawOutput final : public Output {
 public:
  explicit RawOutput(const std::string& path) : file_(path) {}

  void write(const CapturedFrame& frame) override;
  void finish() override { flush(); }
  void commit() override { file_.commit(); }

 private:
  void flush();

  OutputFile file_;
  std::vector<std::uint8_t> pending_;
};
