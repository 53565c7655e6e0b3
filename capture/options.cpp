// glowtessera-capture: command-line parsing and checking.
#include "capture/options.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "pixel/whole_number.h"
#include "timeline/timeline.h"

namespace {

// The limits are typed out again in the handlers' error texts and in captureUsage(), so changing
// maxFps, maxLoops or maxSize means changing those strings too.
constexpr std::uint32_t maxFps = 1000;
constexpr int maxLoops = 1000;
constexpr int maxSize = 4320;  // a 4K-tall square and then some

// Converts the timeline's last entry to a sample number and that to a musical position, of which
// only the bar is kept. The timeline must not be empty, because back() needs an element.
std::int64_t lastBar() { return musPos(sampleNum(timeline().back())).bar; }

// Ignores the case of text but not of suffix, so suffix must be given in lower case: "Clip.MP4"
// matches ".mp4". text is a copy, so the caller's path keeps its spelling.
bool endsWith(std::string text, const std::string& suffix) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes of
  // a UTF-8 name can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  // The length is compared first, since the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Each handler stores its value and returns an error text, empty when fine.
using OptionHandler = std::function<std::string(const std::string& value, CaptureOptions& options)>;

std::string setFps(const std::string& value, CaptureOptions& options) {
  // Parsed as 64 bits and narrowed only after the range check. Narrowed first, 4294967297 would
  // turn into 1 and pass.
  const auto fps = parseWholeNumber<std::int64_t>(value);
  if (!fps || *fps < 1 || *fps > maxFps) return "--fps wants a whole number from 1 to 1000, not \"" + value + "\"";
  options.fps = static_cast<std::uint32_t>(*fps);
  return {};
}

// For "8:15" the colon is at 1, so first is 8 and last is 15; equal ends keep a single bar.
std::string setBars(const std::string& value, CaptureOptions& options) {
  const std::size_t colon = value.find(':');
  const auto first = parseWholeNumber<std::int64_t>(value.substr(0, colon));
  // Without a colon, first is read from the whole text and last stays empty, so "8" alone gets the
  // same error as a malformed range.
  const auto last = colon == std::string::npos ? std::nullopt : parseWholeNumber<std::int64_t>(value.substr(colon + 1));
  if (!first || !last || *first > *last) return "--bars wants A:B with whole numbers 0 <= A <= B, not \"" + value + "\"";
  // Only the start is held against the script's length. An end beyond the last bar is accepted and
  // stored as given.
  if (*first > lastBar()) return "--bars " + value + " starts after the demo's last bar, " + std::to_string(lastBar());
  options.bars = BarRange{*first, *last};
  return {};
}

std::string setLoops(const std::string& value, CaptureOptions& options) {
  const auto loops = parseWholeNumber<std::int64_t>(value);
  // 1 is refused although it is the default: a single pass is asked for by leaving the option out.
  if (!loops || *loops < 2 || *loops > maxLoops) return "--loop wants a whole number from 2 to 1000, not \"" + value + "\"";
  options.loops = static_cast<int>(*loops);
  return {};
}

std::string setSize(const std::string& value, CaptureOptions& options) {
  const auto size = parseWholeNumber<std::int64_t>(value);
  // The picture is 16 cells across and PngOutput divides the size by 16 for the cell. 512 gives 32
  // pixels per cell, while 500 would give 31 and leave 4 pixels over.
  if (!size || *size < 16 || *size > maxSize || *size % 16 != 0)
    return "--size wants a multiple of 16 from 16 to 4320, not \"" + value + "\"";
  options.size = static_cast<int>(*size);
  return {};
}

// The stored path is also what turns the analysis on, as wantsFlashAnalysis() looks for a path
// that is not empty.
std::string setFlashPlot(const std::string& value, CaptureOptions& options) {
  if (!endsWith(value, ".png")) return "--flash-plot wants a file ending in .png, not \"" + value + "\"";
  options.flashPlotPath = value;
  return {};
}

// Sets only how flashes are counted and starts no analysis. parseCaptureArgs() refuses it when
// nothing else asks for one.
std::string setFlashViewing(const std::string& value, CaptureOptions& options) {
  const std::optional<FlashViewing> viewing = viewingNamed(value);
  if (!viewing)
    return "--flash-viewing wants full-screen, 4:3, window, panel, phone or a 10° field in cells as WxH (1 to 32 "
           "each), not \"" + value + "\"";
  options.flashViewing = *viewing;
  return {};
}

// The ending alone picks the format, in either case of letters, and an unknown ending leaves both
// videoFormat and videoPath untouched.
std::string setVideo(const std::string& value, CaptureOptions& options) {
  if (endsWith(value, ".mp4"))
    options.videoFormat = VideoFormat::Mp4;
  else if (endsWith(value, ".mkv"))
    options.videoFormat = VideoFormat::Mkv;
  else
    return "--video wants a file ending in .mp4 or .mkv, not \"" + value + "\"";
  options.videoPath = value;
  return {};
}

// Repeatable: each one adds a panel.
std::string addPanel(const std::string& value, CaptureOptions& options) {
  // Parsed into a local first, so a URL that is refused adds nothing to the list.
  PanelSpec panel;
  const std::string error = parsePanelUrl(value, panel);
  if (error.empty()) options.panels.push_back(panel);
  return error;
}

// A path option; the path is checked when the output is opened.
OptionHandler setPath(std::string CaptureOptions::*field) {
  // Captures the pointer to member by value, since the handler outlives this call in the map. One
  // lambda thus serves every path that needs no check of its ending.
  return [field](const std::string& value, CaptureOptions& options) {
    options.*field = value;
    return std::string();
  };
}

const std::map<std::string, OptionHandler>& optionHandlers() {
  // Built on the first call and shared by later ones. parseCaptureArgs() compares find() from one
  // call with end() from another, which is valid only because both refer to the same map.
  static const std::map<std::string, OptionHandler> handlers = {
      {"fps", setFps},
      {"bars", setBars},
      {"loop", setLoops},
      {"size", setSize},
      {"raw", setPath(&CaptureOptions::rawPath)},
      {"png", setPath(&CaptureOptions::pngDir)},
      {"video", setVideo},
      {"storyboard", setPath(&CaptureOptions::storyboardPath)},
      {"panel", addPanel},
      {"flash-report", setPath(&CaptureOptions::flashReportPath)},
      {"flash-plot", setFlashPlot},
      {"flash-viewing", setFlashViewing},
  };
  return handlers;
}

// Switches take no value: --name or -name, or --name=true / --name=false.
const std::map<std::string, bool CaptureOptions::*>& switches() {
  // Static for the same reason as the handlers' map. A name belongs in only one of the two maps,
  // because this one is searched first and would hide the other.
  static const std::map<std::string, bool CaptureOptions::*> flags = {
      {"gentle", &CaptureOptions::gentle},
      {"flash-check", &CaptureOptions::flashCheck},
  };
  return flags;
}

// How many dashes lead the argument: 0, 1 or 2.
std::size_t leadingDashes(const std::string& arg) {
  // Two dashes are tested first, because "--fps" also starts with a single one.
  if (arg.rfind("--", 0) == 0) return 2;
  return arg.rfind("-", 0) == 0 ? 1 : 0;
}

// Decides whether the run would produce anything. The flash analysis counts as an output, so
// --flash-check is enough alone; --size or --fps is not.
bool wantsOutput(const CaptureOptions& options) {
  return !options.rawPath.empty() || !options.pngDir.empty() || !options.videoPath.empty() ||
         !options.storyboardPath.empty() || !options.panels.empty() || wantsFlashAnalysis(options);
}

// Starts from a fresh result, so options read before the error are dropped and help and version
// stay false. main() tests those two before the error.
ParsedCommandLine failure(std::string message) {
  ParsedCommandLine parsed;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

// Reads from left to right and stops at the first error, help or version request: "--help --fps 0"
// shows the help, "--fps 0 --help" reports the rate. Checks that involve several options wait
// until after the loop, so the order of the arguments does not matter to them.
ParsedCommandLine parseCaptureArgs(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  // Names given so far, switches and value options alike. Looking up a name with [] adds it as
  // false, which still reads as not given.
  std::map<std::string, bool> seen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      parsed.help = true;
      return parsed;
    }
    if (arg == "-version" || arg == "--version") {
      parsed.version = true;
      return parsed;
    }
    const std::size_t dashes = leadingDashes(arg);
    if (dashes == 0) return failure("unexpected argument \"" + arg + "\"");
    const std::size_t eq = arg.find('=');
    // For "--fps=30", dashes is 2 and eq is 5, so three characters from index 2 give "fps".
    // Without "=" the rest of the argument is the name.
    const std::string name = arg.substr(dashes, eq == std::string::npos ? std::string::npos : eq - dashes);
    // Switches are looked up before single dashes are refused, which is why "-gentle" works and
    // "-fps" does not.
    const auto flag = switches().find(name);
    if (flag != switches().end()) {
      if (seen[name]) return failure("--" + name + " is given twice");
      seen[name] = true;
      const std::string value = eq == std::string::npos ? "true" : arg.substr(eq + 1);
      if (value != "true" && value != "false")
        return failure("--" + name + " takes no value, or =true or =false, not \"" + arg + "\"");
      // The flag's pointer to member selects the field. An explicit "=false" is stored like the
      // default but still counts as given, so a second --gentle is an error.
      parsed.options.*(flag->second) = value == "true";
      continue;
    }
    if (dashes == 1) return failure("unexpected argument \"" + arg + "\"");
    const auto handler = optionHandlers().find(name);
    if (handler == optionHandlers().end()) return failure("unknown option \"" + arg + "\"");
    if (seen[name] && name != "panel") return failure("--" + name + " is given twice");
    seen[name] = true;
    const bool valueFollows = eq == std::string::npos;
    // A following argument that starts with "--" is taken for the next option, not for a value. A
    // lone "-" passes, as "--raw -" needs, and a value that does start with "--" can be given
    // after "=".
    if (valueFollows && (i + 1 == argc || std::string(argv[i + 1]).rfind("--", 0) == 0))
      return failure("--" + name + " needs a value");
    // Advancing i consumes the value, so the loop does not meet it again as an argument. In the
    // "=" form only the first "=" splits: "--raw=a=b" has the value "a=b".
    const std::string value = valueFollows ? argv[++i] : arg.substr(eq + 1);
    // An empty path stands for an output that is not wanted, so "--raw=" would otherwise be
    // silently ignored.
    if (value.empty()) return failure("--" + name + " needs a value");
    const std::string error = handler->second(value, parsed.options);
    if (!error.empty()) return failure(error);
  }
  if (!wantsOutput(parsed.options))
    return failure("no output: give at least one of --raw, --png, --video, --storyboard, --panel, --flash-report, --flash-plot, --flash-check");
  // Every pass is the same; and the analysis keeps a row per frame until the end.
  if (parsed.options.loops > 1 && wantsFlashAnalysis(parsed.options))
    return failure("the flash analysis covers one pass of the script: leave out --loop");
  // Both would write to the same stream, and the report's text would end up among the frame data.
  if (parsed.options.rawPath == "-" && parsed.options.flashReportPath == "-")
    return failure("--raw and --flash-report cannot both go to standard output");
  // Asks seen rather than the option itself: flashViewing has a default, so its value cannot tell
  // whether it was given. The same goes for size below.
  if (seen["flash-viewing"] && !wantsFlashAnalysis(parsed.options))
    return failure("--flash-viewing sets how the flash analysis counts: give --flash-report, --flash-plot or --flash-check");
  if (seen["size"] && parsed.options.pngDir.empty() && parsed.options.videoPath.empty())
    return failure("--size sets the size of --png and --video frames: give one of them");
  return parsed;
}

