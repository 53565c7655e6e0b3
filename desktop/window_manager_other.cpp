// glowtessera: the window manager check where the video system always has
// one to carry out full screen (built without X11).
#include "desktop/window_manager.h"

bool hasWindowManager(SDL_Window*) { return true; }
