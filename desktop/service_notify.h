// glowtessera: telling the service manager how the player is doing, when it
// runs as a systemd service (Type=notify, WatchdogSec=); nothing otherwise.
#pragma once

// The music has started: the service is up.
void notifyServiceReady();
// Once a frame, from the frame loop itself: feeds the service manager's
// watchdog every quarter of its period, so that a loop that hangs starves it
// and the service is restarted. Nothing when no watchdog was asked for.
void feedServiceWatchdog();
