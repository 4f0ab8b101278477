// Sounds: the alert sounds of files, and beeps. A test hook records them instead of playing.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

inline constexpr DWORD SND_SYNC = 0x00000000;
inline constexpr DWORD SND_ASYNC = 0x00000001;
inline constexpr DWORD SND_NODEFAULT = 0x00000002;
inline constexpr DWORD SND_LOOP = 0x00000008;
inline constexpr DWORD SND_PURGE = 0x00000040;
inline constexpr DWORD SND_FILENAME = 0x00020000;

// Plays a sound file (SND_FILENAME); a file that cannot be played gives the default beep unless
// SND_NODEFAULT. A null file stops nothing and succeeds. FALSE when the file was not played.
BOOL PlaySound(const char* file, void* module, DWORD flags);
// The system beep of a message-box kind (MB_OK, MB_ICONHAND, ... or 0xFFFFFFFF).
BOOL MessageBeep(UINT type);
BOOL Beep(DWORD frequency, DWORD durationMs);

namespace platform {

struct SoundRecord {
    std::string file;  // empty for a beep
    DWORD flags = 0;
    UINT beepType = 0;
};
// The hook hears every sound instead of the speaker; its answer is PlaySound's.
void SetSoundHook(std::function<BOOL(const SoundRecord&)> hook);

}  // namespace platform
