// glowtessera panels: the settings folder and its files on POSIX systems.
#include "panel/config_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string defaultConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/glowtessera";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/glowtessera";
}

// Written into a private temporary file and linked into place, which fails
// if another run got there first.
std::string storeFileOnce(const std::string& dir, const std::string& path, const std::string& text) {
  for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
    mkdir(dir.substr(0, slash).c_str(), 0700);  // parents such as ~/.config; the next line reports failures
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return dir + ": " + std::strerror(errno);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());  // mode 0600
  if (fd < 0) return dir + ": " + std::strerror(errno);
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = close(fd) == 0;
  const bool linked = written && closed && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  const int linkError = errno;
  unlink(temporary.c_str());
  if (!linked) return path + ": " + std::strerror(written && closed ? linkError : EIO);
  return {};
}

std::string hostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}
