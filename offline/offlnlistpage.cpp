/*
 * Carries the parts of an offline send that both list pages need, from choosing the rows to
 * matching the host's answers. PrepareRun records the selected rows and clears the counts,
 * LaunchRun marks the run as started and posts ID_OFFLINE_SEND_NEXT, and each pause set by
 * ArmPause ends in OnTimer posting that command again. m_Rows, m_nTaken, m_bRunning and
 * m_bInFlight carry the run from one message to the next. The item data of a row is the zero-based
 * index of its line, which ties the list to the file.
 */
#include "offline/offlnlistpage.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/applog.h"
#include "core/utility.h"
#include "net/netmessages.h"
#include "offline/offlnordhelper.h"
#include "offline/offlnrun.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

COfflnListPage::COfflnListPage(UINT dialogId, int listId, int statusId, int progressId, int percentId)
    : CPropertyPage(dialogId),
      m_nListId(listId),
      m_nStatusId(statusId),
      m_nProgressId(progressId),
      m_nPercentId(percentId) {}

// Null when the dialog has no list control under that id. The methods here dereference the result
// untested, so they may run only while the page's controls exist.
CListCtrl* COfflnListPage::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(m_nListId)); }

void COfflnListPage::SetStatus(const std::string& text) { SetDlgItemText(m_nStatusId, text); }

void COfflnListPage::ShowProgress(bool show) {
    for (int id : {m_nProgressId, m_nPercentId}) GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL COfflnListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && static_cast<int>(header->idFrom) == m_nListId) {
        if (header->code == NM_CLICK) {
            OnListClick();
            return TRUE;
        }
        // The double click counts as handled even when modifying is not allowed, so during a run
        // it simply does nothing.
        if (header->code == NM_DBLCLK) {
            if (MayModifyOnDoubleClick()) OnModify();
            return TRUE;
        }
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

LRESULT COfflnListPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 1;
    }
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

void COfflnListPage::OnTimer(UINT id) {
    if (id == OFFLINE_SEND_TIMER) {
        // A window timer repeats until it is killed, so it is stopped before the step is posted;
        // otherwise one pause would start several orders.
        KillTimer(OFFLINE_SEND_TIMER);
        PostMessage(WM_COMMAND, ID_OFFLINE_SEND_NEXT, 0);
        return;
    }
    if (id == OFFLINE_NOTICE_TIMER) {
        KillTimer(OFFLINE_NOTICE_TIMER);
        SetStatus("");
        return;
    }
    CPropertyPage::OnTimer(id);
}

// The checks run from cheapest to dearest: the host is asked for its delay only once there are
// rows to send. The two callbacks report in opposite ways: requestDelay returns 0 on failure,
// begin returns 0 on success.
bool COfflnListPage::PrepareRun(bool saved, const std::function<int()>& requestDelay,
                                const std::function<int()>& begin) {
    if (!saved) {
        SetStatus("Error: Order file not saved");
        return false;
    }
    CListCtrl& list = *List();
    if (list.GetItemCount() == 0) {
        SetStatus("Error: No orders to send");
        return false;
    }
    if (list.GetSelectedCount() == 0) {
        SetStatus("Error: Please select orders to send");
        return false;
    }
    // The rows are copied now, in list order, so a later change of selection does not alter the
    // run. They are row numbers, not line indexes, and hold only while no row is added, removed or
    // moved.
    m_Rows.clear();
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) m_Rows.push_back(i);
    m_nTaken = m_nSuccessful = m_nFailed = 0;
    SetStatus("Receiving order delay time");
    if (requestDelay() == 0) {
        SetStatus("Error: Cannot retrieve offline delay time");
        return false;
    }
    if (begin() != 0) {
        SetStatus("Error: Cannot initiate offline order entry");
        return false;
    }
    return true;
}

void COfflnListPage::LaunchRun() {
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId))) {
        bar->SetStep(1);
        // One step for each row, so the bar is full when StepProgress has run once for every row.
        bar->SetRange32(0, static_cast<int>(m_Rows.size()));
        bar->SetPos(0);
    }
    m_bRunning = true;
    m_bInFlight = false;
    PostMessage(WM_COMMAND, ID_OFFLINE_SEND_NEXT, 0);
}

// m_nTaken counts from one and m_Rows from zero: after the third order is taken the row is
// m_Rows[2].
int COfflnListPage::RowInFlight() const {
    if (m_nTaken <= 0 || m_Rows.empty()) return -1;
    return m_Rows[static_cast<size_t>(m_nTaken - 1)];
}

void COfflnListPage::StepProgress() {
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(m_nProgressId))) bar->StepIt();
    const size_t total = m_Rows.size();
    char text[16];
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 1 of 3
    // rows shows 33 %. An empty run shows 0 instead of dividing by zero.
    std::snprintf(text, sizeof text, " %d %%", total == 0 ? 0 : m_nTaken * 100 / static_cast<int>(total));
    // The percentage moves once in a hundredth of the run; setting the same text again still
    // costs the label its layout on every line.
    std::string shown;
    GetDlgItemText(m_nPercentId, shown);
    if (shown != text) SetDlgItemText(m_nPercentId, text);
}

