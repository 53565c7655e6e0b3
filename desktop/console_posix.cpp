// glowtessera: on POSIX systems standard output and error are already the
// terminal the program was started from, if any.
#include "desktop/console.h"

void useParentConsole() {}
