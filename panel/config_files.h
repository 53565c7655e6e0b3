// glowtessera panels: where this installation keeps its settings and how a
// file is stored there once, one implementation per platform
// (config_files_posix.cpp, config_files_windows.cpp).
#pragma once

#include <string>

// POSIX: $XDG_CONFIG_HOME/glowtessera, else ~/.config/glowtessera.
// Windows: %APPDATA%\glowtessera.
std::string defaultConfigDir();

// Creates dir (and its parents) readable by this user only, and stores text
// as path unless path already exists, when the file that is there counts.
// Empty, or what went wrong.
std::string storeFileOnce(const std::string& dir, const std::string& path, const std::string& text);

// This machine's name, empty when it has none.
std::string hostName();
