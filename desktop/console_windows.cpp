// glowtessera: a window program on Windows has no console; started from one
// (cmd, PowerShell), it attaches to it and prints there as on Linux. Output
// already redirected to a file or pipe is left where it goes.
#include "desktop/console.h"

#include <windows.h>

#include <cstdio>

namespace {

bool redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void useParentConsole() {
  const bool outRedirected = redirected(STD_OUTPUT_HANDLE), errRedirected = redirected(STD_ERROR_HANDLE);
  if (outRedirected && errRedirected) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!outRedirected) std::freopen("CONOUT$", "w", stdout);
  if (!errRedirected) std::freopen("CONOUT$", "w", stderr);
}
