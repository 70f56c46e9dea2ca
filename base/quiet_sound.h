#pragma once
// The sound library's own complaints (no sound card, no default device) would fill standard error
// at the first sound; the sound falls back or stays silent all the same. The library is asked for
// by name, so that a machine without it needs nothing.

#include <dlfcn.h>

namespace QuietSound {
inline void SayNothing(const char*, int, const char*, int, const char*, ...) {}
}  // namespace QuietSound

inline void QuietSoundLibrary() {
  using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* library = dlopen("libasound.so.2", RTLD_LAZY);  // kept loaded: the handler stays set
  if (!library) return;
  if (auto set = reinterpret_cast<int (*)(THandler)>(dlsym(library, "snd_lib_error_set_handler")))
    set(&QuietSound::SayNothing);
}
