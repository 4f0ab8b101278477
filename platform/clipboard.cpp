/*
 * Carries the Win32 clipboard calls for text over Qt's clipboard or a hook. One open state for the
 * whole process gates reading, emptying and setting, so a caller opens first, then empties and
 * sets or reads, then closes. The state and the hook share one mutex, which is released before
 * text is moved, since that work runs on the GUI thread or in hook code. A block handed to a
 * reader stays owned here until the next successful read, an emptying or the close.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <mutex>

#include "platform/globalmem.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"

namespace {

std::mutex gMutex;
platform::ClipboardHook gHook;
HWND gOwner = nullptr;
bool gOpen = false;
HGLOBAL gReadBlock = nullptr;  // the block GetClipboardData handed out

// The callers hold gMutex. The handle is nulled so that a second call frees nothing twice.
void FreeReadBlock() {
    if (gReadBlock) GlobalFree(gReadBlock);
    gReadBlock = nullptr;
}

void PutText(const std::string& text, const platform::ClipboardHook& hook) {
    if (hook.put) {
        hook.put(text);
        return;
    }
    platform::RunOnGuiThread([&] {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(platform::ToQt(text));
    });
}

// A get hook counts as having text even when it returns an empty string: GetClipboardData then
// hands out a block holding just the NUL, while IsClipboardFormatAvailable tests for empty text
// itself.
bool GetText(std::string& out, const platform::ClipboardHook& hook) {
    if (hook.get) {
        out = hook.get();
        return true;
    }
    bool have = false;
    platform::RunOnGuiThread([&] {
        QClipboard* c = QGuiApplication::clipboard();
        if (c && c->mimeData() && c->mimeData()->hasText()) {
            out = platform::FromQt(c->text());
            have = true;
        }
    });
    return have;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    std::lock_guard lock(gMutex);
    // The same owner may open again, but openings are not counted: one CloseClipboard ends them
    // all.
    if (gOpen && gOwner != owner) return FALSE;
    gOpen = true;
    gOwner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard lock(gMutex);
    if (!gOpen) return FALSE;
    gOpen = false;
    gOwner = nullptr;
    FreeReadBlock();
    return TRUE;
}

BOOL EmptyClipboard() {
    platform::ClipboardHook hook;
    {
        std::lock_guard lock(gMutex);
        if (!gOpen) return FALSE;
        FreeReadBlock();
        // A copy lets PutText run without the lock; a hook that called SetClipboardHook would
        // otherwise deadlock on gMutex.
        hook = gHook;
    }
    PutText(std::string(), hook);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    platform::ClipboardHook hook;
    {
        std::lock_guard lock(gMutex);
        if (!gOpen || mem == nullptr || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
        hook = gHook;
    }
    const auto* data = static_cast<const char*>(GlobalLock(mem));
    if (data == nullptr) return nullptr;
    // The text ends at its NUL, or with the block.
    const size_t size = GlobalSize(mem);
    const std::string text(data, strnlen(data, size));
    GlobalUnlock(mem);
    PutText(text, hook);
    GlobalFree(mem);  // the clipboard took the text
    // The handle is now a mark of success and nothing more, as its block has just been freed; the
    // caller must neither lock nor free it.
    return mem;
}

HANDLE GetClipboardData(UINT format) {
    platform::ClipboardHook hook;
    {
        std::lock_guard lock(gMutex);
        if (!gOpen || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
        hook = gHook;
    }
    std::string text;
    if (!GetText(text, hook)) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block == nullptr) return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    std::lock_guard lock(gMutex);
    // A handle from an earlier read dies here, so a caller must copy its text before reading
    // again.
    FreeReadBlock();
    gReadBlock = block;
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT && format != CF_UNICODETEXT) return FALSE;
    platform::ClipboardHook hook;
    {
        std::lock_guard lock(gMutex);
        hook = gHook;
    }
    std::string text;
    return GetText(text, hook) && !text.empty() ? TRUE : FALSE;
}

namespace platform {

void SetClipboardHook(ClipboardHook hook) {
    std::lock_guard lock(gMutex);
    gHook = std::move(hook);
}

void ClearClipboardHook() { SetClipboardHook(ClipboardHook{}); }

}  // namespace platform

BOOL PutClipboardText(HWND owner, const std::string& text) {
    if (!OpenClipboard(owner)) return FALSE;
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool put = false;
    if (void* p = mem ? GlobalLock(mem) : nullptr) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        put = SetClipboardData(CF_TEXT, mem) != nullptr;
    }
    // After a successful put the block is already gone; after a failed one it still belongs to
    // this function.
    if (!put && mem) GlobalFree(mem);
    CloseClipboard();
    return put ? TRUE : FALSE;
}
