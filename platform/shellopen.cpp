/*
 * Hands a document to the hook when one is set, else to the desktop as a file URL.
 */
#include "platform/shellopen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <mutex>

namespace platform {

namespace {
std::mutex gHookLock;
OpenDocumentHook gHook;
}  // namespace

void SetOpenDocumentHook(OpenDocumentHook hook) {
    std::lock_guard guard(gHookLock);
    gHook = std::move(hook);
}

bool OpenDocument(const std::string& localPath) {
    OpenDocumentHook hook;
    {
        std::lock_guard guard(gHookLock);
        // Copied out so that the hook runs without the lock and may itself set another hook.
        hook = gHook;
    }
    if (hook) return hook(localPath);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(localPath)));
}

}  // namespace platform
