#include "platform/ports/audio_chatter.h"

namespace zeb::platform {

// WMME and DirectSound report through return codes only.
void silence_audio_library_chatter() {}

} // namespace zeb::platform
