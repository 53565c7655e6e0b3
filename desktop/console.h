// glowtessera: the console the program's lines go to, one implementation per
// platform (console_posix.cpp, console_windows.cpp).
#pragma once

// Started from a console, the program prints there; started otherwise (a
// double-click on Windows) it opens no console of its own.
void useParentConsole();
