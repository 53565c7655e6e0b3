// glowtessera-capture: --png, one 512 x 512 picture per frame.
#include "png_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Saves each captured frame as its own numbered PNG in one folder. The constructor creates or
// checks the folder, so a bad path fails before any frame is drawn; write() repaints one reused
// image and commits its file at once.
constexpr int windowCell = 32;  // the window's square per grid cell

std::string frameFileName(std::uint64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(index));
  return name;
}

}  // namespace

PngOutput::PngOutput(std::string dir) : dir_(std::move(dir)), image_(16 * windowCell, 16 * windowCell) {
  // An existing path passes here even if it is a plain file; the checks below sort that out.
  if (mkdir(dir_.c_str(), 0777) != 0 && errno != EEXIST) failWithErrno(dir_, "cannot create");
  struct stat info {};
  if (stat(dir_.c_str(), &info) != 0) failWithErrno(dir_, "cannot use");
  if (!S_ISDIR(info.st_mode)) {
    // stat() succeeded, so errno needs a reason set by hand.
    errno = ENOTDIR;
    failWithErrno(dir_, "cannot use");
  }
  if (access(dir_.c_str(), W_OK | X_OK) != 0) failWithErrno(dir_, "cannot write into");
}

void PngOutput::write(const CapturedFrame& frame) {
  paintFrame(image_, frame.pixels, 0, 0, windowCell);
  OutputFile file(dir_ + "/" + frameFileName(count_++));
  writePng(file, image_);
  file.commit();
}
