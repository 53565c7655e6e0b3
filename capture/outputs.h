// glowtessera-capture: every output the command line asks for, as one sink.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture/flash_report.h"
#include "capture/output.h"
#include "capture/options.h"
#include "capture/run_plan.h"

class VideoOutput;

class Outputs final : public Output {
 public:
  // Opens every requested output before any frame is made; throws
  // OutputError when one cannot be written or ffmpeg is missing, PanelError
  // when a panel's host cannot be resolved.
  // plan: the run's frames and chapters, for the video.
  Outputs(const CaptureOptions& options, const RunPlan& plan);

  void write(const CapturedFrame& frame) override;
  void finish() override;
  // Puts every output in place; only after all of them have finished.
  void commit() override;

  // After finish: whether the flash analysis ran and the run failed it.
  bool flashFailed() const;
  // The frames the video's encoder has taken in; none without a video.
  std::optional<std::uint64_t> framesEncoded() const;
  // After the last frame: calls tick while the video's encoder finishes
  // (VideoOutput::awaitEncoder).
  void awaitEncoder(const std::function<void()>& tick);

 private:
  std::vector<std::unique_ptr<Output>> outputs_;
  FlashReportOutput* flash_ = nullptr;  // one of outputs_, when asked for
  VideoOutput* video_ = nullptr;  // the same
};
