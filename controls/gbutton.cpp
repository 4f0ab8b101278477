/*
 * Reports three keys to the parent as a WM_NOTIFY before the button handles them itself.
 */
#include "controls/gbutton.h"

#include "core/ctrlnotify.h"

CGButton::CGButton(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) : m_id(id) {
    Create(text, style | WS_CHILD, rect, parent, id);
}

CGButton::~CGButton() = default;

void CGButton::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    if (nChar == 9 || nChar == 13 || nChar == 27) {
        CTRLNOTIFY note{};
        note.hdr.hwndFrom = GetSafeHwnd();
        note.hdr.idFrom = m_id;
        note.hdr.code = nChar;
        note.keyFlags = flags;
        // Sent, not posted: note lives on this stack frame and must be read before the call
        // returns.
        if (CWidgetWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&note));
    }
    CButton::OnKeyDown(nChar, repeat, flags);
}
