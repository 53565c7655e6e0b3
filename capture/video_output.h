// glowtessera-capture: --video, the run and its soundtrack encoded by ffmpeg.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/encoder_progress.h"
#include "capture/output.h"
#include "capture/options.h"
#include "capture/output_file.h"
#include "capture/process.h"
#include "capture/run_plan.h"
#include "capture/soundtrack_feed.h"

// The ffmpeg to use, looked up in PATH; throws OutputError when there is none.
std::string requireFfmpeg();

// ffmpeg's arguments: the chapters on descriptor 5, 16 x 16 frames on
// standard input, PCM on descriptor 3, scaled to size x size with sharp
// squares, written to the file named output; progress reports on descriptor 6.
std::vector<std::string> ffmpegArguments(VideoFormat format, std::uint32_t fps, int size, int sampleRate,
                                         int channels, const std::string& output);

struct VideoSettings {
  VideoFormat format;
  std::uint32_t fps;
  int size;
  std::vector<VideoChapter> chapters;
};

class VideoOutput final : public Output {
 public:
  VideoOutput(const std::string& ffmpeg, const std::string& path, const VideoSettings& settings);
  ~VideoOutput() override;

  void write(const CapturedFrame& frame) override;
  // Ends both streams and waits for the encoder.
  void finish() override;
  void commit() override { file_.commit(); }

  // Frames the encoder has taken in so far.
  std::uint64_t framesEncoded() const { return progress_->framesEncoded(); }
  // Ends both streams, then calls tick every tenth of a second until the
  // encoder has ended.
  void awaitEncoder(const std::function<void()>& tick);

 private:
  // Writes to one of the encoder's pipes; when it has stopped reading,
  // reports how it ended.
  void writeToEncoder(int fd, const void* data, std::size_t size, const std::string& what);
  void endStreams();

  OutputFile file_;
  UniqueFd video_;
  std::unique_ptr<SoundtrackFeed> soundtrack_;
  std::unique_ptr<EncoderProgress> progress_;
  std::string soundtrackError_;
  pid_t encoder_ = -1;
};
