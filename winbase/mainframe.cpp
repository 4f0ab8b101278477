/*
 * Holds three callbacks for the main frame's dialogs in globals under one mutex. Each setter moves
 * a new callback in, and each getter returns a copy, so the caller runs a modal dialog with the
 * lock already released and a later install is not blocked. Until one is set, its getter returns
 * an empty function.
 */
#include "winbase/mainframe.h"

#include <mutex>

namespace {

std::mutex gFrameHookLock;
mainframe::SignOffDialog gSignOffDialog;
mainframe::SignOffDialogEnd gSignOffDialogEnd;
mainframe::ConfigurationSheetAt gConfigurationSheetAt;

}  // namespace

namespace mainframe {

void SetSignOffDialog(SignOffDialog dialog) {
    std::lock_guard guard(gFrameHookLock);
    gSignOffDialog = std::move(dialog);
}

SignOffDialog InstalledSignOffDialog() {
    std::lock_guard guard(gFrameHookLock);
    return gSignOffDialog;
}

void SetSignOffDialogEnd(SignOffDialogEnd end) {
    std::lock_guard guard(gFrameHookLock);
    gSignOffDialogEnd = std::move(end);
}

SignOffDialogEnd InstalledSignOffDialogEnd() {
    std::lock_guard guard(gFrameHookLock);
    return gSignOffDialogEnd;
}

void SetConfigurationSheetAt(ConfigurationSheetAt sheet) {
    std::lock_guard guard(gFrameHookLock);
    gConfigurationSheetAt = std::move(sheet);
}

ConfigurationSheetAt InstalledConfigurationSheetAt() {
    std::lock_guard guard(gFrameHookLock);
    return gConfigurationSheetAt;
}

}  // namespace mainframe
