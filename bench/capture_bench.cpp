// glowtessera-capture: how long a whole run of the script takes.
//
// Build and run:
//   cmake --build build --target glowtessera-capture-bench
//   ./build/tools/capture/glowtessera-capture-bench
#include <benchmark/benchmark.h>

#include "offline/virtual_run.h"
#include "capture/raw_output.h"
#include "flash/flash_analysis.h"

namespace {

// Looks at every frame so that nothing is optimised away, keeps none.
class DiscardingSink final : public FrameSink {
 public:
  void write(const CapturedFrame& frame) override { benchmark::DoNotOptimize(frame.pixels[0]); }
};

// The frame loop alone: core, scenes and the virtual clock.
void wholeRun(benchmark::State& state) {
  const CaptureSettings settings{static_cast<std::uint32_t>(state.range(0)), std::nullopt, 1};
  DiscardingSink sink;
  std::uint64_t frames = 0;
  for (auto _ : state) frames = runCapture(settings, sink);
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(wholeRun)->Arg(60)->Arg(144)->Unit(benchmark::kMillisecond);

// The same in gentle mode: the limiter's cost on top of the frame loop.
void wholeRunGentle(benchmark::State& state) {
  const CaptureSettings settings{static_cast<std::uint32_t>(state.range(0)), std::nullopt, 1, true};
  DiscardingSink sink;
  for (auto _ : state) runCapture(settings, sink);
}
BENCHMARK(wholeRunGentle)->Arg(60)->Arg(144)->Unit(benchmark::kMillisecond);

// Every frame through the flash analysis, as --flash-report and --flash-check do.
class AnalysingSink final : public FrameSink {
 public:
  explicit AnalysingSink(std::uint32_t fps) : analysis_(fps) {}
  void write(const CapturedFrame& frame) override { analysis_.add(frame.pixels); }
  std::size_t finish() { return analysis_.finish().size(); }

 private:
  FlashAnalysis analysis_;
};

void wholeRunFlashAnalysis(benchmark::State& state) {
  const CaptureSettings settings{60, std::nullopt, 1};
  for (auto _ : state) {
    AnalysingSink sink(settings.fps);
    runCapture(settings, sink);
    benchmark::DoNotOptimize(sink.finish());
  }
}
BENCHMARK(wholeRunFlashAnalysis)->Unit(benchmark::kMillisecond);

// What --raw /dev/null costs on top: byte order and writes.
void wholeRunToRaw(benchmark::State& state) {
  const CaptureSettings settings{60, std::nullopt, 1};
  for (auto _ : state) {
    RawOutput raw("/dev/null");
    runCapture(settings, raw);
    raw.finish();
  }
}
BENCHMARK(wholeRunToRaw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
