#pragma once
// Keeps the sound system's own libraries from writing on standard error,
// which carries only the program's stream errors.
namespace zeb::platform {

// Called before the audio library probes its devices.
void silence_audio_library_chatter();

} // namespace zeb::platform
