// glowtessera-capture: files, terminal and signals on POSIX systems.
#include "capture/files_os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

// Implements the capture tool's file, terminal and signal calls with POSIX ones, whose errno is
// left for the caller to read.
mode_t processUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

const char* const folderSeparators = "/";

int standardOutputForBytes() { return STDOUT_FILENO; }

int openExistingForWriting(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }

int createTemporary(std::string& pattern) {
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  // mkostemp creates the file for its owner alone (0600), so the mode is widened afterwards: with
  // a umask of 022, 0666 becomes 0644.
  if (fd >= 0) fchmod(fd, 0666 & ~processUmask());  // as a plain open() would have made it
  return fd;
}

int replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()); }

int makeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : -1; }

bool canWriteInto(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void onStopRequests(void (*handler)(int)) {
  // The zeroed flags leave out SA_RESTART, so a blocking call interrupted by one of these signals
  // can return EINTR instead of resuming.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}
