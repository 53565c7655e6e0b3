// glowtessera-capture: the flash analysis of a capture as CSV and a summary.
#include "capture/flash_report.h"

#include <cstdio>

#include "capture/flash_plot.h"
#include "timeline/timeline.h"

namespace {

// Records each captured frame's time while feeding its pixels to the flash analysis, then turns
// the results into CSV rows, a plot and a text summary. Entry i of times_ and entry i of frames_
// belong to the same frame, and the reports rely on that pairing. write comes first for each
// frame; finish then fills frames_ and produces the reports, and commit follows for the files that
// were asked for.
std::string formatted(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// "12.3-15.0 s, 20.1-20.5 s", stretches less than a second apart shown as
// one, and the seconds the stretches themselves cover.
std::string listed(const std::vector<FrameStretch>& stretches, const std::vector<FrameTime>& times, std::uint32_t fps,
                   double& seconds) {
  std::vector<FrameStretch> shown;
  seconds = 0;
  for (const FrameStretch& stretch : stretches) {
    // Both ends belong to the stretch, hence the + 1: frames 60 to 89 at 60 fps are 30 frames, 0.5
    // s. The sum is taken before merging, so joined gaps are not counted.
    seconds += static_cast<double>(stretch.last - stretch.first + 1) / fps;
    // Needs the stretches in ascending order. After one ending at frame 89, at 60 fps, a start at
    // 149 is joined (59 frames between) and one at 150 is listed apart.
    if (!shown.empty() && stretch.first <= shown.back().last + fps)
      shown.back().last = stretch.last;
    else
      shown.push_back(stretch);
  }
  std::string text;
  for (const FrameStretch& stretch : shown) {
    if (!text.empty()) text += ", ";
    // A frame's time is its start, so one frame's length is added to reach the end of the last
    // one.
    text += formatted("%.1f-%.1f s", times[stretch.first].seconds, times[stretch.last].seconds + 1.0 / fps);
  }
  return text;
}

}  // namespace

std::string flashCsv(const std::vector<FrameTime>& times, const std::vector<FlashFrame>& frames) {
  std::string text = "time,bar,luminance,red,changed_area,transitions,red_transitions,verdict\n";
  char row[160];
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FlashFrame& f = frames[i];
    std::snprintf(row, sizeof row, "%.4f,%lld,%.4f,%.2f,%.4f,%d,%d,%s\n", times[i].seconds,
                  static_cast<long long>(times[i].bar), f.luminance, f.red, f.changedArea, f.transitions,
                  f.redTransitions, verdictName(f.verdict));
    text += row;
  }
  return text;
}

std::string flashSummary(const std::vector<FrameTime>& times, const std::vector<FlashFrame>& frames, std::uint32_t fps,
                         const FlashViewing& viewing) {
  double failing = 0;
  double extended = 0;
  const std::string failures = listed(stretchesOf(frames, {FlashVerdict::Fail}), times, fps, failing);
  const std::string stretches = listed(stretchesOf(frames, {FlashVerdict::Extended}), times, fps, extended);
  std::string text = "flash analysis of " + std::to_string(frames.size()) + " frames\n";
  text += "  viewing: " + describeViewing(viewing) + "\n";
  text += formatted("  failing: %.1f s", failing) + (failures.empty() ? "" : " (" + failures + ")") + "\n";
  text += formatted("  extended flashing: %.1f s", extended) + (stretches.empty() ? "" : " (" + stretches + ")") + "\n";
  text += std::string("  verdict: ") + runVerdict(frames) + "\n";
  return text;
}

FlashReportOutput::FlashReportOutput(const std::string& csvPath, const std::string& plotPath, std::uint32_t fps,
                                     const FlashViewing& viewing)
    : analysis_(fps, viewing), fps_(fps), viewing_(viewing) {
  // An empty path leaves the pointer null, which finish and commit test before using it.
  if (!csvPath.empty()) csv_ = std::make_unique<OutputFile>(csvPath);
  if (!plotPath.empty()) plot_ = std::make_unique<OutputFile>(plotPath);
}

void FlashReportOutput::write(const CapturedFrame& frame) {
  analysis_.add(frame.pixels);
  // The position counts samples at 44100 a second: 88200 becomes 2.0 s.
  times_.push_back({frame.position / 44100.0, musPos(frame.position).bar, frame.key});
}

void FlashReportOutput::finish() {
  frames_ = analysis_.finish();
  if (csv_) {
    const std::string text = flashCsv(times_, frames_);
    csv_->write(text.data(), text.size());
  }
  if (plot_) writePng(*plot_, flashPlot(times_, frames_, viewing_));
  std::fputs(flashSummary(times_, frames_, fps_, viewing_).c_str(), stderr);
}

void FlashReportOutput::commit() {
  if (csv_) csv_->commit();
  if (plot_) plot_->commit();
}

// Meaningful only after finish, because frames_ is empty until then.
bool FlashReportOutput::failed() const { return std::string(runVerdict(frames_)) == "fail"; }
