// glowtessera-capture: the files and folders a capture fills.
#pragma once

#include "offline/frame_sink.h"

// A file or folder the capture fills. Nothing appears under the requested
// name before commit(); destroying an uncommitted output removes its traces.
class Output : public FrameSink {
 public:
  // Completes the output after the last frame; throws OutputError.
  virtual void finish() = 0;
  // Puts the finished output under its requested name; throws OutputError.
  virtual void commit() = 0;
};
