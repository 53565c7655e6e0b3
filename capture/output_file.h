// glowtessera-capture: files that appear under their name only when complete.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// An output that cannot be written; the message names the path and the cause.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OutputError for path with the text of errno.
[[noreturn]] void failWithErrno(const std::string& path, const std::string& doing);

// Writes all of data to fd, retrying short writes.
void writeAll(int fd, const void* data, std::size_t size, const std::string& path);

// A regular file is written under a temporary name in the same folder and
// renamed by commit(); standard output ("-") and devices such as /dev/null
// are written directly.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(const void* data, std::size_t size) { writeAll(fd_, data, size, path_); }
  // The open file, for a child process that writes it.
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Where the bytes go until commit(): the temporary file, or path() itself.
  const std::string& writtenPath() const { return direct() ? path_ : tempPath_; }
  // Standard output or a device: what is written is passed on at once.
  bool direct() const { return tempPath_.empty(); }
  void commit();

 private:
  std::string path_;
  std::string tempPath_;  // empty when writing directly
  int fd_ = -1;
};
