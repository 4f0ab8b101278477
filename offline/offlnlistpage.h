// The frame the two offline list pages share (the offline order sheet's and the close-out
// sheet's): the list and its status line, the run's rows and counts, the pause between two
// orders, the notice timer, and the host's answers routed to the page. Each page keeps its own
// controls, files and helper; the run's steps that differ stay with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"

struct OfflnRunKind;

class CListCtrl;

// Posted by the page to itself: take the next order of the run.
inline constexpr UINT ID_OFFLINE_SEND_NEXT = 1025;
// The pause between two orders.
inline constexpr UINT OFFLINE_SEND_TIMER = 10000;
// The moment "No Order Selected." stays before the status line is cleared.
inline constexpr UINT OFFLINE_NOTICE_TIMER = 10001;
inline constexpr UINT kOfflineNoticeMs = 500;
// A run stopped because its result file could not be written.
inline constexpr const char* kOfflnTextResultNotWritten =
    "Error: Result file cannot be written; offline order processing stopped.";

// The first selected row's line removed (remove gets its line index), the row deleted and the
// line indexes of the rows below lowered by one; false without a selection.
bool DeleteFirstSelectedRow(CListCtrl& list, const std::function<void(int32_t)>& remove);
void SelectAllRows(CListCtrl& list);

class COfflnListPage : public CPropertyPage {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;

    void ClearModifyFlag() { m_bModify = 0; }
    // A run has begun and not yet ended (also while it is stopping).
    bool IsRunning() const { return m_bRunning; }
    int Placed() const { return m_nTaken; }
    int Successful() const { return m_nSuccessful; }
    int Failed() const { return m_nFailed; }

protected:
    COfflnListPage(UINT dialogId, int listId, int statusId, int progressId, int percentId);

    virtual void OnModify() = 0;
    virtual void OnListClick() = 0;
    virtual void OnHostData(WPARAM wParam, LPARAM lParam) = 0;
    // A double click opens the row for modification.
    virtual bool MayModifyOnDoubleClick() const { return !m_bRunning; }

    CListCtrl* List() const;
    void SetStatus(const std::string& text);
    void ShowProgress(bool show);
    // The run's rows chosen and its counts cleared before its first order: the status line says
    // why not and false comes back when the result file was not saved, no row is selected, the
    // host's delay was not received or the run could not begin.
    bool PrepareRun(bool saved, const std::function<int()>& requestDelay, const std::function<int()>& begin);
    // The run started: progress at 0 and the first step posted.
    void LaunchRun();
    // The row whose line was taken last; -1 before the first.
    int RowInFlight() const;
    void StepProgress();
    void ArmPause(int32_t delayMs);
    // "n Orders Placed : n Successful : n Failed" on the status line.
    void ShowRunSummary();
    // The sheet closes: a line still awaiting its answer is named in the application log, so that
    // the dealer checks that order before sending the file again.
    void LogLineInFlight(const char* sheet);
    // Before a run writes its result file again: a run of that file that did not end (the
    // terminal went mid-run) is told with the lines that went, and its file kept under a name of
    // its own. true when there was one; the run does not start then, so the dealer sees first.
    bool TellUnfinishedRun(const std::string& result, const OfflnRunKind& kind);
    // After a load: the rows of the lines that went in an earlier run (their indexes) deselected.
    void DeselectLinesThatWent(const std::vector<int32_t>& went);
    // The selected row could not be opened: the notice shows a moment and the flag is cleared.
    void NoticeNoSelection();
    // The host's answer given to answer under the message lock; its result when it is the
    // answer (accepted or refused) of the line in flight, which then no longer is; -1 otherwise.
    int TakeAnswer(LPARAM lParam, const std::function<int(const uint8_t*)>& answer);

    int m_bModify = 0;
    std::vector<int> m_Rows;      // the rows of the run in list order
    int m_nTaken = 0;
    int m_nSuccessful = 0;
    int m_nFailed = 0;
    bool m_bRunning = false;     // from the start of a run to its last step
    bool m_bInFlight = false;    // a line of the run awaits its answer

private:
    int m_nListId;
    int m_nStatusId;
    int m_nProgressId;
    int m_nPercentId;
};

// The digits of a load's error mark ("ERR #18237" gives "18237").
std::string OfflnMarkDigits(std::string s);
// The path ends in the extension (".csv"), in any case.
bool HasExtensionNoCase(const std::string& path, const char* extension);
