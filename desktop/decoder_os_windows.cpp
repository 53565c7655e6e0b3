// glowtessera: the decoder's operating-system calls on Windows.
#include "desktop/decoder_os.h"

#include <windows.h>

void lowerThisThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

std::size_t memoryPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

// The program's image is mapped from its file, so pages it no longer needs
// can simply leave the working set.
void releaseMappedPages(void* first, std::size_t size) { VirtualUnlock(first, size); }
