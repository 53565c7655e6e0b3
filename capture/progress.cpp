// glowtessera-capture: a progress line on standard error, for people watching.
#include "capture/progress.h"

#include <cstdio>
#include <string>

#include "capture/files_os.h"
#include "pixel/convert.h"

namespace {

constexpr auto drawInterval = std::chrono::milliseconds(100);
constexpr int barWidth = 30;

std::string minutesAndSeconds(double seconds) {
  const long long whole = truncToInt64(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(int loops, std::int64_t lastBar)
    : enabled_(standardErrorIsTerminal()),
      loops_(loops),
      lastBar_(lastBar),
      start_(std::chrono::steady_clock::now()),
      nextDraw_(start_) {}

void ProgressBar::update(const PassReport& report) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextDraw_) return;
  nextDraw_ = now + drawInterval;
  draw(report, std::chrono::duration<double>(now - start_).count());
}

void ProgressBar::draw(const PassReport& report, double seconds) {
  const double total = static_cast<double>(loops_) * scriptEndPosition();
  const double done = static_cast<double>(report.scriptPass) * scriptEndPosition() + report.position;
  const double share = done < total ? done / total : 1.0;
  const int filled = truncToInt32(share * barWidth);
  const double left = share > 0 ? seconds * (1 - share) / share : 0;
  const double rate = seconds > 0 ? static_cast<double>(report.frames) / seconds : 0;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(barWidth - filled), '-');
  std::fprintf(stderr, "\r[%s] bar %3lld/%lld", bar.c_str(), static_cast<long long>(report.bar),
               static_cast<long long>(lastBar_));
  if (loops_ > 1) std::fprintf(stderr, " pass %d/%d", report.scriptPass + 1, loops_);
  std::fprintf(stderr, "  %llu frames  %.0f fps  %s left\x1b[K", static_cast<unsigned long long>(report.frames), rate,
               minutesAndSeconds(left).c_str());
  std::fflush(stderr);
}

ProgressBar::~ProgressBar() {
  if (enabled_) std::fprintf(stderr, "\r\x1b[K");
}
