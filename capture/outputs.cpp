// glowtessera-capture: every output the command line asks for, as one sink.
#include "capture/outputs.h"

#include "capture/panel_output.h"
#include "capture/png_output.h"
#include "capture/raw_output.h"
#include "capture/storyboard.h"
#include "capture/video_output.h"

// Gathers the requested outputs in one list, through which each frame, finish() and commit() pass
// in the order built here. If one constructor throws, the outputs already in the list are
// destroyed, which removes their traces.
Outputs::Outputs(const CaptureOptions& options, const RunPlan& plan) {
  // Looked up before anything is opened, so a missing ffmpeg leaves nothing to undo.
  const std::string ffmpeg = options.videoPath.empty() ? std::string() : requireFfmpeg();
  // Panels first: an unknown host ends the run before any file is opened.
  if (!options.panels.empty()) outputs_.push_back(std::make_unique<PanelOutput>(options.panels, options.fps));
  if (!options.rawPath.empty()) outputs_.push_back(std::make_unique<RawOutput>(options.rawPath));
  if (!options.pngDir.empty()) outputs_.push_back(std::make_unique<PngOutput>(options.pngDir, options.size));
  if (!options.storyboardPath.empty()) outputs_.push_back(std::make_unique<StoryboardOutput>(options.storyboardPath));
  if (!options.videoPath.empty()) {
    const VideoSettings settings{options.videoFormat, options.fps, options.size, plan.chapters};
    auto video = std::make_unique<VideoOutput>(ffmpeg, options.videoPath, settings);
    // The list owns the output; the plain pointer stays valid because outputs_ never drops an
    // element while this object lives.
    video_ = video.get();
    outputs_.push_back(std::move(video));
  }
  if (wantsFlashAnalysis(options)) {
    auto flash = std::make_unique<FlashReportOutput>(options.flashReportPath, options.flashPlotPath, options.fps,
                                                     options.flashViewing);
    flash_ = flash.get();
    outputs_.push_back(std::move(flash));
  }
}

void Outputs::write(const CapturedFrame& frame) {
  for (const auto& output : outputs_) output->write(frame);
}

void Outputs::finish() {
  for (const auto& output : outputs_) output->finish();
}

void Outputs::commit() {
  // An error here stops the loop: outputs earlier in the list are already in place, later ones
  // stay uncommitted.
  for (const auto& output : outputs_) output->commit();
}

// False as well when no analysis was asked for.
bool Outputs::flashFailed() const { return flash_ && flash_->failed(); }

std::optional<std::uint64_t> Outputs::framesEncoded() const {
  if (!video_) return std::nullopt;
  return video_->framesEncoded();
}

// Returns at once without a video, and tick is then not called.
void Outputs::awaitEncoder(const std::function<void()>& tick) {
  if (video_) video_->awaitEncoder(tick);
}
