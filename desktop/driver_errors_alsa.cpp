// glowtessera: ALSA's own error lines, kept quiet. SDL loads
// the same libasound, so its handler is the one SDL's ALSA driver reports to.
#include <alsa/asoundlib.h>

#include "desktop/audio_os.h"

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietAudioDriverErrors() { snd_lib_error_set_handler(ignoreAlsaError); }
