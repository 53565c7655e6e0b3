// glowtessera-capture: helper programs on Windows. ffmpeg.exe is found on the
// PATH as Windows finds programs; handing it numbered pipes and the output
// file is not done here yet, so --video stops with a clear message instead.
#include "capture/process.h"

#include <io.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "capture/output_file.h"

namespace {

bool isFile(const std::string& path) {
  struct _stat64 info {};
  return _stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFREG) != 0;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

UniqueFd liftedDuplicate(int fd) {
  const int copy = _dup(fd);
  if (copy < 0) failWithErrno("a descriptor", "cannot duplicate");
  return UniqueFd(copy);
}

Pipe makePipe() {
  int fds[2];
  if (_pipe(fds, 65536, 0x8000 /* _O_BINARY */) != 0) failWithErrno("a pipe", "cannot create");
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::optional<std::string> findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  const std::string file = program + ".exe";
  std::size_t start = 0;
  for (;;) {
    const std::size_t separator = folders.find(';', start);
    const std::string folder = folders.substr(start, separator - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "\\" + file;
    if (isFile(candidate)) return candidate;
    if (separator == std::string::npos) return std::nullopt;
    start = separator + 1;
  }
}

pid_t spawnProgram(const std::string& program, const std::vector<std::string>&, const std::vector<ChildFd>&) {
  throw OutputError("cannot start " + program + ": --video is not available in the Windows build yet; "
                    "--raw and --png are, and ffmpeg can encode those");
}

void stopProgram(pid_t) {}

std::string waitForProgram(pid_t) { return {}; }
