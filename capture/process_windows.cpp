// glowtessera-capture: helper programs on Windows. ffmpeg.exe is found on the
// PATH as Windows finds programs and started by CreateProcess; it gets its
// numbered descriptors the way one C runtime hands them to another, in the
// block behind STARTUPINFO's lpReserved2.
#include "capture/process.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "capture/command_line.h"
#include "capture/output_file.h"
#include "capture/process_os.h"

namespace {

// The C runtime's flags for an inherited descriptor.
constexpr unsigned char openFlag = 0x01;
constexpr unsigned char pipeFlag = 0x08;
constexpr unsigned char deviceFlag = 0x40;

[[noreturn]] void failWithWindowsError(const std::string& what, const std::string& doing) {
  const DWORD code = GetLastError();
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  text[std::strcspn(text, "\r\n")] = '\0';
  throw OutputError(doing + " " + what + ": " + (text[0] ? text : "Windows error " + std::to_string(code)));
}

// Our running children's process handles, by the pid the callers know.
std::map<pid_t, HANDLE>& children() {
  static std::map<pid_t, HANDLE> handles;
  return handles;
}

HANDLE childHandle(pid_t pid) {
  const auto found = children().find(pid);
  return found == children().end() ? nullptr : found->second;
}

// A copy of handle that the next child started inherits; null when there is none.
HANDLE inheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

HANDLE inheritableNul() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
  return nul == INVALID_HANDLE_VALUE ? nullptr : nul;
}

unsigned char flagsFor(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: return openFlag | pipeFlag;
    case FILE_TYPE_CHAR: return openFlag | deviceFlag;
    default: return openFlag;
  }
}

// The handles one child starts with, numbered as its descriptors: inheritable
// copies made only for the start and closed after it, so that no other child
// and no pipe end of ours goes along.
class ChildHandles {
 public:
  explicit ChildHandles(const std::vector<ChildFd>& fds) : handles_(3, nullptr) {
    handles_[1] = inheritableNul();
    handles_[2] = inheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    for (const ChildFd& fd : fds) {
      if (fd.child >= static_cast<int>(handles_.size())) handles_.resize(fd.child + 1, nullptr);
      handles_[fd.child] = inheritableCopy(reinterpret_cast<HANDLE>(_get_osfhandle(fd.parent)));
      if (!handles_[fd.child]) {
        closeAll();
        failWithWindowsError("a descriptor", "cannot hand on");
      }
    }
  }
  ChildHandles(const ChildHandles&) = delete;
  ChildHandles& operator=(const ChildHandles&) = delete;
  ~ChildHandles() { closeAll(); }

  // The handles themselves, for the list of the only ones the child inherits.
  std::vector<HANDLE> handed() const {
    std::vector<HANDLE> list;
    for (HANDLE handle : handles_)
      if (handle) list.push_back(handle);
    return list;
  }

  HANDLE operator[](int fd) const { return handles_[fd] ? handles_[fd] : INVALID_HANDLE_VALUE; }

  // The count, a flag byte per descriptor, then the handles, unaligned.
  std::vector<BYTE> runtimeBlock() const {
    const int count = static_cast<int>(handles_.size());
    std::vector<BYTE> block(sizeof(int) + count * (1 + sizeof(HANDLE)));
    std::memcpy(block.data(), &count, sizeof count);
    for (int fd = 0; fd < count; ++fd) {
      const HANDLE handle = (*this)[fd];
      block[sizeof(int) + fd] = handles_[fd] ? flagsFor(handle) : 0;
      std::memcpy(block.data() + sizeof(int) + count + fd * sizeof(HANDLE), &handle, sizeof handle);
    }
    return block;
  }

 private:
  void closeAll() {
    for (HANDLE handle : handles_)
      if (handle) CloseHandle(handle);
  }

  std::vector<HANDLE> handles_;
};

// Process attributes naming the only handles a child inherits: any other
// inheritable one of ours, such as our own standard handles, stays here.
class InheritOnly {
 public:
  explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) failWithWindowsError("a child", "cannot prepare");
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      failWithWindowsError("a child", "cannot prepare");
    }
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;
  ~InheritOnly() { DeleteProcThreadAttributeList(list_); }

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;  // read when the child starts
  std::vector<BYTE> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

// Numbers do not matter here, as the child's are laid out explicitly; what
// matters is that no child inherits the copy by accident.
UniqueFd liftedDuplicate(int fd) {
  HANDLE copy = nullptr;
  const HANDLE original = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (original == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    failWithWindowsError("a descriptor", "cannot duplicate");
  const int lifted = _open_osfhandle(reinterpret_cast<std::intptr_t>(copy), _O_BINARY);
  if (lifted >= 0) return UniqueFd(lifted);
  CloseHandle(copy);
  failWithErrno("a descriptor", "cannot duplicate");
}

Pipe makePipe() {
  int fds[2];
  if (_pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) != 0) failWithErrno("a pipe", "cannot create");
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

const char pathListSeparator = ';';
const char* const defaultPath = "";

std::string executableIn(const std::string& folder, const std::string& program) {
  const std::string candidate = (folder.empty() ? "." : folder) + "\\" + program + ".exe";
  struct _stat64 info {};
  return _stat64(candidate.c_str(), &info) == 0 && (info.st_mode & _S_IFREG) != 0 ? candidate : std::string();
}

// Windows programs cannot open a descriptor by a name, so the child opens the
// file itself; while we hold it open, nobody can remove or rename it.
std::string childFileName(int, const std::string& path) { return path; }

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<ChildFd>& fds) {
  const ChildHandles handles(fds);
  const InheritOnly inherited(handles.handed());
  std::vector<BYTE> block = handles.runtimeBlock();
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handles[0];
  startup.StartupInfo.hStdOutput = handles[1];
  startup.StartupInfo.hStdError = handles[2];
  startup.StartupInfo.cbReserved2 = static_cast<WORD>(block.size());
  startup.StartupInfo.lpReserved2 = block.data();
  startup.lpAttributeList = inherited.get();
  std::string commandLine = windowsCommandLine(args);
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                      nullptr, nullptr, &startup.StartupInfo, &started))
    failWithWindowsError(program, "cannot start");
  CloseHandle(started.hThread);
  const pid_t pid = static_cast<pid_t>(started.dwProcessId);
  children()[pid] = started.hProcess;
  return pid;
}

void stopProgram(pid_t pid) {
  if (const HANDLE process = childHandle(pid)) TerminateProcess(process, 1);
}

std::string waitForProgram(pid_t pid) {
  const HANDLE process = childHandle(pid);
  if (!process) return "cannot wait for it: not started";
  DWORD status = 0;
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
  const DWORD error = GetLastError();
  CloseHandle(process);
  children().erase(pid);
  if (!ended) return "cannot wait for it: Windows error " + std::to_string(error);
  return status == 0 ? std::string() : "exit status " + std::to_string(status);
}
