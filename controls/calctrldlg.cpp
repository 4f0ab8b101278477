/*
 * Drops a month calendar below an edit field and keeps its choice within the expiry dates listed
 * in gApp. The functions in controls turn those dates, held as seconds, into days and step through
 * them. A click or an arrow key arrives in OnNotify as MCN_SELCHANGE, which sends the dialog an
 * MCN_SELECT; that one stores the day's text in m_dateText, and the text then goes to the edit.
 * Other keys are passed on to the edit or close the dialog.
 */
#include "controls/calctrldlg.h"

#include <cstdio>

#include "controls/gedit.h"
#include "core/utility.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace controls {

namespace {

// Returns null for an empty list as well as for no session, so callers holding a pointer may use
// front() and back() without a further test. It points at the live vector, not a copy.
const std::vector<int32_t>* ExpiryList() {
    if (!SessionExists() || gApp.m_ExpiryDates.empty()) return nullptr;
    return &gApp.m_ExpiryDates;
}

// Packs a date so that plain integer order is date order: 15 March 2024 gives 20240315. The time
// of day plays no part.
int DayNumber(const SYSTEMTIME& d) { return d.wYear * 10000 + d.wMonth * 100 + d.wDay; }

}  // namespace

std::string CalendarDateText(const SYSTEMTIME& date) {
    // The month strings are numbered from IDS_MONTH_BASE + 1. A month out of range, or one without
    // a string, leaves the middle of the text empty.
    const char* month = date.wMonth >= 1 && date.wMonth <= 12 ? resources::FindString(resources::IDS_MONTH_BASE + date.wMonth)
                                                                : nullptr;
    char text[32];
    // The format supplies the leading zero: day 5 starts the text with "05", day 15 with "15".
    std::snprintf(text, sizeof text, date.wDay < 10 ? "0%d%s%d" : "%d%s%d", date.wDay, month ? month : "",
                  date.wYear);
    return text;
}

// Takes the start of the selection alone and leaves the time fields at zero.
SYSTEMTIME SelectedDay(const NMSELCHANGE& nm) {
    SYSTEMTIME day{};
    day.wYear = nm.stSelStart.wYear;
    day.wMonth = nm.stSelStart.wMonth;
    day.wDay = nm.stSelStart.wDay;
    return day;
}

// SplitExchangeSeconds fills all its outputs, but just the full year, month and day are kept.
SYSTEMTIME ExpiryDay(int32_t seconds) {
    int year, yy, month, day, hour, minute, second, zero;
    CUtility::SplitExchangeSeconds(seconds, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    return st;
}

bool HasListedExpiries() { return ExpiryList() != nullptr; }

bool IsWithinListedExpiries(const SYSTEMTIME& date) {
    const std::vector<int32_t>* list = ExpiryList();
    if (list == nullptr) return false;
    const int d = DayNumber(date);
    // Compares with the first and last entries, so the list must be in ascending order. A day
    // between two listed dates passes too: this tests the range, not membership.
    return d >= DayNumber(ExpiryDay(list->front())) && d <= DayNumber(ExpiryDay(list->back()));
}

void LimitToListedExpiries(CMonthCalCtrl& calendar) {
    const std::vector<int32_t>* list = ExpiryList();
    if (list == nullptr) return;
    const SYSTEMTIME first = ExpiryDay(list->front()), last = ExpiryDay(list->back());
    calendar.SetRange(&first, &last);
}

// Moves date to its neighbour in the list and wraps at the ends: with A, B, C, right from C gives
// A and left from A gives C. The match is on the exact seconds; a value not in the list stays
// unchanged and gives false.
bool StepListedExpiry(int32_t& date, bool right) {
    const std::vector<int32_t>* list = ExpiryList();
    if (list == nullptr) return false;
    const auto& l = *list;
    if (right) {
        if (date == l.back()) {
            date = l.front();
            return true;
        }
        // Written as i + 1 < size because size() - 1 would wrap round for an unsigned type if the
        // list were empty.
        for (size_t i = 0; i + 1 < l.size(); ++i) {
            if (l[i] == date) {
                date = l[i + 1];
                return true;
            }
        }
        return false;
    }
    if (date == l.front()) {
        date = l.back();
        return true;
    }
    // The test lowers i before the body runs: for three entries the body sees 2 and then 1, so l[i
    // - 1] stays in range.
    for (size_t i = l.size(); i-- > 1;) {
        if (l[i] == date) {
            date = l[i - 1];
            return true;
        }
    }
    return false;
}

}  // namespace controls

