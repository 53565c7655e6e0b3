// glowtessera-capture: the file, terminal and signal calls the capture tool
// makes, one implementation per platform (files_os_posix.cpp,
// files_os_windows.cpp). Failures return -1 with errno set, as the C
// library's own calls do.
#pragma once

#include <string>

// The characters that end a folder's name in a path: "/", and on Windows "\\" too.
extern const char* const folderSeparators;

// Standard output, ready for binary frames.
int standardOutputForBytes();

// An existing file (a device, a pipe) opened for writing.
int openExistingForWriting(const std::string& path);

// A new file named after pattern, whose last six characters "XXXXXX" are
// replaced; its permissions are those a plain new file would get.
int createTemporary(std::string& pattern);

// Renames from to to, replacing a file already called to.
int replaceFile(const std::string& from, const std::string& to);

// Creates a folder; an existing one is fine.
int makeFolder(const std::string& path);

// Whether the current user may create files in the folder.
bool canWriteInto(const std::string& folder);

bool standardErrorIsTerminal();

// Ctrl-C and the request to terminate call handler with their signal number;
// a write to a closed pipe fails instead of ending the process.
void onStopRequests(void (*handler)(int));
