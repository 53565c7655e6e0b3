// glowtessera-capture: --video, the run and its soundtrack encoded by ffmpeg.
#include "capture/video_output.h"

#include <unistd.h>

#include "catalogue/assets.h"
#include "pixel/frame_bytes.h"

namespace {

// The child's descriptors for the PCM pipe and for the output file. Where
// the system can name a descriptor, the file is handed over open rather than
// by name, so the encoder writes into our temporary file even if that name is
// removed while it runs.
constexpr int soundtrackFd = 3;
constexpr int outputFd = 4;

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

std::vector<std::string> codecArguments(VideoFormat format) {
  if (format == VideoFormat::Mp4)
    return {"-c:v", "libx264", "-crf", "16", "-pix_fmt", "yuv420p",
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
            "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart", "-f", "mp4"};
  return {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "pcm_s16le", "-f", "matroska"};
}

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
                            (format == VideoFormat::Mp4 ? ":out_color_matrix=bt709" : "");
  // Both inputs are fully described, so the encoder must not probe them: it
  // would wait for seconds of soundtrack that we only send along with the
  // frames, while we wait for it to take frames from a full video pipe.
  const std::vector<std::string> noProbe = {"-probesize", "32", "-analyzeduration", "0"};
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  args.insert(args.end(), noProbe.begin(), noProbe.end());
  args.insert(args.end(), {
      "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", "16x16", "-framerate", std::to_string(fps),
      "-i", "pipe:0"});
  args.insert(args.end(), noProbe.begin(), noProbe.end());
  args.insert(args.end(), {
      "-f", "s16le", "-sample_rate", std::to_string(sampleRate), "-channels", std::to_string(channels),
      "-i", "pipe:" + std::to_string(soundtrackFd),
      "-map", "0:v", "-map", "1:a", "-vf", scale});
  const std::vector<std::string> codecs = codecArguments(format);
  args.insert(args.end(), codecs.begin(), codecs.end());
  args.push_back(output);
  return args;
}

VideoOutput::VideoOutput(const std::string& ffmpeg, const std::string& path, VideoFormat format, std::uint32_t fps,
                         int size)
    : file_(path) {
  DecodedAudio audio = soundtrack();
  Pipe video = makePipe();
  Pipe pcm = makePipe();
  const UniqueFd output = liftedDuplicate(file_.fd());
  const std::string outputName = childFileName(outputFd, file_.writtenPath());
  encoder_ = spawnProgram(ffmpeg, ffmpegArguments(format, fps, size, audio.sampleRate, audio.channels, outputName),
                          {{STDIN_FILENO, video.read.get()}, {soundtrackFd, pcm.read.get()}, {outputFd, output.get()}});
  video_ = std::move(video.write);
  soundtrack_ = std::make_unique<SoundtrackFeed>(std::move(audio), std::move(pcm.write));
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
  try {
    writeAll(video_.get(), bytes.data(), bytes.size(), "ffmpeg's video pipe");
  } catch (const OutputError&) {
    finish();  // the encoder has stopped reading: report how it ended
    throw;
  }
}

void VideoOutput::finish() {
  video_.reset();
  const std::string soundtrackError = soundtrack_->close();
  const std::string encoderEnd = waitForProgram(encoder_);
  encoder_ = -1;
  if (!encoderEnd.empty()) throw OutputError("ffmpeg failed (" + encoderEnd + ") writing " + file_.path());
  if (!soundtrackError.empty()) throw OutputError(soundtrackError);
}
