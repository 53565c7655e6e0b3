// glowtessera-capture: files that appear under their name only when complete.
#include "capture/output_file.h"

#include "capture/interrupt.h"

#include <sys/stat.h>
#include <unistd.h>

#include "capture/files_os.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Temporary files not renamed yet. The core ends the process with exit()
// when a picture does not decode; they must not outlive it.
std::set<std::string>& pendingTemporaries() {
  static std::set<std::string> paths;
  return paths;
}

// exit() does not unwind the stack, so destructors of local OutputFile objects do not run then.
// Files already committed or removed are no longer in the set.
void removePendingTemporaries() {
  for (const std::string& path : pendingTemporaries()) unlink(path.c_str());
}

void rememberTemporary(const std::string& path) {
  std::set<std::string>& paths = pendingTemporaries();  // built before the handler is registered
  // The static initializer registers the handler once, however many files are opened. Exit work
  // runs in reverse order, so the files are removed before the set is destroyed.
  static const int registered = std::atexit(removePendingTemporaries);
  (void)registered;
  paths.insert(path);
}

// "out/a.png" gives "out", "/a.png" keeps the root "/", and "a.png" gives ".".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(folderSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(folderSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Existing non-regular files (devices, pipes) cannot be replaced by a rename.
bool writesDirectly(const std::string& path) {
  struct stat info {};
  // A path that stat cannot read counts as a new file and goes through a temporary.
  if (stat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    // stat succeeded and left no error, so the cause for the message is set by hand.
    errno = EISDIR;
    failWithErrno(path, "cannot write");
  }
  return !S_ISREG(info.st_mode);
}

}  // namespace

void failWithErrno(const std::string& path, const std::string& doing) {
  throw OutputError(doing + " " + path + ": " + std::strerror(errno));
}

void writeAll(int fd, const void* data, std::size_t size, const std::string& path) {
  const char* bytes = static_cast<const char*>(data);
  // write may take fewer bytes than asked, so each round moves on by what was taken.
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) {
      stopIfInterrupted();  // a blocked write must not outlast Ctrl-C
      continue;
    }
    if (written < 0) failWithErrno(path, "cannot write");
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    fd_ = standardOutputForBytes();
    return;
  }
  if (writesDirectly(path_)) {
    fd_ = openExistingForWriting(path_);
    if (fd_ < 0) failWithErrno(path_, "cannot write");
    return;
  }
  // The temporary sits beside its target because a rename cannot cross file systems.
  std::string pattern = folderOf(path_) + "/." + nameOf(path_) + ".XXXXXX";
  fd_ = createTemporary(pattern);
  if (fd_ < 0) failWithErrno(path_, "cannot write");
  tempPath_ = pattern;
  rememberTemporary(tempPath_);
}

// Without a completed commit() this discards the temporary file; after one, tempPath_ is empty and
// the file stays.
OutputFile::~OutputFile() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
  if (tempPath_.empty()) return;
  unlink(tempPath_.c_str());
  pendingTemporaries().erase(tempPath_);
}

void OutputFile::commit() {
  const int fd = fd_;
  // Cleared before closing, so the destructor cannot close the descriptor again if this throws.
  fd_ = -1;
  // Closed before the rename because close can still report a failed write. tempPath_ is then
  // still set, and the destructor removes the file.
  if (fd != STDOUT_FILENO && close(fd) != 0) failWithErrno(path_, "cannot write");
  if (tempPath_.empty()) return;
  if (replaceFile(tempPath_, path_) != 0) failWithErrno(path_, "cannot create");
  pendingTemporaries().erase(tempPath_);
  tempPath_.clear();
}
