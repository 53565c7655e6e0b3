// glowtessera-capture, run as a program: what it writes and how it fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "catalogue/assets.h"
#include "flash/run_difference.h"
#include "panel/limiter.h"
#include "panel/payload.h"
#include "timeline/timeline.h"
#include "pixel/utils.h"
#include "scratch_dir.h"

#ifdef GLOWTESSERA_CAPTURE_TOOL

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t scriptEnd = 10577952;  // start of the last key
constexpr std::uint32_t wormEnd = 651264;      // bar 8, where the intro takes over

// ---------------------------------------------------------------- helpers

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The environment with PATH replaced.
std::vector<std::string> environmentWithPath(const std::string& path) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("PATH=", 0) != 0) env.push_back(*entry);
  env.push_back("PATH=" + path);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

pid_t start(const std::string& program, std::vector<std::string> args, const fs::path& outFile,
            const fs::path& errFile, const std::optional<std::string>& path = std::nullopt) {
  args.insert(args.begin(), program);
  std::vector<std::string> env = path ? environmentWithPath(*path) : std::vector<std::string>();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, pointers(args).data(),
                              path ? pointers(env).data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

ProgramRun finish(pid_t pid, const fs::path& outFile, const fs::path& errFile) {
  ProgramRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = readFile(outFile);
  run.err = readFile(errFile);
  return run;
}

// Runs program to its end; its standard output and error are kept apart
// from the scratch folders the tests look into.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::optional<std::string>& path = std::nullopt) {
  ScratchDir streams;
  return finish(start(program, args, streams / "out", streams / "err", path), streams / "out", streams / "err");
}

ProgramRun runCapture(const std::vector<std::string>& args, const std::optional<std::string>& path = std::nullopt) {
  return runProgram(GLOWTESSERA_CAPTURE_TOOL, args, path);
}

std::vector<Frame> framesOf(const std::string& bytes) {
  std::vector<Frame> frames(bytes.size() / 1024);
  for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b) word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i + b])) << (8 * b);
    frames[i / 256][i % 256] = word;
  }
  return frames;
}

// Position of frame pass n at fps, as the virtual clock runs it.
std::uint32_t positionOf(std::uint64_t n, std::uint64_t fps) { return static_cast<std::uint32_t>(n * 44100 / fps); }

// Frames in bars first to last among the passes whose position has not yet
// passed the end; the pass after them ends the run.
std::uint64_t framesBeforeTheEnd(std::uint64_t fps, std::int64_t first = 0, std::int64_t last = 129) {
  std::uint64_t frames = 0;
  for (std::uint64_t n = 0; positionOf(n, fps) <= scriptEnd; ++n) {
    const std::int64_t bar = musPos(positionOf(n, fps)).bar;
    frames += bar >= first && bar <= last;
  }
  return frames;
}

bool hasProgram(const std::string& name) { return runProgram(name, {"-version"}).status == 0; }

// key=value lines of ffprobe with args, one map per section that header
// ("[STREAM]", "[CHAPTER]") opens.
std::vector<std::map<std::string, std::string>> probeSections(const std::vector<std::string>& args,
                                                              const std::string& header) {
  const ProgramRun probe = runProgram("ffprobe", args);
  std::vector<std::map<std::string, std::string>> sections;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    if (line == header) sections.emplace_back();
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && !sections.empty()) sections.back()[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return sections;
}

// One map per stream.
std::vector<std::map<std::string, std::string>> probeStreams(const fs::path& file) {
  return probeSections({"-v", "error", "-count_frames", "-show_entries",
                        "stream=codec_type,codec_name,width,height,r_frame_rate,"
                        "nb_read_frames,duration,pix_fmt,sample_rate",
                        "-of", "default=noprint_wrappers=0", file.string()},
                       "[STREAM]");
}

using Stream = std::map<std::string, std::string>;

// The one stream of a type ("video", "audio") among a file's streams; an
// .mp4 with chapters has a third, their text track.
Stream streamOf(const std::vector<Stream>& streams, const std::string& type) {
  const auto count = std::count_if(streams.begin(), streams.end(), [&](const Stream& s) { return s.at("codec_type") == type; });
  EXPECT_EQ(count, 1) << type;
  for (const Stream& stream : streams)
    if (stream.at("codec_type") == type) return stream;
  return {{"codec_type", type}};
}

// The whole run at fps, made once for the tests that compare against it.
const std::string& wholeRunAt(std::uint32_t fps) {
  static std::map<std::uint32_t, std::string> runs;
  if (!runs.count(fps)) {
    ScratchDir dir;
    EXPECT_EQ(runCapture({"--fps", std::to_string(fps), "--raw", (dir / "whole.raw").string()}).status, 0);
    runs[fps] = readFile(dir / "whole.raw");
  }
  return runs[fps];
}

