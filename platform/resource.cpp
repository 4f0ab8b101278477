/*
 * Finds dialog templates, menus, accelerator tables and strings by id, and turns template geometry
 * into pixels and key messages into commands. The lookups share one source pointer; it is atomic,
 * so it can be replaced while another thread reads it, but the source object is not owned here and
 * must outlive its use. With no source installed the finders give null and strings come back
 * empty. The geometry functions build on each other: pixels need the base units, which need the
 * template's font.
 */
#include "platform/resource.h"

#include <QFont>

#include <atomic>
#include <cstring>

#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/messages.h"

namespace {

std::atomic<const platform::IResourceSource*> gSource{nullptr};

}  // namespace

namespace platform {

void SetResourceSource(const IResourceSource* source) { gSource = source; }

const IResourceSource* ResourceSource() { return gSource.load(); }

const DialogTemplate* FindDialogTemplate(UINT id) {
    // Loaded once, so the null test and the call use the same source even if it is replaced in
    // between.
    const IResourceSource* s = gSource.load();
    return s ? s->FindDialog(id) : nullptr;
}

const MenuTemplate* LoadMenuTemplate(UINT id) {
    const IResourceSource* s = gSource.load();
    return s ? s->FindMenu(id) : nullptr;
}

const AcceleratorTable* LoadAccelerators(UINT id) {
    const IResourceSource* s = gSource.load();
    return s ? s->FindAccelerators(id) : nullptr;
}

QFont DialogFont(const DialogTemplate& tmpl) {
    if (tmpl.fontFace.empty()) return static_cast<CFont*>(GetStockObject(SYSTEM_FONT))->QtFont();
    CFont f;
    // CreatePointFont counts in tenths of a point: 8 points are passed as 80.
    f.CreatePointFont(tmpl.fontPoints * 10, tmpl.fontFace.c_str());
    return f.QtFont();
}

SIZE DialogBaseUnitsOf(const DialogTemplate& tmpl) {
    // Without a font of its own a dialog is measured in the system font's units.
    if (tmpl.fontFace.empty()) return SIZE{8, 16};
    return DialogBaseUnits(DialogFont(tmpl));
}

RECT DialogRectToPixels(const DialogTemplate& tmpl, short x, short y, short cx, short cy) {
    // Two corners are converted, not a place and a size: x 10 with cx 50 goes in as left 10, right
    // 60.
    const RECT r = DialogUnitsToPixels(RECT{x, y, x + cx, y + cy}, DialogBaseUnitsOf(tmpl));
    return r;
}

BOOL TranslateAccelerator(HWND target, const AcceleratorTable* table, const MSG* msg) {
    if (table == nullptr || msg == nullptr || target == nullptr) return FALSE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !chr) return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    // The first matching entry wins, so the order of the table matters when two entries share a
    // key.
    for (const ACCEL& a : table->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!key || a.key != static_cast<WORD>(msg->wParam)) continue;
            // Modifiers must match exactly: an entry with FCONTROL alone does not fire while Shift
            // is down too.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt) continue;
        } else {
            if (!chr || a.key != static_cast<WORD>(msg->wParam)) continue;
            // For a character only Alt is compared, since Shift and Ctrl already show in the
            // character itself.
            if (((a.fVirt & FALT) != 0) != alt) continue;
        }
        ::SendMessage(target, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace platform

std::string LoadString(UINT id) {
    const platform::IResourceSource* s = platform::ResourceSource();
    const char* t = s ? s->FindString(id) : nullptr;
    return t ? std::string(t) : std::string();
}

int LoadString(UINT id, char* buffer, int max) {
    if (buffer == nullptr || max <= 0) return 0;
    const std::string t = LoadString(id);
    // One byte is kept for the NUL: with max 5, a text of 8 characters is cut to 4 and 4 is
    // returned.
    const size_t n = std::min(t.size(), static_cast<size_t>(max - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
