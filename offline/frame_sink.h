// glowtessera: where frames of a run on the virtual clock go.
#pragma once

#include <cstdint>

#include "pixel/utils.h"

// One frame as the window would have shown it, with where it sits in the run.
struct CapturedFrame {
  const Frame& pixels;
  std::uint32_t position;      // samplePos of this frame
  std::uint32_t nextPosition;  // where the clock goes next without a restart
  std::int64_t key;            // current timeline key
  int scriptPass;              // 0 for the first pass, then one more per restart
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void write(const CapturedFrame& frame) = 0;
};
