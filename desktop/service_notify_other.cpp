// glowtessera: no service manager to tell where libsystemd is not built in.
#include "desktop/service_notify.h"

void notifyServiceReady() {}
void feedServiceWatchdog() {}