const std::string& wholeRunAt60() { return wholeRunAt(60); }

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211u;
  return hash;
}

// --------------------------------------------------------------- the runs

TEST(CaptureRun, IsTheSameEveryTimeAndWritesOnlyFramesToStandardOutput) {
  const ProgramRun again = runCapture({"--raw", "-"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.out == wholeRunAt60()) << "two runs differ";
  EXPECT_EQ(again.err, "") << "no progress line when standard error is not a terminal";
}

// 121 fps is a rate at which rounding the clock up instead of down changes
// how many frames the last bar gets.
TEST(CaptureRun, EndsOnThePassThatGoesBeyondTheLastKey) {
  EXPECT_EQ(wholeRunAt60().size(), framesBeforeTheEnd(60) * 1024);
  EXPECT_EQ(wholeRunAt(144).size(), framesBeforeTheEnd(144) * 1024);
  const ProgramRun lastBarAt121 = runCapture({"--fps", "121", "--bars", "129:129", "--raw", "-"});
  EXPECT_EQ(lastBarAt121.out.size(), framesBeforeTheEnd(121, 129, 129) * 1024);
}

// Every frame of the whole run, bit for bit, as the scenes drew it when these
// were taken. Speed work must leave them alone; only a deliberate change of
// the picture may take new ones.
TEST(CaptureRun, WholeRunsKeepTheirPinnedBytes) {
  const std::pair<std::uint32_t, std::uint64_t> pinned[] = {{60, 0x7d62ae5c02ff790au}, {144, 0x943d318a7cb8f3eeu}};
  for (const auto& [fps, hash] : pinned)
    EXPECT_EQ(fnv1a(wholeRunAt(fps)), hash) << fps << " fps: 0x" << std::hex << fnv1a(wholeRunAt(fps));
}

TEST(CaptureRun, StartsBlack) {
  const std::vector<Frame> frames = framesOf(wholeRunAt60());
  ASSERT_FALSE(frames.empty());
  for (std::uint32_t word : frames[0]) EXPECT_EQ(word & 0xFFFFFF, 0u);
}

TEST(CaptureRun, BarsGiveTheMatchingSliceOfTheWholeRun) {
  const std::vector<Frame> whole = framesOf(wholeRunAt60());
  const std::pair<std::int64_t, std::int64_t> ranges[] = {{0, 0}, {7, 9}, {99, 99}, {128, 135}};
  for (const auto& [first, last] : ranges) {
    std::vector<Frame> slice;
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::int64_t bar = musPos(positionOf(n, 60)).bar;
      if (bar >= first && bar <= last) slice.push_back(whole[n]);
    }
    const std::string bars = std::to_string(first) + ":" + std::to_string(last);
    const ProgramRun run = runCapture({"--bars", bars, "--raw", "-"});
    EXPECT_EQ(run.status, 0) << bars;
    EXPECT_FALSE(slice.empty()) << bars;
    EXPECT_TRUE(framesOf(run.out) == slice) << "bars " << bars;
  }
}

// Every pass of loop mode has as many frames as a run without it. The worm
// scene's set-up writes all the state its frames depend on, so bars 0 to 7
// repeat exactly; later scenes may differ, as the flare flicker, the
// sunrise beams and the sine phase carry over from one pass to the next.
TEST(CaptureRun, LoopModeRepeatsTheScriptKTimes) {
  const std::vector<Frame> once = framesOf(wholeRunAt60());
  const std::vector<Frame> looped = framesOf(runCapture({"--loop", "3", "--raw", "-"}).out);
  ASSERT_EQ(looped.size(), 3 * once.size());
  for (std::size_t pass = 1; pass < 3; ++pass)
    for (std::size_t n = 0; positionOf(n, 60) < wormEnd; ++n)
      EXPECT_TRUE(looped[pass * once.size() + n] == once[n]) << "pass " << pass + 1 << ", frame " << n;
  EXPECT_TRUE(std::equal(once.begin(), once.end(), looped.begin())) << "the first pass is a plain run";
}

TEST(CaptureRun, LoopModeFiltersBarsInEveryPass) {
  const ProgramRun barZero = runCapture({"--bars", "0:0", "--raw", "-"});
  const ProgramRun looped = runCapture({"--bars", "0:0", "--loop", "2", "--raw", "-"});
  EXPECT_EQ(looped.out, barZero.out + barZero.out);
}

// ------------------------------------------------------------ picture files

// 8-bit red, green and blue of an opaque picture's pixel.
std::uint32_t rgbAt(const Picture& picture, int x, int y) {
  const Pixel16 p = picture.at(x, y);
  return (p.r >> 8) << 16 | (p.g >> 8) << 8 | (p.b >> 8);
}

