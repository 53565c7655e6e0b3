// glowtessera-capture: --png, one picture per frame, --size pixels square.
#include "capture/png_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "capture/files_os.h"

namespace {

// Six digits at least: 0 gives frame_000000.png and 1000000 takes seven. Even a 20-digit number
// needs 31 bytes with the final zero, so name is large enough.
std::string frameFileName(std::uint64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(index));
  return name;
}

}  // namespace

PngOutput::PngOutput(std::string dir, int size) : dir_(std::move(dir)), image_(size, size), cell_(size / 16) {
  if (makeFolder(dir_) != 0) failWithErrno(dir_, "cannot create");
  struct stat info {};
  if (stat(dir_.c_str(), &info) != 0) failWithErrno(dir_, "cannot use");
  if (!S_ISDIR(info.st_mode)) {
    // stat succeeded, so errno needs the reason for the message.
    errno = ENOTDIR;
    failWithErrno(dir_, "cannot use");
  }
  if (!canWriteInto(dir_)) failWithErrno(dir_, "cannot write into");
}

void PngOutput::write(const CapturedFrame& frame) {
  paintFrame(image_, frame.pixels, 0, 0, cell_);
  // count_ numbers the frames written here, not their place in the script.
  OutputFile file(dir_ + "/" + frameFileName(count_++));
  writePng(file, image_);
  file.commit();
}
