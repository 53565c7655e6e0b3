// glowtessera-capture: where captured frames go.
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

// A file or folder the capture fills. Nothing appears under the requested
// name before commit(); destroying an uncommitted output removes its traces.
class Output : public FrameSink {
 public:
  // Completes the output after the last frame; throws OutputError.
  virtual void finish() = 0;
  // Puts the finished output under its requested name; throws OutputError.
  virtual void commit() = 0;
};
