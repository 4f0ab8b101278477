/*
 * Plays sound files through a command-line player found on the desktop, and beeps through Qt on
 * the GUI thread. A hook, when set, is given the sound instead. It is guarded by one mutex and
 * copied out before the call, so it runs without the lock.
 */
#include "platform/sound.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <mutex>

#include "platform/msgbox.h"
#include "platform/qtext.h"

namespace {

std::mutex gMutex;
std::function<BOOL(const platform::SoundRecord&)> gHook;

std::function<BOOL(const platform::SoundRecord&)> Hook() {
    std::lock_guard lock(gMutex);
    return gHook;
}

void SystemBeep() {
    platform::RunOnGuiThread([] { QApplication::beep(); });
}

// A command-line player of the desktop, when one is installed; the file goes as one argument.
bool PlayFile(const std::string& file, bool wait) {
    // Tried in this order; the first one installed decides the result, so a failing paplay does
    // not lead on to pw-play.
    for (const char* player : {"paplay", "pw-play", "aplay"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (program.isEmpty()) continue;
        const QStringList args{platform::ToQt(file)};
        if (wait) return QProcess::execute(program, args) == 0;
        // True here means that the player was started, not that the file was played to its end.
        return QProcess::startDetached(program, args);
    }
    return false;
}

}  // namespace

BOOL PlaySound(const char* file, void*, DWORD flags) {
    if (file == nullptr || (flags & SND_PURGE)) return TRUE;
    const platform::SoundRecord rec{file, flags, 0};
    if (auto hook = Hook()) return hook(rec);
    // With an error code, a file-system error counts as "no such file" instead of throwing.
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(file, ec);
    if (exists && PlayFile(file, !(flags & SND_ASYNC))) return TRUE;
    if (!(flags & SND_NODEFAULT)) SystemBeep();
    return FALSE;
}

BOOL MessageBeep(UINT type) {
    if (auto hook = Hook()) {
        // The hook's answer is dropped: a beep reports success either way.
        hook(platform::SoundRecord{std::string(), 0, type});
        return TRUE;
    }
    SystemBeep();
    return TRUE;
}

BOOL Beep(DWORD, DWORD) { return MessageBeep(0xFFFFFFFF); }

namespace platform {

void SetSoundHook(std::function<BOOL(const SoundRecord&)> hook) {
    std::lock_guard lock(gMutex);
    gHook = std::move(hook);
}

}  // namespace platform