// The edit serves as the dialog's parent and as the target of its text and keys; the later uses
// allow for null.
CCalCtrlDlg::CCalCtrlDlg(CGEdit* edit) : CDialog(resources::IDD_CALENDAR, edit), m_edit(edit) {}

void CCalCtrlDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CCalCtrlDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // OnNotify ignores MCN_SELCHANGE until this is set.
    m_initialised = 1;
    m_calendar = dynamic_cast<CMonthCalCtrl*>(GetDlgItem(resources::IDC_CALENDAR));
    if (m_calendar != nullptr && controls::HasListedExpiries()) {
        controls::LimitToListedExpiries(*m_calendar);
        m_calendarDate = gApp.m_ExpiryDates.front();
        const SYSTEMTIME day = controls::ExpiryDay(m_calendarDate);
        m_calendar->SetCurSel(&day);
        // SetCurSel raises no notification by itself in the Windows control, so the select is sent
        // by hand; it fills m_dateText, which the next line writes to the edit.
        SendCalendarNotify(MCN_SELECT, day);
        if (m_edit != nullptr) m_edit->SetWindowText(m_dateText);
    }
    if (m_edit != nullptr) {
        RECT e{}, me{};
        m_edit->GetWindowRect(&e);
        GetWindowRect(&me);
        // Puts the dialog's top left corner at the edit's bottom left and keeps its size; both
        // rectangles are in screen coordinates.
        MoveWindow(e.left, e.bottom, me.right - me.left, me.bottom - me.top);
    }
    return TRUE;
}

void CCalCtrlDlg::SendCalendarNotify(UINT code, const SYSTEMTIME& date) {
    if (m_calendar == nullptr) return;
    NMSELCHANGE nm{};
    nm.hdr.hwndFrom = m_calendar->GetSafeHwnd();
    nm.hdr.idFrom = resources::IDC_CALENDAR;
    nm.hdr.code = code;
    nm.stSelStart = date;
    nm.stSelEnd = date;
    // Has to be sent, not posted: nm lives on this stack frame, and callers read m_dateText as
    // soon as this returns.
    SendMessage(WM_NOTIFY, resources::IDC_CALENDAR, reinterpret_cast<LPARAM>(&nm));
}

BOOL CCalCtrlDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(resources::IDC_CALENDAR)) {
        const auto* nm = reinterpret_cast<const NMSELCHANGE*>(lParam);
        const SYSTEMTIME day = controls::SelectedDay(*nm);
        if (hdr->code == MCN_SELCHANGE && m_initialised && controls::IsWithinListedExpiries(day)) {
            // Goes round through this same handler, so that the text is made in one place, the
            // MCN_SELECT branch.
            SendCalendarNotify(MCN_SELECT, day);
            if (m_edit != nullptr) m_edit->SetWindowText(m_dateText);
            if (m_calendar != nullptr) m_calendar->SetCurSel(&day);
        } else if (hdr->code == MCN_SELECT && controls::IsWithinListedExpiries(day)) {
            m_dateText = controls::CalendarDateText(day);
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CCalCtrlDlg::PostKeyToEdit(UINT vk) {
    // Posted, so the edit handles the key after the current message is done; the low word of 1 is
    // the repeat count.
    if (m_edit != nullptr && m_edit->GetSafeHwnd() != nullptr) m_edit->PostMessage(WM_KEYDOWN, vk, MAKELONG(1, 0));
}

BOOL CCalCtrlDlg::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        // Tab accepts the date, writes it to the edit and lets the edit handle the Tab itself.
        // Return and Escape are passed to the edit as well, and all three still reach the base
        // class.
        case VK_TAB:
            OnOK();
            if (m_edit != nullptr) m_edit->SetWindowText(m_dateText);
            PostKeyToEdit(VK_TAB);
            break;
        case VK_RETURN: PostKeyToEdit(VK_RETURN); break;
        case VK_ESCAPE: PostKeyToEdit(VK_ESCAPE); break;
        case VK_UP: OnOK(); break;
        case VK_LEFT:
        case VK_RIGHT:
            if (controls::HasListedExpiries()) {
                // Sent as a selection change, so an arrow key takes the same path as a click:
                // text, edit, then the calendar's selection.
                if (controls::StepListedExpiry(m_calendarDate, msg->wParam == VK_RIGHT))
                    SendCalendarNotify(MCN_SELCHANGE, controls::ExpiryDay(m_calendarDate));
                // The calendar would move its selection a further day from the listed date.
                return TRUE;
            }
            // Without listed dates the arrow keys go on to the base class as usual.
            break;
        default: break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}
