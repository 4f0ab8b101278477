// The calendar of the date edits: the modal calendar dialog CCalCtrlDlg, and what it shares with
// the edit's in-place calendar: the date texts ("05JAN2024") and the stepping of the Left and
// Right keys through the session's expiry dates.
//
// Both calendars offer the span of the listed expiry dates: a date outside it is not written.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"

class CGEdit;
class CMonthCalCtrl;

namespace controls {

// "ddMMMyyyy" of a calendar date: two day digits, the month abbreviation of the string table, the year.
std::string CalendarDateText(const SYSTEMTIME& date);
// The day of a calendar notification's selection start, at 00:00.
SYSTEMTIME SelectedDay(const NMSELCHANGE& nm);
// The calendar day of exchange seconds, at 00:00.
SYSTEMTIME ExpiryDay(int32_t seconds);
// Whether the day lies within the first and last listed expiry dates.
bool IsWithinListedExpiries(const SYSTEMTIME& date);
// Sets the calendar's range to the listed expiry dates.
void LimitToListedExpiries(CMonthCalCtrl& calendar);
// The date after (right) or before the given one in the session's expiry list, wrapping at the
// ends; false, date unchanged, when it is not listed.
bool StepListedExpiry(int32_t& date, bool right);
// Whether the session lists any expiry date.
bool HasListedExpiries();

}  // namespace controls

class CCalCtrlDlg : public CDialog {
public:
    explicit CCalCtrlDlg(CGEdit* edit);

    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;

    const std::string& GetDateText() const { return m_dateText; }

private:
    // A notification of the calendar for date, sent to this dialog as the calendar would send it.
    void SendCalendarNotify(UINT code, const SYSTEMTIME& date);
    void PostKeyToEdit(UINT vk);

    CGEdit* m_edit;
    std::string m_dateText;
    int32_t m_calendarDate = 0;
    int m_initialised = 0;
    CMonthCalCtrl* m_calendar = nullptr;
};
