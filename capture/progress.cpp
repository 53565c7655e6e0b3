// glowtessera-capture: a progress line on standard error, for people watching.
#include "capture/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "capture/files_os.h"
#include "pixel/convert.h"

namespace {

// Draws one terminal line, rewritten in place at most every 100 ms, with the bar, frames, pace and
// time left. update throttles the calls and draw does the reckoning: from the script position when
// no encoder count is given, else from the frames the encoder has taken in. The run's start
// anchors the first estimate and encoderStart_ the second, and the destructor erases the line.
constexpr auto drawInterval = std::chrono::milliseconds(100);
constexpr int barWidth = 30;

// "-:--" while there is nothing yet to reckon from.
std::string minutesAndSeconds(std::optional<double> seconds) {
  if (!seconds) return "-:--";
  // Adding half a second rounds to the nearest: 89.6 becomes 90 and prints as 1:30.
  const long long whole = truncToInt64(*seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(int loops, std::int64_t lastBar, std::uint64_t frames)
    : enabled_(standardErrorIsTerminal()),
      loops_(loops),
      lastBar_(lastBar),
      frames_(frames),
      start_(std::chrono::steady_clock::now()),
      nextDraw_(start_) {}

void ProgressBar::update(const PassReport& report, std::optional<std::uint64_t> encoded) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // Noted before the throttle below, so that a first count arriving between two draws is not
  // missed.
  if (encoded && *encoded > 0 && !encoderStart_) encoderStart_ = std::make_pair(now, *encoded);
  if (now < nextDraw_) return;
  nextDraw_ = now + drawInterval;
  draw(report, encoded, now);
}

void ProgressBar::draw(const PassReport& report, std::optional<std::uint64_t> encoded,
                       std::chrono::steady_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double total = static_cast<double>(loops_) * scriptEndPosition();
  const double played = static_cast<double>(report.scriptPass) * scriptEndPosition() + report.position;
  const std::uint64_t frames = encoded ? *encoded : report.frames;
  const double done = encoded ? static_cast<double>(*encoded) / static_cast<double>(frames_ ? frames_ : 1)
                              : played / total;
  const double share = done < 1.0 ? done : 1.0;
  const int filled = truncToInt32(share * barWidth);
  std::optional<double> left;
  double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
  if (encoded) {
    const double encoding = encoderStart_ ? std::chrono::duration<double>(now - encoderStart_->first).count() : 0;
    // With 10 frames at the first sighting and 110 two seconds later the rate is 50 fps, so a plan
    // of 310 frames has 200 / 50 = 4 seconds left. At the sighting itself the rate is 0 and the
    // time stays unknown.
    rate = encoding > 0 ? static_cast<double>(*encoded - encoderStart_->second) / encoding : 0;
    if (rate > 0) left = static_cast<double>(frames_ - std::min(frames_, *encoded)) / rate;
  }
  // A quarter of the script played in 30 seconds gives 30 * 0.75 / 0.25 = 90 seconds left.
  if (!encoded && share > 0) left = seconds * (1 - share) / share;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(barWidth - filled), '-');
  std::fprintf(stderr, "\r[%s] bar %3lld/%lld", bar.c_str(), static_cast<long long>(report.bar),
               static_cast<long long>(lastBar_));
  if (loops_ > 1) std::fprintf(stderr, " pass %d/%d", report.scriptPass + 1, loops_);
  // The closing escape erases what a longer previous line left behind.
  std::fprintf(stderr, "  %llu frames  %.0f fps  %s left\x1b[K", static_cast<unsigned long long>(frames), rate,
               minutesAndSeconds(left).c_str());
  std::fflush(stderr);
}

ProgressBar::~ProgressBar() {
  if (enabled_) std::fprintf(stderr, "\r\x1b[K");
}
