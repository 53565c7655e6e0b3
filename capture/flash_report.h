// glowtessera-capture: --flash-report, --flash-plot and --flash-check, the
// flash analysis of every captured frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/output.h"
#include "capture/output_file.h"
#include "flash/flash_analysis.h"

// Where a captured frame sits in the music, for the report's rows.
struct FrameTime {
  double seconds;
  std::int64_t bar;
  std::int64_t key;  // the timeline key it belongs to
};

class FlashReportOutput final : public Output {
 public:
  // Either path may be empty: that file is not wanted.
  FlashReportOutput(const std::string& csvPath, const std::string& plotPath, std::uint32_t fps,
                    const FlashViewing& viewing);

  void write(const CapturedFrame& frame) override;
  // Writes the files and the summary on standard error.
  void finish() override;
  void commit() override;

  // After finish: whether the run fails the analysis.
  bool failed() const;

 private:
  FlashAnalysis analysis_;
  std::vector<FrameTime> times_;
  std::vector<FlashFrame> frames_;
  std::uint32_t fps_;
  FlashViewing viewing_;
  std::unique_ptr<OutputFile> csv_;
  std::unique_ptr<OutputFile> plot_;
};

// The CSV text of a report: a header, then one row per frame.
std::string flashCsv(const std::vector<FrameTime>& times, const std::vector<FlashFrame>& frames);
// The summary for people: failing seconds, extended stretches, the verdict.
std::string flashSummary(const std::vector<FrameTime>& times, const std::vector<FlashFrame>& frames, std::uint32_t fps,
                         const FlashViewing& viewing);
