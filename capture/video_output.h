// glowtessera-capture: --video, the run and its soundtrack encoded by ffmpeg.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/output.h"
#include "capture/options.h"
#include "capture/output_file.h"
#include "capture/process.h"
#include "capture/soundtrack_feed.h"

// The ffmpeg to use, looked up in PATH; throws OutputError when there is none.
std::string requireFfmpeg();

// ffmpeg's arguments: 16 x 16 frames on standard input, PCM on descriptor 3,
// scaled to size x size with sharp squares, written to the file named output.
std::vector<std::string> ffmpegArguments(VideoFormat format, std::uint32_t fps, int size, int sampleRate,
                                         int channels, const std::string& output);

class VideoOutput final : public Output {
 public:
  VideoOutput(const std::string& ffmpeg, const std::string& path, VideoFormat format, std::uint32_t fps, int size);
  ~VideoOutput() override;

  void write(const CapturedFrame& frame) override;
  // Ends both streams and waits for the encoder.
  void finish() override;
  void commit() override { file_.commit(); }

 private:
  OutputFile file_;
  UniqueFd video_;
  std::unique_ptr<SoundtrackFeed> soundtrack_;
  pid_t encoder_ = -1;
};
