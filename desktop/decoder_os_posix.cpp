// glowtessera: the decoder's operating-system calls on Linux and other POSIX systems.
#include "desktop/decoder_os.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The lowest nice value: the decoder needs about 0.4 s of CPU for four minutes
// of music, so even the small share that leaves it keeps it far ahead.
constexpr int lowestNice = 19;

}  // namespace

void lowerThisThreadPriority() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), lowestNice); }

std::size_t memoryPageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void releaseMappedPages(void* first, std::size_t size) { madvise(first, size, MADV_DONTNEED); }