Picture decodeFile(const fs::path& file) {
  const std::string bytes = readFile(file);
  std::string error;
  auto picture = decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &error);
  EXPECT_TRUE(picture) << file << ": " << error;
  return picture ? *picture : Picture();
}

// Whether picture shows frame as squares of cell pixels from (left, top).
bool showsFrame(const Picture& picture, const Frame& frame, int left, int top, int cell) {
  for (int y = 0; y < 16 * cell; ++y)
    for (int x = 0; x < 16 * cell; ++x)
      if (rgbAt(picture, left + x, top + y) != (frame[static_cast<std::size_t>(y / cell * 16 + x / cell)] & 0xFFFFFF))
        return false;
  return true;
}

// The window's 512 x 512 by default; --size gives N/16 pixels per cell,
// whole (1 pixel) or odd (3 pixels) alike.
TEST(CapturePng, WritesEveryFrameAsTheWindowShowsItAtAnySize) {
  struct Case {
    std::vector<std::string> sizeArgs;
    int size;
  };
  for (const Case& c : {Case{{}, 512}, Case{{"--size", "16"}, 16}, Case{{"--size=48"}, 48}}) {
    ScratchDir dir;
    std::vector<std::string> args = {"--bars", "8:8", "--raw", (dir / "bar8.raw").string(), "--png", (dir / "png").string()};
    args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
    const ProgramRun run = runCapture(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Frame> frames = framesOf(readFile(dir / "bar8.raw"));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir / "png"), fs::directory_iterator())),
              frames.size());
    for (std::size_t n : {std::size_t{0}, frames.size() / 2, frames.size() - 1}) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06zu.png", n);
      const Picture picture = decodeFile(dir / "png" / name);
      EXPECT_EQ(picture.width(), c.size);
      EXPECT_EQ(picture.height(), c.size);
      EXPECT_TRUE(showsFrame(picture, frames[n], 0, 0, c.size / 16)) << c.size << " " << name;
    }
  }
}

// The scenes in order: every key with an effect but the worm's half-beat
// steps (1 to 61) and the snares of bar 99 (91 to 105), which belong to the
// scene before them.
struct Scene {
  std::size_t key, endKey;
};

std::vector<Scene> storyboardScenes() {
  std::vector<Scene> scenes = {{0, 62}};
  for (std::size_t key = 62; key <= 117; ++key) {
    if (key >= 91 && key <= 105) continue;
    scenes.push_back({key, key == 90 ? 106 : key + 1});
  }
  return scenes;
}

TEST(CaptureStoryboard, ShowsTheFrameNearestEachScenesMiddleInOrder) {
  ScratchDir dir;
  ASSERT_EQ(runCapture({"--storyboard", (dir / "board.png").string()}).status, 0);
  const Picture board = decodeFile(dir / "board.png");
  const std::vector<Frame> whole = framesOf(wholeRunAt60());
  const std::vector<Scene> scenes = storyboardScenes();
  ASSERT_EQ(scenes.size(), 42u);
  EXPECT_EQ(board.width(), 4 + 7 * 68);
  EXPECT_EQ(board.height(), 4 + 6 * 68);
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const std::uint32_t start = sampleNum(timeline()[scenes[i].key]);
    const std::uint32_t middle = start + (sampleNum(timeline()[scenes[i].endKey]) - start) / 2;
    std::size_t nearest = 0;
    for (std::size_t n = 1; n < whole.size(); ++n)
      if (std::abs(std::int64_t{positionOf(n, 60)} - middle) < std::abs(std::int64_t{positionOf(nearest, 60)} - middle))
        nearest = n;
    const int left = 4 + static_cast<int>(i % 7) * 68, top = 4 + static_cast<int>(i / 7) * 68;
    EXPECT_TRUE(showsFrame(board, whole[nearest], left, top, 4)) << "scene of key " << scenes[i].key;
  }
}

// ------------------------------------------------------------------ video

struct VideoCase {
  const char* file;
  const char* videoCodec;
  const char* audioCodec;
};

