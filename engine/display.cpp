// glowtessera: display facts shared by the front ends.
#include "engine/display.h"

#include "engine/demo.h"

std::uint32_t actualFPS = fps;

std::string windowTitle() {
  const std::string title = "glowtessera";
  return debugEnable ? title + " (debug)" : title;
}
