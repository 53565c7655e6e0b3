// glowtessera-capture: how each platform finds programs (process_posix.cpp,
// process_windows.cpp); process.cpp walks the PATH with them.
#pragma once

#include <string>

extern const char pathListSeparator;
// The folders searched when there is no PATH at all.
extern const char* const defaultPath;

// The full name of program in folder ("" for the current one) when it is an
// executable file there, else empty.
std::string executableIn(const std::string& folder, const std::string& program);