TEST(CaptureVideo, HasTheRunsSizeRateLengthAndSoundtrack) {
  if (!hasProgram("ffmpeg") || !hasProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::uint64_t frames = framesBeforeTheEnd(30, 8, 9);
  for (const VideoCase& c : {VideoCase{"short.mp4", "h264", "aac"}, VideoCase{"short.mkv", "ffv1", "pcm_s16le"}}) {
    ScratchDir dir;
    const ProgramRun run = runCapture({"--fps", "30", "--bars", "8:9", "--video", (dir / c.file).string()});
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
    const auto streams = probeStreams(dir / c.file);
    const Stream video = streamOf(streams, "video");
    const Stream audio = streamOf(streams, "audio");
    EXPECT_EQ(video.at("codec_name"), c.videoCodec);
    EXPECT_EQ(video.at("width"), "512");
    EXPECT_EQ(video.at("height"), "512");
    EXPECT_EQ(video.at("r_frame_rate"), "30/1");
    EXPECT_EQ(video.at("nb_read_frames"), std::to_string(frames)) << c.file;
    EXPECT_EQ(audio.at("codec_name"), c.audioCodec);
    EXPECT_EQ(audio.at("sample_rate"), "44100");
    if (std::string(c.videoCodec) == "h264") {
      EXPECT_EQ(video.at("pix_fmt"), "yuv420p");
      EXPECT_NEAR(std::stod(audio.at("duration")), frames / 30.0, 0.05) << "audio trimmed to the video";
    }
  }
}

// Decoded frames of a video as 8-bit RGB, frame after frame.
std::string decodedRgb(const std::string& video, const std::vector<std::string>& filter = {}) {
  std::vector<std::string> args = {"-v", "error", "-i", video};
  args.insert(args.end(), filter.begin(), filter.end());
  args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  const ProgramRun decoded = runProgram("ffmpeg", args);
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  return decoded.out;
}

// The largest difference of one colour channel between the pixel at (x, y)
// of a size x size RGB picture and the colour word.
int channelError(const std::string& rgb, std::size_t offset, int size, int x, int y, std::uint32_t word) {
  int worst = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const int shown = static_cast<unsigned char>(rgb[offset + (static_cast<std::size_t>(y) * size + x) * 3 + channel]);
    const int wanted = static_cast<int>(word >> (16 - 8 * channel) & 0xFF);
    worst = std::max(worst, std::abs(shown - wanted));
  }
  return worst;
}

// The lossless video at 3 pixels per cell is the raw run, pixel for pixel.
TEST(CaptureVideo, LosslessVideoShowsTheRawFrames) {
  if (!hasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  ScratchDir dir;
  const std::string mkv = (dir / "bars.mkv").string();
  ASSERT_EQ(runCapture({"--bars", "8:8", "--size", "48", "--video", mkv, "--raw", (dir / "bars.raw").string()}).status,
            0);
  const std::string shown = decodedRgb(mkv);
  const std::vector<Frame> raw = framesOf(readFile(dir / "bars.raw"));
  ASSERT_EQ(shown.size(), raw.size() * 48 * 48 * 3);
  for (std::size_t n = 0; n < raw.size(); ++n)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x)
        ASSERT_EQ(channelError(shown, n * 48 * 48 * 3, 48, x, y, raw[n][static_cast<std::size_t>(y / 3 * 16 + x / 3)]), 0)
            << "frame " << n << " at " << x << "," << y;
}

