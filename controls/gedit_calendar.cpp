// CGEdit's calendar: the date keys of date mode, the in-place month calendar below the edit and
// the calendar dialog.
#include "controls/calctrldlg.h"
#include "controls/gedit.h"
#include "platform/keys.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"

namespace {

// The application's main window, where the in-place calendar lies over everything else; the
// edit's own top-level window while there is none.
CWidgetWnd* CalendarHost(CWidgetWnd* edit) {
    // SessionExists is asked before gApp is touched. The cast also covers a null m_pMainFrame, and
    // a main frame without a window handle falls through to the edit's own parent.
    if (SessionExists()) {
        if (auto* main = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame); main && main->GetSafeHwnd()) return main;
    }
    return edit->GetTopLevelParent();
}

}  // namespace

// OpenCalendarPopup reads the first expiry date without a test of its own, so this check has to
// stay ahead of it.
void CGEdit::DateKeys(UINT vk) {
    if (!controls::HasListedExpiries()) return;
    switch (vk) {
    case VK_DOWN:
        if (m_calendarDialog) {
            CCalCtrlDlg dlg(this);
            dlg.DoModal();
        } else {
            OpenCalendarPopup();
        }
        break;
    case VK_UP:
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_TAB: CloseCalendarPopup(); break;
    case VK_LEFT:
    case VK_RIGHT:
        // A step that reports false sends nothing. A good step travels as if the calendar had been
        // clicked: MCN_SELCHANGE reaches OnNotify, which re-sends it as MCN_SELECT, writes the
        // text and moves the calendar's selection.
        if (m_calendarTracking && m_popup && controls::StepListedExpiry(m_calendarDate, vk == VK_RIGHT))
            SendCalendarNotify(MCN_SELCHANGE, m_calendarDate);
        break;
    default: break;
    }
}

void CGEdit::OpenCalendarPopup() {
    if (m_popup) return;
    CWidgetWnd* host = CalendarHost(this);
    if (host == nullptr) return;
    RECT edit{};
    GetWindowRect(&edit);
    POINT at{edit.left, edit.bottom};
    if (host != this) host->ScreenToClient(&at);
    auto popup = std::unique_ptr<CMonthCalCtrl, platform::WindowDeleter>(new CMonthCalCtrl);
    if (!popup->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, at, host, GEDIT_CALENDAR_ID)) return;
    // Its notifications come to the edit, wherever it lies.
    popup->SetOwner(this);
    // The height is known only after creation. With the edit at 1000 to 1020 and a calendar 160
    // high on a 1080 screen, the bottom would be 1180, so it moves to 840 and ends at the edit's
    // top.
    RECT r{};
    popup->GetWindowRect(&r);
    if (r.bottom > GetSystemMetrics(SM_CYSCREEN)) {
        const int height = r.bottom - r.top;
        POINT above{edit.left, edit.top - height};
        host->ScreenToClient(&above);
        popup->MoveWindow(above.x, above.y, r.right - r.left, height);
    }
    controls::LimitToListedExpiries(*popup);
    // m_popup must be set before SendCalendarNotify, which does nothing without it and names its
    // handle as the sender.
    m_popup = std::move(popup);
    m_calendarDate = gApp.m_ExpiryDates.front();
    const SYSTEMTIME day = controls::ExpiryDay(m_calendarDate);
    m_popup->SetCurSel(&day);
    SendCalendarNotify(MCN_SELECT, m_calendarDate);
}

void CGEdit::CloseCalendarPopup() {
    if (!m_popup) return;
    m_popup->DestroyWindow();
    m_popup.reset();
}

void CGEdit::SendCalendarNotify(UINT code, int32_t date) {
    if (!m_popup) return;
    NMSELCHANGE nm{};
    nm.hdr.hwndFrom = m_popup->GetSafeHwnd();
    nm.hdr.idFrom = GEDIT_CALENDAR_ID;
    nm.hdr.code = code;
    nm.stSelStart = controls::ExpiryDay(date);
    nm.stSelEnd = nm.stSelStart;
    SendMessage(WM_NOTIFY, GEDIT_CALENDAR_ID, reinterpret_cast<LPARAM>(&nm));
}

BOOL CGEdit::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && m_popup && hdr->hwndFrom == m_popup->GetSafeHwnd()) {
        if (hdr->code == NM_DBLCLK) {
            CloseCalendarPopup();
            return TRUE;
        }
        const auto* nm = reinterpret_cast<const NMSELCHANGE*>(lParam);
        const SYSTEMTIME day = controls::SelectedDay(*nm);
        if (hdr->code == MCN_SELCHANGE && m_calendarTracking && controls::IsWithinListedExpiries(day)) {
            NMSELCHANGE picked = *nm;
            // Only the code and the days change in the copy. It keeps hwndFrom, so the message
            // sent to this same window passes the sender test above and takes the MCN_SELECT
            // branch, which writes the text.
            picked.hdr.code = MCN_SELECT;
            picked.stSelStart = day;
            picked.stSelEnd = day;
            SendMessage(WM_NOTIFY, GEDIT_CALENDAR_ID, reinterpret_cast<LPARAM>(&picked));
            // Tested again because handling the sent message may have closed the pop-up.
            if (m_popup) m_popup->SetCurSel(&day);
        } else if (hdr->code == MCN_SELECT && controls::IsWithinListedExpiries(day)) {
            SetWindowText(controls::CalendarDateText(day));
        }
    }
    return CEdit::OnNotify(wParam, lParam, result);
}

// The pop-up is a child of the host window, not of the edit, so it would not go away with the edit
// by itself.
void CGEdit::OnDestroy() {
    CloseCalendarPopup();
    CEdit::OnDestroy();
}
