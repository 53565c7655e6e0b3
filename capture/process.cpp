// glowtessera-capture: what starting helper programs needs on every platform;
// the platform's own calls are in process_posix.cpp and process_windows.cpp.
#include "capture/process.h"

#include <unistd.h>

#include <cstdlib>

#include "capture/process_os.h"

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::optional<std::string> findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : defaultPath;
  std::size_t start = 0;
  for (;;) {
    const std::size_t separator = folders.find(pathListSeparator, start);
    const std::string found = executableIn(folders.substr(start, separator - start), program);
    if (!found.empty()) return found;
    if (separator == std::string::npos) return std::nullopt;
    start = separator + 1;
  }
}
