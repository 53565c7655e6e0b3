// glowtessera-capture: --video, the run and its soundtrack encoded by ffmpeg.
#include "capture/video_output.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "catalogue/assets.h"
#include "pixel/frame_bytes.h"

namespace {

// The child's descriptors for the PCM pipe, the output file, the chapters
// and the progress reports. Where the system can name a descriptor, the file
// is handed over open rather than by name, so the encoder writes into our
// temporary file even if that name is removed while it runs.
constexpr int soundtrackFd = 3;
constexpr int outputFd = 4;
constexpr int chaptersFd = 5;
constexpr int progressFd = 6;

// The decoded soundtrack; a soundtrack without PCM still gives a silent track.
DecodedAudio soundtrack() {
  DecodedAudio audio = decodeMp3(assets::mp3.data(), assets::mp3.size());
  if (audio.channels <= 0 || audio.sampleRate <= 0) {
    audio.channels = 2;
    audio.sampleRate = 44100;
    audio.pcm.clear();
  }
  return audio;
}

// x264 for a size. From 1440p up, where any slower preset falls behind the
// show on two cores, the fastest preset at a constant quantiser: it keeps the
// cells' colours as well as the slower presets do, and a constant quantiser
// spares the encoder the look-ahead that rate control needs
// (docs/measurements.md, "Video encoding"). Below, files half the size.
constexpr int fastestPresetFrom = 1440;

std::vector<std::string> x264Arguments(int size) {
  if (size >= fastestPresetFrom) return {"-c:v", "libx264", "-preset", "ultrafast", "-qp", "16"};
  return {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16"};
}

std::vector<std::string> codecArguments(VideoFormat format, std::uint32_t fps, int size) {
  if (format == VideoFormat::Mkv)
    return {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "pcm_s16le", "-f", "matroska"};
  std::vector<std::string> args = x264Arguments(size);
  // A closed group of pictures every half second, as video sites ask.
  const std::string keyInterval = std::to_string(std::max<std::uint32_t>(1, fps / 2));
  args.insert(args.end(), {"-g", keyInterval, "-keyint_min", keyInterval, "-flags", "+cgop", "-pix_fmt", "yuv420p",
                           "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                           "-color_range", "tv", "-c:a", "aac", "-b:a", "384k", "-movflags", "+faststart", "-f", "mp4"});
  return args;
}

std::string pipeName(int fd) { return "pipe:" + std::to_string(fd); }

}  // namespace

std::string requireFfmpeg() {
  const auto ffmpeg = findInPath("ffmpeg");
  if (!ffmpeg) throw OutputError("--video needs ffmpeg, and there is none in PATH (Debian: apt-get install ffmpeg; Windows: "
                     "ffmpeg.exe from ffmpeg.org, in a folder on the PATH)");
  return *ffmpeg;
}

std::vector<std::string> ffmpegArguments(VideoFormat format, std::uint32_t fps, int size, int sampleRate,
                                         int channels, const std::string& output) {
  const std::string side = std::to_string(size);
  const std::string scale = "scale=" + side + ":" + side + ":flags=neighbor" +
                            (format == VideoFormat::Mp4 ? ":out_color_matrix=bt709:out_range=tv" : "");
  // Both streams are fully described, so the encoder must not probe them: it
  // would wait for seconds of soundtrack that we only send along with the
  // frames, while we wait for it to take frames from a full video pipe.
  const std::vector<std::string> noProbe = {"-probesize", "32", "-analyzeduration", "0"};
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                   "-progress", pipeName(progressFd), "-stats_period", "0.25"};
  // The chapters come first: the encoder reads all of them before it opens
  // the streams, so we can write them before the first frame.
  args.insert(args.end(), {"-f", "ffmetadata", "-i", pipeName(chaptersFd)});
  args.insert(args.end(), noProbe.begin(), noProbe.end());
  args.insert(args.end(), {
      "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", "16x16", "-framerate", std::to_string(fps),
      "-i", "pipe:0"});
  args.insert(args.end(), noProbe.begin(), noProbe.end());
  args.insert(args.end(), {
      "-f", "s16le", "-sample_rate", std::to_string(sampleRate), "-channels", std::to_string(channels),
      "-i", pipeName(soundtrackFd),
      "-map", "1:v", "-map", "2:a", "-map_chapters", "0", "-vf", scale});
  const std::vector<std::string> codecs = codecArguments(format, fps, size);
  args.insert(args.end(), codecs.begin(), codecs.end());
  args.push_back(output);
  return args;
}

VideoOutput::VideoOutput(const std::string& ffmpeg, const std::string& path, const VideoSettings& settings)
    : file_(path) {
  DecodedAudio audio = soundtrack();
  Pipe video = makePipe();
  Pipe pcm = makePipe();
  Pipe chapters = makePipe();
  Pipe progress = makePipe();
  const UniqueFd output = liftedDuplicate(file_.fd());
  const std::string outputName = childFileName(outputFd, file_.writtenPath());
  encoder_ = spawnProgram(ffmpeg,
                          ffmpegArguments(settings.format, settings.fps, settings.size, audio.sampleRate,
                                          audio.channels, outputName),
                          {{STDIN_FILENO, video.read.get()},
                           {soundtrackFd, pcm.read.get()},
                           {outputFd, output.get()},
                           {chaptersFd, chapters.read.get()},
                           {progressFd, progress.write.get()}});
  video_ = std::move(video.write);
  progress.write.reset();
  progress_ = std::make_unique<EncoderProgress>(std::move(progress.read));
  soundtrack_ = std::make_unique<SoundtrackFeed>(std::move(audio), std::move(pcm.write));
  const std::string metadata = ffmetadata(settings.chapters, settings.fps);
  writeToEncoder(chapters.write.get(), metadata.data(), metadata.size(), "ffmpeg's chapters pipe");
}

VideoOutput::~VideoOutput() {
  if (encoder_ < 0) return;
  video_.reset();
  stopProgram(encoder_);
  soundtrack_.reset();  // its writes fail at once now
  waitForProgram(encoder_);
}

void VideoOutput::write(const CapturedFrame& frame) {
  soundtrack_->queue(frame.position, frame.nextPosition);
  const auto bytes = littleEndianBytes(frame.pixels);
  writeToEncoder(video_.get(), bytes.data(), bytes.size(), "ffmpeg's video pipe");
}

void VideoOutput::writeToEncoder(int fd, const void* data, std::size_t size, const std::string& what) {
  try {
    writeAll(fd, data, size, what);
  } catch (const OutputError&) {
    finish();  // the encoder has stopped reading: report how it ended
    throw;
  }
}

void VideoOutput::endStreams() {
  video_.reset();
  if (soundtrack_) soundtrackError_ = soundtrack_->close();
}

void VideoOutput::awaitEncoder(const std::function<void()>& tick) {
  endStreams();
  while (!progress_->ended()) {
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void VideoOutput::finish() {
  endStreams();
  const std::string encoderEnd = waitForProgram(encoder_);
  encoder_ = -1;
  if (!encoderEnd.empty()) throw OutputError("ffmpeg failed (" + encoderEnd + ") writing " + file_.path());
  if (!soundtrackError_.empty()) throw OutputError(soundtrackError_);
}
