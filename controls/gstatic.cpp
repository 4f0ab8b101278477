#include "controls/gstatic.h"

#include "controls/notifypost.h"

CGStatic::CGStatic(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, CFont* font,
                   COLORREF textColor, COLORREF bkColor, UINT id)
    : m_bkColor(bkColor), m_textColor(textColor) {
    if (Create(text, style | WS_CHILD, rect, parent, id) && font != nullptr) SetFont(font, TRUE);
}

CGStatic::~CGStatic() = default;

void CGStatic::OnLButtonDown(UINT flags, CPoint point) {
    // The receiver knows the label by its handle; id and data stay unfilled.
    m_note.hdr.hwndFrom = GetSafeHwnd();
    m_note.hdr.code = 0x201;
    m_note.keyFlags = flags;
    m_note.point = point;
    // Each click's record travels as a copy: a second click, or the label going, before the
    // parent handles the first leaves what it reads intact.
    controls::PostNotifyCopy(this, m_note, 0);
    CStatic::OnLButtonDown(flags, point);
}

LRESULT CGStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (controls::DeliverNotifyCopy(this, msg, wParam, lParam)) return 0;
    return CStatic::WindowProc(msg, wParam, lParam);
}