// A 4K-tall upload: 2160 x 2160 H.264 whose cells, away from the edges that
// chroma subsampling blurs, are each one colour: the frame's.
TEST(CaptureVideo, TallVideoHasUniformCells) {
  if (!hasProgram("ffmpeg") || !hasProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  ScratchDir dir;
  const std::string mp4 = (dir / "tall.mp4").string();
  ASSERT_EQ(runCapture({"--fps", "4", "--bars", "8:8", "--size", "2160", "--video", mp4, "--raw",
                        (dir / "bars.raw").string()})
                .status,
            0);
  const auto streams = probeStreams(mp4);
  const Stream video = streamOf(streams, "video");
  EXPECT_EQ(video.at("width"), "2160");
  EXPECT_EQ(video.at("height"), "2160");
  const std::vector<Frame> raw = framesOf(readFile(dir / "bars.raw"));
  const std::size_t last = raw.size() - 1;
  const std::string shown = decodedRgb(mp4, {"-vf", "select=eq(n\\," + std::to_string(last) + ")", "-frames:v", "1"});
  ASSERT_EQ(shown.size(), 2160u * 2160 * 3);
  constexpr int cell = 135, margin = 8;
  int worst = 0;
  for (int y = 0; y < 2160; y += 3) {
    for (int x = 0; x < 2160; x += 3) {
      if (x % cell < margin || x % cell >= cell - margin || y % cell < margin || y % cell >= cell - margin) continue;
      worst = std::max(worst, channelError(shown, 0, 2160, x, y, raw[last][static_cast<std::size_t>(y / cell * 16 + x / cell)]));
    }
  }
  EXPECT_LE(worst, 6) << "H.264 keeps each cell within a few levels of its colour";
}

// At 144 fps each frame brings little soundtrack with it: an encoder that
// waited for seconds of soundtrack before taking more frames would stall the
// run for good, so it runs under a time limit.
TEST(CaptureVideo, HighFrameRateDoesNotStallTheEncoder) {
  if (!hasProgram("ffmpeg") || !hasProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  ScratchDir dir;
  const ProgramRun run = runProgram(
      "timeout", {"-s", "KILL", "120", GLOWTESSERA_CAPTURE_TOOL, "--fps", "144", "--bars", "8:9", "--video",
                  (dir / "fast.mkv").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto streams = probeStreams(dir / "fast.mkv");
  const Stream video = streamOf(streams, "video");
  EXPECT_EQ(video.at("nb_read_frames"), std::to_string(framesBeforeTheEnd(144, 8, 9)));
}

// One map per chapter.
std::vector<std::map<std::string, std::string>> probeChapters(const fs::path& file) {
  return probeSections({"-v", "error", "-show_chapters", file.string()}, "[CHAPTER]");
}

// The first frame pass at fps whose position is past sample.
std::uint64_t firstFramePast(std::uint32_t sample, std::uint64_t fps) {
  std::uint64_t n = 0;
  while (positionOf(n, fps) <= sample) ++n;
  return n;
}

// Bars 38 to 45 open inside the noise plasma; the sphere starts at bar 40 and
// the alpaca at bar 44, each at the first frame after its key's start.
TEST(CaptureVideo, ChaptersAreTheScenesAtTheirKeysTimes) {
  if (!hasProgram("ffmpeg") || !hasProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  constexpr std::uint64_t fps = 10;
  std::uint64_t firstKept = 0;
  while (musPos(positionOf(firstKept, fps)).bar < 38) ++firstKept;
  auto secondsAfterFirstKept = [&](std::int64_t bar) {
    const TimelineKey start{bar, 0, 0, nullptr, nullptr};
    return static_cast<double>(firstFramePast(sampleNum(start), fps) - firstKept) / fps;
  };
  const double end = static_cast<double>(framesBeforeTheEnd(fps, 38, 45)) / fps;
  const std::vector<std::tuple<std::string, double, double>> wanted = {
      {"Noise plasma", 0.0, secondsAfterFirstKept(40)},
      {"Sphere", secondsAfterFirstKept(40), secondsAfterFirstKept(44)},
      {"Alpaca", secondsAfterFirstKept(44), end}};
  for (const char* name : {"chapters.mp4", "chapters.mkv"}) {
    ScratchDir dir;
    ASSERT_EQ(runCapture({"--fps", std::to_string(fps), "--bars", "38:45", "--size", "64", "--video", (dir / name).string()}).status, 0);
    const auto chapters = probeChapters(dir / name);
    ASSERT_EQ(chapters.size(), wanted.size()) << name;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const auto& [title, start, stop] = wanted[i];
      EXPECT_EQ(chapters[i].at("TAG:title"), title) << name;
      EXPECT_NEAR(std::stod(chapters[i].at("start_time")), start, 0.0005) << name << " " << title;
      EXPECT_NEAR(std::stod(chapters[i].at("end_time")), stop, 0.0005) << name << " " << title;
    }
  }
}

// Every frame of a short upload, at each size whose encoder settings differ,
// shows the captured colours at every cell's centre. yuv420p in BT.709 with
// limited range rounds Y, Cb and Cr to whole codes; back in RGB, half a code
// of each is at most 1.48 (red), 0.96 (green) or 1.64 (blue) levels, and the
// decoder rounds once more: no channel is more than 2 off.
TEST(CaptureVideo, UploadShowsTheCapturedColoursAtEveryCellsCentre) {
  if (!hasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  for (const int size : {512, 2160}) {
    ScratchDir dir;
    const std::string mp4 = (dir / "upload.mp4").string();
    ASSERT_EQ(runCapture({"--fps", "4", "--bars", "40:41", "--size", std::to_string(size), "--video", mp4, "--raw",
                          (dir / "bars.raw").string()})
                  .status,
              0);
    const std::vector<Frame> raw = framesOf(readFile(dir / "bars.raw"));
    const std::string shown =
        decodedRgb(mp4, {"-vf", "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int"});
    const std::size_t frameBytes = static_cast<std::size_t>(size) * size * 3;
    ASSERT_EQ(shown.size(), raw.size() * frameBytes) << size;
    const int cell = size / 16;
    int worst = 0;
    for (std::size_t n = 0; n < raw.size(); ++n)
      for (int y = cell / 2; y < size; y += cell)
        for (int x = cell / 2; x < size; x += cell)
          worst = std::max(worst, channelError(shown, n * frameBytes, size, x, y,
                                               raw[n][static_cast<std::size_t>(y / cell * 16 + x / cell)]));
    EXPECT_LE(worst, 2) << size;
  }
}

// A missing ffmpeg stops the run before any output is opened; one that fails
// is reported with how it ended, and neither leaves a file behind.
TEST(CaptureVideo, EncoderProblemsExitWithStatus1AndLeaveNothing) {
  ScratchDir emptyPath;
  ScratchDir failingPath;
  std::ofstream(failingPath / "ffmpeg") << "#!/bin/sh\nexit 3\n";
  fs::permissions(failingPath / "ffmpeg", fs::perms::owner_all);
  const std::pair<const ScratchDir*, const char*> cases[] = {{&emptyPath, "ffmpeg"}, {&failingPath, "exit status 3"}};
  for (const auto& [path, message] : cases) {
    ScratchDir dir;
    const ProgramRun run = runCapture({"--raw", (dir / "a.raw").string(), "--video", (dir / "a.mp4").string()},
                                      path->path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_TRUE(dir.names().empty()) << message;
  }
}

// ------------------------------------------------------------------ failures

TEST(CaptureFailure, UnwritableOutputsExitWithStatus1AndLeaveNothing) {
  ScratchDir dir;
  std::ofstream(dir / "file") << "not a folder";
  const std::string inFile = (dir / "file" / "x").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--raw", (dir / "missing" / "a.raw").string()},
      {"--raw", dir.path().string()},
      {"--raw", inFile},
      {"--png", inFile},
      {"--png", (dir / "file").string()},
      {"--storyboard", (dir / "missing" / "b.png").string()},
      {"--raw", "/dev/full"},
      {"--raw", (dir / "kept.raw").string(), "--storyboard", "/dev/full"},
  };
  for (const auto& args : cases) {
    const ProgramRun run = runCapture(args);
    EXPECT_EQ(run.status, 1) << args[1];
    EXPECT_NE(run.err.find("cannot"), std::string::npos) << run.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"file"}) << "left behind by " << args.back();
  }
}

// ------------------------------------------------------ flash analysis

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fieldsOf(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The verdict column of a --flash-report, row by row.
std::vector<std::string> verdictsOf(const std::string& csv) {
  std::vector<std::string> verdicts;
  const std::vector<std::string> rows = linesOf(csv);
  for (std::size_t i = 1; i < rows.size(); ++i) verdicts.push_back(fieldsOf(rows[i]).back());
  return verdicts;
}

TEST(CaptureFlash, ReportHasARowPerFrameWithItsTimeAndBar) {
  const ProgramRun run = runCapture({"--bars", "8:8", "--flash-report", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = linesOf(run.out);
  ASSERT_EQ(rows.size(), 1 + framesBeforeTheEnd(60, 8, 8));
  EXPECT_EQ(rows[0], "time,bar,luminance,red,changed_area,transitions,red_transitions,verdict");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> fields = fieldsOf(rows[i]);
    ASSERT_EQ(fields.size(), 8u) << rows[i];
    EXPECT_EQ(fields[1], "8") << rows[i];
    const double luminance = std::stod(fields[2]);
    EXPECT_TRUE(luminance >= 0 && luminance <= 1) << rows[i];
  }
  // Bar 8 starts at 651264 / 44100 s; the first frame of it is at most a frame later.
  const double first = std::stod(fieldsOf(rows[1])[0]);
  EXPECT_GE(first, 651264 / 44100.0 - 1e-4);
  EXPECT_LT(first, 651264 / 44100.0 + 1 / 60.0);
  EXPECT_NE(run.err.find("verdict: "), std::string::npos) << run.err;
}

TEST(CaptureFlash, HelpWarnsOfFlashingAndOffersGentle) {
  const ProgramRun run = runCapture({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("PHOTOSENSITIVITY WARNING"), std::string::npos);
  EXPECT_NE(run.out.find("--gentle"), std::string::npos);
}

// --version (or -version, as the switches are spelt) prints one line and
// nothing else, wherever it stands; the help lists it with -h and --help.
TEST(CaptureHelp, VersionIsOneLineOnStandardOutput) {
  const std::vector<std::string> cases[] = {
      {"--version"}, {"-version"}, {"--raw", "-", "--version"}, {"--version", "--frobnicate"}};
  for (const auto& args : cases) {
    const ProgramRun run = runCapture(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out, "glowtessera-capture " GLOWTESSERA_VERSION "\n") << args[0];
    EXPECT_EQ(run.err, "") << args[0];
  }
  const ProgramRun bad = runCapture({"--version=1"});
  EXPECT_EQ(bad.status, 2);
  const std::string help = runCapture({"--help"}).out;
  EXPECT_NE(help.find("\n  -h, --help "), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --version "), std::string::npos) << help;
}

// Bars 85 and 86 pulse on top of the beat flash faster than the limit allows.
TEST(CaptureFlash, CheckExitsWith1OnlyWhenTheRunFails) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* verdict;
  };
  const Case cases[] = {
      {{"--bars", "85:86", "--flash-check"}, 1, "verdict: fail"},
      {{"--bars", "85:86", "--flash-report", "/dev/null"}, 0, "verdict: fail"},
      {{"--bars", "85:86", "--flash-check", "--gentle"}, 0, "failing: 0.0 s"},
      {{"--bars", "0:3", "--flash-check=true"}, 0, "verdict: pass"},
      {{"--bars", "85:86", "--flash-check=false", "--raw", "/dev/null"}, 0, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runCapture(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[2] << " " << run.err;
    if (*c.verdict)
      EXPECT_NE(run.err.find(c.verdict), std::string::npos) << run.err;
    else
      EXPECT_EQ(run.err, "");
  }
}

// Bar 13 flashes over a quarter of a full-screen field but not over a
// quarter of the whole grid; the summary names the viewing it judged.
TEST(CaptureFlash, ViewingSetsTheFieldAFlashIsCountedIn) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* viewing;
  };
  const Case cases[] = {
      {{"--bars", "13:13", "--flash-check"}, 1, "viewing: full-screen (10\xC2\xB0 field 9.5 x 5.3 cells: 12 cells of any 10 x 6 block)"},
      {{"--bars", "13:13", "--flash-check", "--flash-viewing", "full-screen"}, 1, "viewing: full-screen"},
      {{"--bars", "13:13", "--flash-check", "--flash-viewing", "panel"}, 0, "viewing: panel"},
      {{"--bars", "13:13", "--flash-check", "--flash-viewing=16x16"}, 0, "viewing: 16x16 (10\xC2\xB0 field 16.0 x 16.0 cells: 64 cells"},
      {{"--bars", "13:13", "--flash-check", "--flash-viewing", "window"}, 0, "56 cells of any 16 x 12 block"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runCapture(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << " " << run.err;
    EXPECT_NE(run.err.find(c.viewing), std::string::npos) << run.err;
  }
}

TEST(CaptureFlash, PlotIsAPng) {
  ScratchDir dir;
  ASSERT_EQ(runCapture({"--bars", "84:86", "--flash-plot", (dir / "flash.png").string()}).status, 0);
  EXPECT_EQ(readFile(dir / "flash.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Gentle runs at the usual display rates: no frame fails, no stretch flashes
// for too long, general or red.
TEST(CaptureGentle, WholeRunsAtEveryRatePassTheFlashAnalysis) {
  for (const std::uint32_t fps : {24u, 30u, 50u, 60u, 144u}) {
    const ProgramRun run = runCapture({"--gentle", "--fps", std::to_string(fps), "--flash-report", "-", "--flash-check"});
    EXPECT_EQ(run.status, 0) << fps << " fps: " << run.err;
    const std::vector<std::string> verdicts = verdictsOf(run.out);
    EXPECT_EQ(verdicts.size(), framesBeforeTheEnd(fps)) << fps;
    EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), "fail"), 0) << fps;
    EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), "extended"), 0) << fps;
  }
}

// The gentle run is the same every time and keeps the script's frames, only
// tamed, and no earlier picture shows through a frame (a ghost,
// flash/run_difference.h). The default run is untouched (its pinned bytes
// are checked above). Counted in a full-screen field, half the run flashes
// and is dimmed while it does: the goals of a quarter of the frames and 6 /
// 255 gave way to safety (docs/flashing.md); these bounds hold the cost
// where it is, 50.8 % and 20.7 / 255.
TEST(CaptureGentle, IsTheSameEveryTimeAndKeepsThePictureWithoutGhosts) {
  const std::string gentle = runCapture({"--gentle", "--raw", "-"}).out;
  EXPECT_TRUE(runCapture({"-gentle", "--raw", "-"}).out == gentle) << "two gentle runs differ";
  EXPECT_TRUE(runCapture({"--gentle=false", "--raw", "-"}).out == wholeRunAt60());
  const std::vector<Frame> tamed = framesOf(gentle);
  const std::vector<Frame> plain = framesOf(wholeRunAt60());
  ASSERT_EQ(tamed.size(), plain.size());
  const RunDifference d = compareRuns(plain, tamed);
  RecordProperty("frames_changed", static_cast<int>(d.changed));
  RecordProperty("mean_channel_change", std::to_string(d.meanChangeOverRun()));
  RecordProperty("frames_ghosted", static_cast<int>(d.ghosted));
  EXPECT_GT(d.changed, 0u);
  EXPECT_LE(d.changedShare(), 0.52);
  EXPECT_LE(d.meanChangeOverRun(), 21.0);
  EXPECT_LE(d.ghostedShare(), 0.01);
  EXPECT_TRUE(tamed[0] == plain[0]) << "the first frame has nothing to swing from";
}

TEST(CaptureFailure, BadArgumentsExitWithStatus2AndTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--fps", "60"},
      {"--fps", "0", "--raw", "-"},
      {"--fps", "1001", "--raw", "-"},
      {"--fps", "6O", "--raw", "-"},
      {"--fps", "-5", "--raw", "-"},
      {"--fps=", "--raw", "-"},
      {"--bars", "5", "--raw", "-"},
      {"--bars", "9:3", "--raw", "-"},
      {"--bars", "-1:3", "--raw", "-"},
      {"--bars", "130:140", "--raw", "-"},
      {"--loop", "1", "--raw", "-"},
      {"--loop", "two", "--raw", "-"},
      {"--size", "0", "--png", "frames"},
      {"--size", "8", "--png", "frames"},
      {"--size", "520", "--png", "frames"},
      {"--size", "4336", "--video", "out.mp4"},
      {"--size", "512", "--raw", "-"},
      {"--video", "out.avi"},
      {"--raw"},
      {"--raw", "--png", "frames"},
      {"--raw", "a", "--raw", "b"},
      {"--frobnicate", "--raw", "-"},
      {"frames.raw"},
      {"--panel", "ddp://", "--raw", "-"},
      {"--panel", "ddp://127.0.0.1", "--panel", "hue://127.0.0.1"},
      {"--flash-report"},
      {"--flash-report", "-", "--raw", "-"},
      {"--loop", "2", "--flash-check"},
      {"-flash-report", "flash.csv"},
      {"--flash-plot", "flash.jpg"},
      {"--flash-plot="},
      {"--flash-check=yes"},
      {"--flash-check", "--flash-check"},
      {"--flash-check", "--flash-viewing", "tv"},
      {"--flash-check", "--flash-viewing", "10x"},
      {"--flash-check", "--flash-viewing", "0x5"},
      {"--flash-check", "--flash-viewing", "40x5"},
      {"--flash-check", "--flash-viewing"},
      {"--flash-check", "--flash-viewing", "panel", "--flash-viewing", "phone"},
      {"--raw", "-", "--flash-viewing", "panel"},
      {"--gentle", "--raw", "-", "--gentle=false"},
      {"--gentle=1", "--raw", "-"},
      {"--gentle=", "--raw", "-"},
      {"--gentle", "on", "--raw", "-"},
      {"--gentle"},
  };
  for (const auto& args : cases) {
    const ProgramRun run = runCapture(args);
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
}

TEST(CaptureFailure, UnknownPanelHostExitsWithStatus2BeforeOpeningAnything) {
  ScratchDir scratch;
  const ProgramRun run = runCapture({"--raw", (scratch / "r.raw").string(), "--panel", "ddp://no-such-host.invalid"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot resolve \"no-such-host.invalid\""), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(CaptureFailure, InterruptedRunRemovesItsTemporaryFiles) {
  ScratchDir dir;
  ScratchDir streams;
  const pid_t pid = start(GLOWTESSERA_CAPTURE_TOOL, {"--raw", (dir / "a.raw").string(), "--png", (dir / "png").string()},
                          streams / "out", streams / "err");
  ASSERT_GT(pid, 0);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(dir / "png" / "frame_000010.png") && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGTERM);
  const ProgramRun run = finish(pid, streams / "out", streams / "err");
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"png"}) << "no a.raw, no temporary file";
}

// A 32 x 32 panel of 2 x 2 blocks on a 6 A budget, through the whole run:
// the frames that ask for more are dimmed to fit, keeping the order of
// their levels and losing no more than rounding down costs; the rest pass
// untouched.
TEST(CaptureRun, TheCurrentLimiterKeepsEveryFrameOfTheRunWithinItsBudget) {
  const CurrentLimit limit{6000, 20};
  PanelGeometry geometry;
  geometry.size = 32;
  const PanelLook look = panelLook(geometry, 1, 1);
  const std::vector<Frame> frames = framesOf(wholeRunAt60());
  ASSERT_FALSE(frames.empty());
  double worst = 0;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const PanelPayload asked = panelPayload(frames[n], look);
    PanelPayload sent = asked;
    const double estimate = limitCurrent(sent, limit);
    worst = std::max(worst, estimate);
    EXPECT_EQ(estimate, estimatedMilliamps(asked, limit.milliampsPerChannel));
    if (estimate <= limit.budget) {
      ASSERT_EQ(sent, asked) << "frame " << n;
      continue;
    }
    const double after = estimatedMilliamps(sent, limit.milliampsPerChannel);
    ASSERT_LE(after, limit.budget) << "frame " << n;
    ASSERT_GT(after, limit.budget - asked.size() * limit.milliampsPerChannel / 255.0) << "frame " << n;
    for (std::size_t i = 1; i < asked.size(); ++i)
      if (asked[i - 1] <= asked[i]) {
        ASSERT_LE(sent[i - 1], sent[i]) << "frame " << n;
      }
  }
  EXPECT_GT(worst, limit.budget);  // the run does ask for more than the budget somewhere
}

}  // namespace

#endif  // GLOWTESSERA_CAPTURE_TOOL
