// glowtessera panels: the settings folder and its files on Windows.
#include "panel/config_files.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string lastErrorText() {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                 sizeof text, nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) message.pop_back();
  return message;
}

}  // namespace

std::string defaultConfigDir() {
  const char* appData = std::getenv("APPDATA");
  return std::string(appData && *appData ? appData : ".") + "\\glowtessera";
}

// Written into a temporary file and moved into place without replacing,
// which fails if another run got there first. The folder under %APPDATA% is
// the user's own.
std::string storeFileOnce(const std::string& dir, const std::string& path, const std::string& text) {
  if (!CreateDirectoryA(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return dir + ": " + lastErrorText();
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId());
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return dir + ": " + lastErrorText();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  const bool moved = written && closed && MoveFileExA(temporary.c_str(), path.c_str(), 0);
  const DWORD moveError = GetLastError();
  DeleteFileA(temporary.c_str());
  if (!moved && moveError != ERROR_ALREADY_EXISTS) return path + ": " + (written && closed ? lastErrorText() : "cannot write");
  return {};
}

std::string hostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? name : "";
}
