// glowtessera: whether a window manager runs the screen a window is on.
#pragma once

struct SDL_Window;

// False only where the window's screen is known to have none (a bare X
// server started straight from xinit): there nobody resizes a window asked to
// go full screen, so the program must do it itself.
bool hasWindowManager(SDL_Window* window);
