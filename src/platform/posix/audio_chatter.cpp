#include "platform/ports/audio_chatter.h"

#include <dlfcn.h>

namespace zeb::platform {

namespace {

// ALSA and JACK report every probe PortAudio makes (missing cards, no JACK
// server). Both libraries come in with PortAudio, so they are looked up
// without being loaded here.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
void quiet_jack(const char*) {}

} // namespace

void silence_audio_library_chatter() {
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using Set = int (*)(Handler);
        if (auto set = reinterpret_cast<Set>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&quiet_alsa);
        dlclose(alsa);
    }
    if (void* jack = dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        using Set = void (*)(void (*)(const char*));
        if (auto set = reinterpret_cast<Set>(dlsym(jack, "jack_set_error_function"))) set(&quiet_jack);
        if (auto set = reinterpret_cast<Set>(dlsym(jack, "jack_set_info_function"))) set(&quiet_jack);
        dlclose(jack);
    }
}

} // namespace zeb::platform
