// glowtessera-capture: helper programs on Windows. ffmpeg.exe is found on the
// PATH as Windows finds programs; handing it numbered pipes and the output
// file is not done here yet, so --video stops with a clear message instead.
#include "capture/process.h"

#include <io.h>
#include <sys/stat.h>

#include "capture/output_file.h"
#include "capture/process_os.h"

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

const char pathListSeparator = ';';
const char* const defaultPath = "";

std::string executableIn(const std::string& folder, const std::string& program) {
  const std::string candidate = (folder.empty() ? "." : folder) + "\\" + program + ".exe";
  struct _stat64 info {};
  return _stat64(candidate.c_str(), &info) == 0 && (info.st_mode & _S_IFREG) != 0 ? candidate : std::string();
}

pid_t spawnProgram(const std::string& program, const std::vector<std::string>&, const std::vector<ChildFd>&) {
  throw OutputError("cannot start " + program + ": --video is not available in the Windows build yet; "
                    "--raw and --png are, and ffmpeg can encode those");
}

void stopProgram(pid_t) {}

std::string waitForProgram(pid_t) { return {}; }
