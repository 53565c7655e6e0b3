// glowtessera-capture: renders the demo offline to raw frames, PNGs, a video
// and a storyboard, driving the same core as the glowtessera program.
#include <cstdio>

#include "timeline/timeline.h"
#include "capture/interrupt.h"
#include "offline/virtual_run.h"
#include "capture/options.h"
#include "capture/output_file.h"
#include "capture/outputs.h"
#include "panel/sender.h"
#include "capture/progress.h"
#include "capture/run_plan.h"

namespace {

constexpr const char* programName = "glowtessera-capture";

CaptureSettings settingsFrom(const CaptureOptions& options) {
  return {options.fps, options.bars, options.loops, options.gentle};
}

// Returns the exit status: 1 when --flash-check finds the run failing.
int capture(const CaptureOptions& options) {
  const CaptureSettings settings = settingsFrom(options);
  const RunPlan plan = planRun(settings, !options.videoPath.empty());
  Outputs outputs(options, plan);
  {
    ProgressBar progress(options.loops, musPos(scriptEndPosition()).bar, plan.frames);
    PassReport last{};
    runCapture(settings, outputs, [&](const PassReport& report) {
      last = report;
      progress.update(report, outputs.framesEncoded());
      stopIfInterrupted();
    });
    outputs.awaitEncoder([&] {
      progress.update(last, outputs.framesEncoded());
      stopIfInterrupted();
    });
  }
  outputs.finish();
  outputs.commit();
  return options.flashCheck && outputs.flashFailed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = parseCaptureArgs(argc, argv);
  if (parsed.help) {
    std::fputs(captureUsage(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("%s %s\n", programName, GLOWTESSERA_VERSION);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n\n%s", programName, parsed.error.c_str(), captureUsage());
    return 2;
  }
  watchInterrupts();  // a closed pipe now shows up as a write error too
  try {
    return capture(parsed.options);
  } catch (const PanelError& error) {
    std::fprintf(stderr, "%s: %s\n", programName, error.what());
    return 2;
  } catch (const OutputError& error) {
    std::fprintf(stderr, "%s: %s\n", programName, error.what());
    return 1;
  } catch (const CaptureInterrupted& interrupt) {
    std::fprintf(stderr, "%s: interrupted; unfinished outputs removed\n", programName);
    return 128 + interrupt.signal;  // as the shell reports a process ended by that signal
  }
}
