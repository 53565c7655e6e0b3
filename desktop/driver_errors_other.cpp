// glowtessera: audio drivers that write no error lines of their own.
#include "desktop/audio_os.h"

void quietAudioDriverErrors() {}
