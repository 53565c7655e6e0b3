// glowtessera: the demo's own frame loop on a virtual clock.
#include "offline/virtual_run.h"

#include "playback/audio.h"
#include "timeline/demo.h"
#include "timeline/display.h"
#include "timeline/timeline.h"

namespace {

// Unwinds out of the frame loop when the script ends for the last time.
struct ScriptEnded {};

// The core's window on the capture: frames go to the sink, a restart moves
// the virtual clock, the end of the script ends the run.
class CaptureFrontEnd final : public FrontEnd {
 public:
  CaptureFrontEnd(const CaptureSettings& settings, FrameSink& sink)
      : settings_(settings), sink_(sink), clock_(settings.fps) {}

  void exitDemo() override { throw ScriptEnded{}; }

  // Loop mode's jumpTo(0). Before the last pass, loop mode is switched off
  // so that its end goes through exit_demo like a run without loop.
  std::uint32_t seekTo(std::uint32_t samples) override {
    clock_.restart(samples);
    ++scriptPass_;
    if (scriptPass_ == settings_.loops - 1) loopMode = false;
    return seekTarget(samples);
  }

  void render(Frame frame) override {
    if (settings_.bars && !settings_.bars->contains(currentFrameKey().bar)) return;
    sink_.write({frame, clock_.position(), clock_.nextPosition(), currentKeyIndex(), scriptPass_});
    ++frames_;
  }

  VirtualClock& clock() { return clock_; }
  int scriptPass() const { return scriptPass_; }
  std::uint64_t frames() const { return frames_; }

 private:
  const CaptureSettings& settings_;
  FrameSink& sink_;
  VirtualClock clock_;
  int scriptPass_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace

std::uint64_t runCapture(const CaptureSettings& settings, FrameSink& sink, const PassObserver& observer) {
  CaptureFrontEnd frontEnd(settings, sink);
  setFrontEnd(frontEnd);
  actualFPS = settings.fps;
  loopMode = settings.loops > 1;
  gentleMode = settings.gentle;
  startFreshPass();
  try {
    for (;;) {
      samplePos.store(frontEnd.clock().position(), std::memory_order_relaxed);
      runFrame();
      if (observer)
        observer({frontEnd.scriptPass(), frontEnd.clock().position(), currentFrameKey().bar, frontEnd.frames()});
      frontEnd.clock().advance();
    }
  } catch (const ScriptEnded&) {
  }
  return frontEnd.frames();
}

std::uint32_t scriptEndPosition() { return sampleNum(timeline().back()); }
