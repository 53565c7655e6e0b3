// glowtessera: what the core knows of the display.
#pragma once

#include <cstdint>
#include <string>

// Refresh-rate fallback when the display reports none.
constexpr std::uint32_t fps = 60;

// Display refresh rate in Hz; turns playback time into frame numbers.
extern std::uint32_t actualFPS;

// "glowtessera", marked in a debug build.
std::string windowTitle();
