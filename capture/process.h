// glowtessera-capture: starting a helper program and talking to it by pipes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  void reset();

 private:
  int fd_ = -1;
};

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// A close-on-exec copy of fd numbered above those a child is given, so that
// handing it to the child cannot overwrite another descriptor first.
UniqueFd liftedDuplicate(int fd);

// Both ends lifted as above.
Pipe makePipe();

// The full path of an executable found in PATH (program.exe on Windows).
std::optional<std::string> findInPath(const std::string& program);

// Which descriptor of ours the child gets under which number.
struct ChildFd {
  int child;
  int parent;
};

// The name under which a child opens the file it is handed as childFd, the
// one at path here: "/dev/fd/N" on POSIX; on Windows the path itself.
std::string childFileName(int childFd, const std::string& path);

// Starts program with args (args[0] included), no shell. The child's
// standard output goes to /dev/null; standard error is shared.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<ChildFd>& fds);

// Asks the child to end now.
void stopProgram(pid_t pid);

// Waits for the child; empty when it exited with status 0, else how it ended.
std::string waitForProgram(pid_t pid);
