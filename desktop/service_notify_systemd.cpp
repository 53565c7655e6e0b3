// glowtessera: readiness and the watchdog through libsystemd's sd_notify.
#include <systemd/sd-daemon.h>

#include <chrono>
#include <cstdint>

#include "desktop/service_notify.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration feedInterval{0};  // none: no watchdog
Clock::time_point nextFeed{};

}  // namespace

void notifyServiceReady() {
  std::uint64_t periodUs = 0;
  // A 20 s watchdog gives 20000000 us here and a feed every 5 s; without one the interval stays
  // zero and feedServiceWatchdog does nothing.
  if (sd_watchdog_enabled(0, &periodUs) > 0) feedInterval = std::chrono::microseconds(periodUs / 4);
  sd_notify(0, "READY=1");
}

void feedServiceWatchdog() {
  if (feedInterval == Clock::duration::zero()) return;
  const Clock::time_point now = Clock::now();
  if (now < nextFeed) return;
  // Counted from now rather than from the missed deadline, so a late frame is not followed by a
  // burst of feeds.
  nextFeed = now + feedInterval;
  sd_notify(0, "WATCHDOG=1");
}