// The one test for the analysis, shared by the checks above and by Outputs, which creates the
// report under the same condition.
bool wantsFlashAnalysis(const CaptureOptions& options) {
  return !options.flashReportPath.empty() || !options.flashPlotPath.empty() || options.flashCheck;
}

// main() prints this to standard output for --help and after the message to standard error for a
// bad command line. The defaults named here, 60 and 512, repeat those in CaptureOptions.
const char* captureUsage() {
  return "usage: glowtessera-capture [options] --raw FILE|--png DIR|--video FILE|--storyboard FILE|--panel URL ...\n"
         "Plays the demo's script on a virtual clock, as fast as the machine allows, and\n"
         "writes what the window would have shown.\n"
         "\n"
         "PHOTOSENSITIVITY WARNING: the demo flashes white on every beat and fades through\n"
         "white; its pictures may trigger seizures in people with photosensitive epilepsy.\n"
         "--gentle tames every flash; --flash-report measures them.\n"
         "\n"
         "outputs (at least one; several at once are fine):\n"
         "  --raw FILE|-       every frame as 256 little-endian 32-bit words (- for standard output)\n"
         "  --png DIR          one PNG per frame (512x512 unless --size), DIR/frame_000000.png onwards\n"
         "  --video FILE       .mp4 (H.264 and AAC) or .mkv (FFV1 and PCM) with the soundtrack and a chapter\n"
         "                     per scene, made by ffmpeg\n"
         "  --storyboard FILE  one PNG with a thumbnail of every scene, in order\n"
         "  --panel URL        send the frames to an LED panel in real time at --fps (repeatable):\n"
         "                     ddp://HOST[:PORT], e131://HOST[:PORT][/UNIVERSE], artnet://HOST[:PORT][/UNIVERSE],\n"
         "                     ?map=rows|serpentine|columns|serpentine-columns&start=top-left|top-right|\n"
         "                     bottom-left|bottom-right&rotate=0|90|180|270&brightness=0..1&gamma=G,\n"
         "                     &size=16..256&tiles=CxR&tile-map=rows|serpentine&tile-start=CORNER (sub-panels),\n"
         "                     &slots=510|512&priority=0..200 (e131)&sync=UNIVERSE (e131) or 1 (artnet),\n"
         "                     &limit=MA&ma=20 (current budget, mA per full channel); e131://multicast[/UNIVERSE]\n"
         "                     sends each universe to 239.255.hi.lo, with &ttl=1&interface=ADDR\n"
         "  --flash-report FILE|-  the flash analysis as CSV, one row per frame: time, bar, luminance,\n"
         "                     red, changed_area, transitions, red_transitions, verdict (- for standard\n"
         "                     output); a summary and the run's verdict go to standard error\n"
         "  --flash-plot FILE.png  luminance and transitions per second over the run, limits drawn in\n"
         "  --flash-check      run the flash analysis; exit 1 when the run fails it\n"
         "  --flash-viewing full-screen|4:3|window|panel|phone|WxH  how the demo is watched, whose\n"
         "                     10 degree field a flash is counted in (default full-screen: a 16:9 display;\n"
         "                     window: 512x512 on 1920x1080; panel, phone: the whole grid; WxH in cells)\n"
         "\n"
         "options:\n"
         "  --fps N            frames per second, 1 to 1000 (default 60)\n"
         "  --bars A:B         keep only the frames of bars A to B; the script still runs from the start\n"
         "  --loop K           play the script K times (2 to 1000), as the demo's loop mode does\n"
         "  --size N           --png and --video frames N x N pixels, N a multiple of 16 from 16 to 4320\n"
         "                     (default 512): each cell N/16 pixels square, sharp-edged\n"
         "  --gentle           tame every flash to pass the photosensitivity limits: softer beat flashes\n"
         "                     and fades to white, a flashing picture dimmed as a whole (also -gentle,\n"
         "                     --gentle=true|false)\n"
         "  -h, --help         show this text\n"
         "  --version          print the version and exit\n";
}
