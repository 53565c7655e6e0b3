// glowtessera-capture: files, terminal and signals on Windows.
#include "capture/files_os.h"

#include <windows.h>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>

// Implements the same calls with the Windows C runtime and, for replacing files, the Win32 API;
// files are opened in binary mode and kept from child processes.
const char* const folderSeparators = "/\\";

int standardOutputForBytes() {
  _setmode(1, _O_BINARY);  // no line-end translation in the frames
  return 1;
}

int openExistingForWriting(const std::string& path) { return _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

int createTemporary(std::string& pattern) {
  // Only fills in a name, and the size must count the terminating null. The file is made by the
  // _open below, where _O_EXCL fails if that name has been taken meanwhile.
  if (_mktemp_s(pattern.data(), pattern.size() + 1) != 0) return -1;
  return _open(pattern.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int replaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  // MoveFileExA reports through GetLastError and leaves errno alone, so one errno value is set for
  // whatever went wrong.
  errno = EACCES;
  return -1;
}

int makeFolder(const std::string& path) { return _mkdir(path.c_str()) == 0 || errno == EEXIST ? 0 : -1; }

bool canWriteInto(const std::string& folder) { return _access(folder.c_str(), 2) == 0; }

bool standardErrorIsTerminal() { return _isatty(2) != 0; }

// Windows has no broken-pipe signal: such writes already fail.
void onStopRequests(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
}
