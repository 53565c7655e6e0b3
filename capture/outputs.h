// glowtessera-capture: every output the command line asks for, as one sink.
#pragma once

#include <memory>
#include <vector>

#include "capture/flash_report.h"
#include "capture/output.h"
#include "capture/options.h"

class Outputs final : public Output {
 public:
  // Opens every requested output before any frame is made; throws
  // OutputError when one cannot be written or ffmpeg is missing, PanelError
  // when a panel's host cannot be resolved.
  explicit Outputs(const CaptureOptions& options);

  void write(const CapturedFrame& frame) override;
  void finish() override;
  // Puts every output in place; only after all of them have finished.
  void commit() override;

  // After finish: whether the flash analysis ran and the run failed it.
  bool flashFailed() const;

 private:
  std::vector<std::unique_ptr<Output>> outputs_;
  FlashReportOutput* flash_ = nullptr;  // one of outputs_, when asked for
};
