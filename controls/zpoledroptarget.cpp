/*
 * Accepts or refuses a drag by its kind number and its screen position, and tells the parent
 * window of a drop when the mask is 7. IsAcceptableData is the shared gate: hovering and dropping
 * both run it anew on the data object. The derived class repeats the hover test at drop time to
 * record the result, then leaves the drop itself to the base class.
 */
#include "controls/zpoledroptarget.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/zpoledropsource.h"
#include "core/utility.h"
#include "session/appsession.h"

bool CZPOleDropTarget::IsAcceptableData(COleDataObject* data) const {
    // Only the terminal's own kind item is read: a drop without one (another program's text, a
    // file) is not welcome.
    if (data == nullptr || !data->IsDataAvailable(CZPOleDropSource::KindFormat())) return false;
    HGLOBAL mem = data->GetGlobalData(CZPOleDropSource::KindFormat());
    if (mem == nullptr) return false;
    std::string text;
    const void* p = nullptr;
    const LPARAM handle = reinterpret_cast<LPARAM>(mem);
    if (gApp.m_Utility.LockMessage(handle, &p, 0) && p != nullptr) {
        const auto* chars = static_cast<const char*>(p);
        // The block's size bounds the search, so a text without a terminating zero is not read
        // past its end.
        const size_t length = strnlen(chars, GlobalSize(mem));
        if (length < 20) text.assign(chars, length);  // a longer text counts as empty
        gApp.m_Utility.ReleaseMessage(handle, 0);
    } else {
        GlobalFree(mem);
    }
    const int32_t kind = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    // Mask 3 takes kinds 3 and 7 but not 5. Text that is no number reads as 0, which passes only a
    // mask of 0.
    return (kind & m_nKindMask) == m_nKindMask;
}

DROPEFFECT CZPOleDropTarget::OnDragOver(CWidgetWnd* wnd, COleDataObject* data, DWORD, CPoint point) {
    if (!IsAcceptableData(data) || m_pTargetWnd == nullptr || wnd == nullptr) return DROPEFFECT_NONE;
    // The point is relative to wnd but the target rectangle is in screen coordinates, so the point
    // is converted before comparing. The right and bottom edges count as outside.
    POINT screen{point.x, point.y};
    wnd->ClientToScreen(&screen);
    RECT target{};
    m_pTargetWnd->GetWindowRect(&target);
    const bool inside = screen.x >= target.left && screen.x < target.right && screen.y >= target.top && screen.y < target.bottom;
    return inside ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CZPOleDropTarget::OnDrop(CWidgetWnd* wnd, COleDataObject* data, DROPEFFECT, CPoint) {
    if (!IsAcceptableData(data)) return FALSE;
    // Posted rather than sent, so the drop returns without waiting for the parent to handle it.
    if (m_nKindMask == 7 && wnd != nullptr && wnd->GetParent() != nullptr)
        wnd->GetParent()->PostMessage(WM_ADD_SECURITIES_TO_MW, 0, 0);
    return TRUE;
}

// Each drop overwrites the flag, so a refused one clears what an earlier one set.
BOOL CZPInsideDropTarget::OnDrop(CWidgetWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
    // Only the terminal's own drag of the kind taken, dropped inside the target window, counts.
    m_bDroppedInside = OnDragOver(wnd, data, 0, point) != DROPEFFECT_NONE;
    return CZPOleDropTarget::OnDrop(wnd, data, effect, point);
}
