// glowtessera-capture: starting a helper program and talking to it by pipes.
#include "capture/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "capture/output_file.h"
#include "capture/process_os.h"

// Starts a program with posix_spawn, hands it chosen descriptors and tells how it ended. The pipe
// ends and duplicates made here are numbered 10 or higher and close on exec, so a child gets them
// only through the dup2 actions in spawnProgram. The pid from there goes to stopProgram, which
// merely asks for an end and returns at once, and to waitForProgram, which collects the child; a
// stopped program still needs that wait.
extern char** environ;

namespace {

constexpr int firstFreeFd = 10;

// Spawn attributes: the child starts with default SIGPIPE handling, which
// this program ignores for itself.
struct SpawnSetup {
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the signal set has no effect, and an ignored SIGPIPE stays ignored across
    // exec.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

}  // namespace

UniqueFd liftedDuplicate(int fd) {
  const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, firstFreeFd);
  if (lifted < 0) failWithErrno("a descriptor", "cannot duplicate");
  return UniqueFd(lifted);
}

Pipe makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) failWithErrno("a pipe", "cannot create");
  const UniqueFd read(fds[0]), write(fds[1]);
  return {liftedDuplicate(read.get()), liftedDuplicate(write.get())};
}

const char pathListSeparator = ':';
const char* const defaultPath = "/usr/local/bin:/usr/bin:/bin";

std::string executableIn(const std::string& folder, const std::string& program) {
  const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
  struct stat info {};
  // The test for a regular file matters because X_OK also succeeds on a folder that may be
  // searched.
  const bool found = stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0;
  return found ? candidate : std::string();
}

std::string childFileName(int childFd, const std::string&) { return "/dev/fd/" + std::to_string(childFd); }

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<ChildFd>& fds) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The actions run in order, so a dup2 onto a low number must not overwrite a source that a later
  // one needs; sources lifted to 10 and above stay clear of that. The copies do not close on exec
  // and so reach the program.
  for (const ChildFd& fd : fds) posix_spawn_file_actions_adddup2(&setup.actions, fd.parent, fd.child);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (rc != 0) {
    // posix_spawn returns its error number instead of setting errno, so it is put there for
    // failWithErrno.
    errno = rc;
    failWithErrno(program, "cannot start");
  }
  return pid;
}

void stopProgram(pid_t pid) { kill(pid, SIGTERM); }

std::string waitForProgram(pid_t pid) {
  int status = 0;
  // A signal handler can interrupt the wait before the child has ended; it is then repeated.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::string("cannot wait for it: ") + std::strerror(errno);
  if (WIFEXITED(status))
    return WEXITSTATUS(status) == 0 ? std::string() : "exit status " + std::to_string(WEXITSTATUS(status));
  return "killed by signal " + std::to_string(WTERMSIG(status));
}
