// A front end for tests: a scripted clock, recorded frames and seeks, and an
// end of the demo that unwinds instead of ending the process.
#pragma once

#include <cstdint>
#include <vector>

#include "playback/audio.h"
#include "timeline/demo.h"

struct DemoEnded {};

class TestFrontEnd : public FrontEnd {
 public:
  void exitDemo() override { throw DemoEnded{}; }
  std::uint32_t seekTo(std::uint32_t samples) override {
    seeks.push_back(samples);
    return seekTarget(samples);
  }
  void render(Frame frame) override { frames.push_back(frame); }

  // Runs one frame with the clock at position.
  void frameAt(std::uint32_t position) {
    samplePos.store(position);
    runFrame();
  }

  std::vector<std::uint32_t> seeks;
  std::vector<Frame> frames;
};