void COfflnListPage::ArmPause(int32_t delayMs) {
    // Without a delay the timer message is posted by hand, so both cases reach the next order
    // through OnTimer and the message queue, never by a nested call.
    if (delayMs != 0)
        SetTimer(OFFLINE_SEND_TIMER, static_cast<UINT>(delayMs));
    else
        PostMessage(WM_TIMER, OFFLINE_SEND_TIMER, 0);
}

void COfflnListPage::ShowRunSummary() {
    char text[96];
    std::snprintf(text, sizeof text, "%d Orders Placed : %d Successful : %d Failed", m_nTaken, m_nSuccessful,
                  m_nFailed);
    SetStatus(text);
}

void COfflnListPage::LogLineInFlight(const char* sheet) {
    if (!m_bRunning || !m_bInFlight) return;
    const int row = RowInFlight();
    char text[192];
    std::snprintf(text, sizeof text,
                  "%s closed while line %d of the file awaited its answer; check that order before sending the "
                  "file again.",
                  sheet, row >= 0 ? static_cast<int>(List()->GetItemData(row)) + 1 : 0);
    AppendApplicationLog(text);
}

bool COfflnListPage::TellUnfinishedRun(const std::string& result, const OfflnRunKind& kind) {
    if (!OfflnRunUnfinished(result)) return false;
    std::string kept;
    std::vector<int> went;
    // Also true when the old results cannot be set aside: the caller must not start a run that
    // would write over them.
    if (!SetAsideUnfinishedRun(result, kind, &kept, &went)) {
        SetStatus("Error: Result file of the last run cannot be kept");
        return true;
    }
    // The lines as ranges: "1-300, 302".
    std::string lines;
    // Joins neighbours into ranges and so needs ascending numbers. With 4, 5, 9 the first pass
    // stops at j = 1 and writes "4-5", the second starts at i = 2 and adds ", 9".
    for (size_t i = 0; i < went.size();) {
        size_t j = i;
        while (j + 1 < went.size() && went[j + 1] == went[j] + 1) ++j;
        if (!lines.empty()) lines += ", ";
        lines += std::to_string(went[i]) + (j > i ? "-" + std::to_string(went[j]) : "");
        i = j + 1;
    }
    std::string text = "The last offline order run did not end. ";
    text += went.empty() ? "No order of it had gone to the exchange." : "Lines " + lines + " of its file had gone to the exchange.";
    text += " Its results are kept in " + std::filesystem::path(kept).filename().string() +
            ". Check those orders before sending their lines again.";
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    SetStatus("Last run did not end: its results are kept");
    return true;
}

// The binary search needs the indexes in ascending order, which a load gives by adding them line
// by line.
void COfflnListPage::DeselectLinesThatWent(const std::vector<int32_t>& went) {
    if (went.empty()) return;
    CListCtrl& list = *List();
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (std::binary_search(went.begin(), went.end(), static_cast<int32_t>(list.GetItemData(row))))
            list.SetItemState(row, 0, LVIS_SELECTED);
}

void COfflnListPage::NoticeNoSelection() {
    SetStatus("No Order Selected.");
    m_bModify = 0;
    // The notice stays a moment, without holding up the page.
    SetTimer(OFFLINE_NOTICE_TIMER, kOfflineNoticeMs);
}

int COfflnListPage::TakeAnswer(LPARAM lParam, const std::function<int(const uint8_t*)>& answer) {
    const void* data = nullptr;
    // The data may be used only between lock and release, so answer must take what it needs before
    // it returns. It is called for every message that can be locked, even when no run is going on.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return -1;
    const int result = answer(static_cast<const uint8_t*>(data));
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // Only the answer of the line in flight moves the run on.
    if ((result != kOfflnRefused && result != kOfflnAccepted) || !m_bRunning || !m_bInFlight) return -1;
    // Cleared at the first matching answer, so a repeated answer for the same line gives -1 and
    // cannot move the run on twice.
    m_bInFlight = false;
    return result;
}

// The line index is read before the row goes, since its item data goes with it. Indexes are
// compared, not row positions, so the list may stand in any order: removing index 2 turns 3 and 4
// into 2 and 3.
bool DeleteFirstSelectedRow(CListCtrl& list, const std::function<void(int32_t)>& remove) {
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return false;
    const auto index = static_cast<int32_t>(list.GetItemData(row));
    remove(index);
    list.DeleteItem(row);
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const auto data = static_cast<int32_t>(list.GetItemData(i));
        if (data > index) list.SetItemData(i, static_cast<DWORD_PTR>(data - 1));
    }
    return true;
}

void SelectAllRows(CListCtrl& list) {
    // One range for all the rows: a range per row made each later deselection walk them all.
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetFocus();
}

std::string OfflnMarkDigits(std::string s) {
    CUtility::TrimRightString(s);
    std::string out;
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The path's extension includes its point, so the argument needs one too; a path without an
// extension compares as empty text.
bool HasExtensionNoCase(const std::string& path, const char* extension) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return strcasecmp(ext.c_str(), extension) == 0;
}
