// glowtessera: what the soundtrack decoder asks of the operating system, one
// implementation per platform (decoder_os_posix.cpp, decoder_os_windows.cpp).
#pragma once

#include <cstddef>

// Puts the calling thread behind every other for the CPU.
void lowerThisThreadPriority();

// The size of one memory page.
std::size_t memoryPageSize();

// Hands back whole pages of a read-only file mapping that will not be read
// again; they would come back from the file if they were.
void releaseMappedPages(void* first, std::size_t size);
