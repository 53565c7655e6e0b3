// glowtessera-capture: what the command line asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panel/url.h"
#include "pixel/viewing.h"

#include "offline/virtual_run.h"

enum class VideoFormat { Mp4, Mkv };

struct CaptureOptions {
  std::uint32_t fps = 60;
  std::optional<BarRange> bars;
  int loops = 1;  // script passes; more than one runs the demo's loop mode
  int size = 512;  // pixels across a --png or --video frame, 16 per cell
  // An empty path means the output is not wanted.
  std::string rawPath;  // "-" is standard output
  std::string pngDir;
  std::string videoPath;
  VideoFormat videoFormat = VideoFormat::Mp4;
  std::string storyboardPath;
  std::vector<PanelSpec> panels;  // sent in real time at fps
  std::string flashReportPath;  // "-" is standard output
  std::string flashPlotPath;
  bool flashCheck = false;  // a run that fails the flash analysis exits 1
  FlashViewing flashViewing = fullScreenViewing();  // whose 10° field a flash is counted in
  bool gentle = false;      // every flash tamed by the gentle limiter
};

// Whether the flash analysis runs at all.
bool wantsFlashAnalysis(const CaptureOptions& options);

struct ParsedCommandLine {
  CaptureOptions options;
  bool help = false;
  bool version = false;  // --version (or -version): print it and exit
  std::string error;  // set when the arguments are unusable
};

// Reads the arguments after the program name: --name VALUE or --name=VALUE.
ParsedCommandLine parseCaptureArgs(int argc, const char* const* argv);

const char* captureUsage();
