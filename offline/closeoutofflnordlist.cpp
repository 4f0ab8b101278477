/*
 * Turns the user's actions on the close-out list into calls on the helper, and paces a sending run
 * one order at a time. Each row carries the helper's line index as item data, and that index, not
 * the row's position, links screen and lines. A run saves the lines as the result file, begins
 * sending, then moves by step commands: OnNextOrder hands over one line, and either its failure or
 * the answer taken in OnHostData arms the pause before the next. gApp.m_bCloseoutEdit says whether
 * the run may go on, while m_bRunning says that it has not yet been wound up.
 */
#include "offline/closeoutofflnordlist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "net/netmessages.h"
#include "offline/closeoutofflnord.h"
#include "offline/offlnordlist.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr const char* kCloseoutFilter = "Closeout Offline Order Files (*.csv)|*.csv||";
constexpr const char* kCloseoutFile = "closeoutoffln.csv";
// OnSend writes the lines here before each run. The name differs from the default order file, so a
// run does not overwrite that one.
constexpr const char* kCloseoutResultFile = "closeoutofflnres.csv";
constexpr const char* kCloseoutOnlyCsv = "Only .csv are allowed to upload.";
constexpr const char* kCloseoutNotSaved = "Error: Order file not saved";
// Not handed to the host at all: the line failed without a host answer or a code of its own.
constexpr const char* kCloseoutNotPosted = "Order could not be sent to host.";
// Zero-based index of the last entry in kCloseoutColumns, Remarks. A column added or moved there
// must be matched here and in FillRow, which addresses columns by number.
constexpr int kResultColumn = 12;

struct CLOSEOUT_COLUMN {
    const char* heading;
    int width;
    int format;
};

// The order is the column order on screen: OnInitDialog numbers the columns from 0 as it inserts
// them.
constexpr CLOSEOUT_COLUMN kCloseoutColumns[] = {
    {"Buy/Sell", 35, LVCFMT_LEFT},  {"Broker ID", 60, LVCFMT_LEFT}, {"Instrument", 60, LVCFMT_LEFT},
    {"Symbol", 70, LVCFMT_LEFT},    {"Ser", 30, LVCFMT_LEFT},       {"Expiry", 75, LVCFMT_LEFT},
    {"Strike", 70, LVCFMT_LEFT},    {"Opt ", 30, LVCFMT_LEFT},      {"Qty", 50, LVCFMT_RIGHT},
    {"Price", 70, LVCFMT_RIGHT},    {"Account No.", 30, LVCFMT_LEFT}, {"PAN", 85, LVCFMT_LEFT},
    {"Remarks", 150, LVCFMT_LEFT}};

// The buttons a run disables and the idle state enables again.
constexpr int kCloseoutIdleControls[] = {IDC_COL_LIST,       IDC_COL_LOAD, IDC_COL_ADD,  IDC_COL_MODIFY,
                                         IDC_COL_SELECT_ALL, IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_EXIT};

}  // namespace

CCloseoutOfflnOrdList::CCloseoutOfflnOrdList()
    : COfflnListPage(IDD_CLOSEOUT_OFFLINE_LIST, IDC_COL_LIST, IDC_COL_STATUS, IDC_COL_PROGRESS, IDC_COL_PERCENT) {}

CCloseoutOfflnOrdList::~CCloseoutOfflnOrdList() = default;

BOOL CCloseoutOfflnOrdList::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Helper() gives null until this point, because the helper is created with the window and not
    // in the constructor.
    m_pHelper = std::make_unique<CCloseoutOfflnOrdHelperFO>();
    CListCtrl* list = List();
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    int c = 0;
    for (const CLOSEOUT_COLUMN& col : kCloseoutColumns) list->InsertColumn(c++, col.heading, col.format, col.width);
    for (int id : {IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_SEND}) GetDlgItem(id)->EnableWindow(FALSE);
    ShowProgress(false);
    return TRUE;
}

// Called after a load, an added or modified order and a delete, so these three buttons follow
// whether the list holds rows.
void CCloseoutOfflnOrdList::EnableFileButtons() {
    const BOOL rows = List()->GetItemCount() > 0 ? TRUE : FALSE;
    for (int id : {IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_SEND}) GetDlgItem(id)->EnableWindow(rows);
}

// Enables Delete, Save and Send without counting rows. That holds after a run, because Send is
// disabled on an empty list, and Load and Delete are disabled while sending.
void CCloseoutOfflnOrdList::EnterIdleState() {
    for (int id : kCloseoutIdleControls) GetDlgItem(id)->EnableWindow(TRUE);
    SetDlgItemText(IDC_COL_SEND, "&Send");
    GetDlgItem(IDC_COL_SEND)->EnableWindow(TRUE);
    ShowProgress(false);
}

// The list stays enabled so that rows can still be looked at during a run. The Send button turns
// into Stop under the same id, so OnSend receives both presses.
void CCloseoutOfflnOrdList::EnterSendingState() {
    for (int id : kCloseoutIdleControls)
        if (id != IDC_COL_LIST) GetDlgItem(id)->EnableWindow(FALSE);
    ShowProgress(true);
    SetDlgItemText(IDC_COL_PERCENT, "");
    SetDlgItemText(IDC_COL_SEND, "&Stop");
    GetDlgItem(IDC_COL_SEND)->EnableWindow(TRUE);
}

std::string CCloseoutOfflnOrdList::DefaultFile() const {
    return CUtility::ToLocalPath(CUtility::GetPath(1, 3) + "\\" + kCloseoutFile);
}

BOOL CCloseoutOfflnOrdList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Tested before the click switch, because BN_CLICKED is 0 and a bare command would also look
    // like a click. A zero lParam tells the step from a control's notification, which carries a
    // window handle.
    if (id == static_cast<int>(ID_OFFLINE_SEND_NEXT) && lParam == 0) {
        OnNextOrder();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_COL_LOAD: OnLoad(); return TRUE;
        case IDC_COL_SAVE: OnSave(); return TRUE;
        case IDC_COL_ADD: OnAdd(); return TRUE;
        case IDC_COL_MODIFY: OnModify(); return TRUE;
        case IDC_COL_DELETE: OnDelete(); return TRUE;
        case IDC_COL_SELECT_ALL: OnSelectAll(); return TRUE;
        case IDC_COL_SEND: OnSend(); return TRUE;
        case IDC_COL_EXIT: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CCloseoutOfflnOrdList::OnCancel() {
    // Cleared before the sheet closes, so a step that still arrives ends the run instead of
    // handing over another order.
    gApp.m_bCloseoutEdit = 0;
    if (auto* sheet = dynamic_cast<CCloseoutOfflnOrd*>(GetSheet())) sheet->CloseSheet();
}

// ---- load, save, delete ----

void CCloseoutOfflnOrdList::FillRow(int row, const CLOSEOUT_OFFLN_DISPLAY& d) {
    CListCtrl* list = List();
    // Any side other than 1 or 2 shows as blank, as in the all-zero row the helper gives for an
    // index it does not hold.
    list->SetItemText(row, 0, d.lSide == 1 ? "BUY" : d.lSide == 2 ? "SELL" : "");
    list->SetItemText(row, 1, ldbtext::Text(d.cBrokerId));
    list->SetItemText(row, 2, ldbtext::Text(d.cInstrument));
    list->SetItemText(row, 3, ldbtext::Text(d.cSymbol));
    list->SetItemText(row, 4, ldbtext::Text(d.cSeries));
    list->SetItemText(row, 5, ldbtext::Text(d.cExpiry));
    list->SetItemText(row, 6, ldbtext::Text(d.cStrike));
    list->SetItemText(row, 7, ldbtext::Text(d.cOptionType));
    list->SetItemText(row, 8, ldbtext::Text(d.cQuantity));
    list->SetItemText(row, 9, ldbtext::Text(d.cPrice));
    list->SetItemText(row, 10, ldbtext::Text(d.cAccount));
    list->SetItemText(row, 11, ldbtext::Text(d.cPan));
    // ApplyOrder, OnModify and OnNextOrder read this index back to find the line. The result
    // column is not touched here; OnLoad and SetResult fill it.
    list->SetItemData(row, static_cast<DWORD_PTR>(d.lLineIndex));
}

void CCloseoutOfflnOrdList::OnLoad() {
    const std::string file = DefaultFile();
    CFileDialog dlg(TRUE, "csv", file.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kCloseoutFilter, this);
    if (dlg.DoModal() != IDOK) {
        SetStatus("");
        return;
    }
    const std::string path = dlg.GetPathName();
    // A typed name can carry any extension despite the filter. The check comes before anything is
    // cleared, so a rejected file leaves the present list as it was.
    if (!HasExtensionNoCase(path, ".csv")) {
        SetStatus(kCloseoutOnlyCsv);
        return;
    }
    SetStatus("Loading order file.");
    CListCtrl* list = List();
    list->DeleteAllItems();
    // Rows and lines go together, since a row left behind would carry the index of a line that no
    // longer exists. If the file then cannot be opened, the list stays empty and the file buttons
    // are disabled.
    m_pHelper->ClearLines();
    std::vector<CLOSEOUT_OFFLN_DISPLAY> shown;
    const int result = m_pHelper->LoadFile(path, shown);
    list->SetRedraw(FALSE);
    for (const CLOSEOUT_OFFLN_DISPLAY& d : shown) {
        const int row = list->InsertItem(list->GetItemCount(), "");
        FillRow(row, d);
        list->SetItemText(row, kResultColumn, OfflnMarkDigits(ldbtext::Text(d.cRemarks)));
    }
    list->SetRedraw(TRUE);
    const int rows = list->GetItemCount();
    EnableFileButtons();
    if (rows > 0) {
        // Selecting everything must come first: the lines that went earlier are then taken out of
        // the selection.
        for (int i = 0; i < rows; ++i) list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        // A result file's lines that went in an earlier run are not sent again unless chosen.
        DeselectLinesThatWent(m_pHelper->LoadedLinesThatWent());
        list->SetFocus();
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d order(s) loaded", rows);
    SetStatus(result == 0 ? text : "Error: Order file cannot be opened");
}

void CCloseoutOfflnOrdList::OnSave() {
    const std::string file = DefaultFile();
    CFileDialog dlg(FALSE, "csv", file.c_str(), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                    kCloseoutFilter, this);
    if (dlg.DoModal() == IDOK)
        SetStatus(m_pHelper->SaveFile(dlg.GetPathName()) == 0 ? "Order file saved" : kCloseoutNotSaved);
    else
        SetStatus("");
}

void CCloseoutOfflnOrdList::OnAdd() {
    SetStatus("");
    if (auto* sheet = dynamic_cast<CCloseoutOfflnOrd*>(GetSheet())) sheet->ShowOrderPage(ORDER_INFO{}, -1, 1);
}

void CCloseoutOfflnOrdList::OnModify() {
    m_bModify = 1;
    SetStatus("");
    auto* sheet = dynamic_cast<CCloseoutOfflnOrd*>(GetSheet());
    CListCtrl* list = List();
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    ORDER_INFO record{};
    // The order of the tests matters: item data is read only for a real row, and the record is
    // used only when the helper found the line. With several rows selected, the first one is
    // modified.
    if (row >= 0 && sheet != nullptr && m_pHelper->GetOrderInfo(static_cast<int32_t>(list->GetItemData(row)), &record) != 0) {
        // Kept so that ApplyOrder can tell an edited order from one accepted unchanged.
        m_StoredOrder = record;
        sheet->ShowOrderPage(record, row, 1);
        return;
    }
    NoticeNoSelection();
}

namespace {

// The comparison stops at the terminator or at the column width, so bytes after the terminator do
// not count and a full column needs no terminator.
bool SameCloseoutText(const char* a, const char* b, size_t width) { return std::strncmp(a, b, width) == 0; }

// The fields a close-out line keeps; the COL flag reads 1 or 2 from the page and 1 or 0 from a line.
bool SameCloseoutOrder(const ORDER_INFO& a, const ORDER_INFO& stored) {
#define SAME_TEXT(f) SameCloseoutText(a.f, stored.f, sizeof a.f)
    return a.nAction == stored.nAction && a.iBuySell == stored.iBuySell && a.iBookType == stored.iBookType &&
           a.iProClient == stored.iProClient && SAME_TEXT(cSymbol) && SAME_TEXT(cSeries) && SAME_TEXT(cExpiryDate) &&
           SAME_TEXT(cStrikePrice) && SAME_TEXT(cOptionType) && SAME_TEXT(cQuantity) && SAME_TEXT(cPrice) &&
           SAME_TEXT(cPan) && SAME_TEXT(cAccountNumber) && SAME_TEXT(cParticipant) && SAME_TEXT(cOERemarks) &&
           (a.iOrderTypeFlags != 2) == (stored.iOrderTypeFlags != 0);
#undef SAME_TEXT
}

}  // namespace

void CCloseoutOfflnOrdList::ApplyOrder(ORDER_INFO order, int row) {
    if (m_bModify != 0 && SameCloseoutOrder(order, m_StoredOrder)) {
        SetStatus("No Modifications Done");
        return;
    }
    CListCtrl* list = List();
    // A new order has no row yet, so it passes -1, which makes the helper append. An existing row
    // passes its line index, which makes the helper replace that line.
    const int32_t index = row < 0 ? -1 : static_cast<int32_t>(list->GetItemData(row));
    const CLOSEOUT_OFFLN_DISPLAY d = m_pHelper->AddOrderLine(order, index);
    const int at = row < 0 ? list->InsertItem(list->GetItemCount(), "") : row;
    // The row is filled from what the helper returned and not from the record passed in, so it
    // shows the line as the helper gives it back.
    FillRow(at, d);
    SetStatus(row < 0 ? "Order added" : "Order modified");
    EnableFileButtons();
}

void CCloseoutOfflnOrdList::OnDelete() {
    // The callback drops the helper's line along with the row, so later saves and runs no longer
    // contain it.
    const bool deleted = DeleteFirstSelectedRow(*List(), [this](int32_t index) { m_pHelper->RemoveLine(index); });
    SetStatus(deleted ? "Order deleted" : "No orders selected.");
    EnableFileButtons();
}

void CCloseoutOfflnOrdList::OnSelectAll() { SelectAllRows(*List()); }

void CCloseoutOfflnOrdList::OnListClick() {
    // The one line of dialog 239 tells what the code of a single clicked row means.
    CListCtrl* list = List();
    // During a run the status line belongs to the run's own messages, and with several rows
    // selected there is no single code to explain.
    if (m_bRunning || list->GetSelectedCount() != 1) return;
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    const std::string code = list->GetItemText(row, kResultColumn);
    if (code.empty()) return;
    // An order number is no code, and does not fit an int.
    const long long value = std::strtoll(code.c_str(), nullptr, 10);
    // Text without leading digits parses as 0 and is dropped here, as is an order number such as
    // 1300000000012345, which exceeds 2147483647. A cell holding 12 goes on to the lookup.
    if (value <= 0 || value > INT32_MAX) return;
    const std::string text = m_pHelper->GetErrorText(static_cast<int>(value));
    if (!text.empty()) SetStatus(text);
}

// ---- sending ----

void CCloseoutOfflnOrdList::OnSend() {
    if (m_bRunning) {
        // Stop clears the flag once; the run ends at its next step, and until then a press starts
        // nothing, so no run begins while an answer is awaited.
        if (gApp.m_bCloseoutEdit != 0) {
            // An order already in flight still gets its answer recorded, because OnHostData does
            // not look at this flag. The step after that answer finds 0 and ends the run.
            gApp.m_bCloseoutEdit = 0;
            SetStatus("Stopping offline order processing...");
        }
        return;
    }
    const std::string folder = CUtility::ToLocalPath(CUtility::GetPath(1, 3));
    std::error_code ec;
    // The error code overload keeps a failure from throwing. A folder that could not be made shows
    // up as a failed SaveFile below.
    std::filesystem::create_directories(folder, ec);
    const std::string result = CUtility::ToLocalPath(CUtility::GetPath(1, 3) + "\\" + kCloseoutResultFile);
    // Must come before SaveFile, which writes over the very result file examined here.
    if (TellUnfinishedRun(result, kCloseoutRun)) return;
    EnterSendingState();
    // The save is evaluated before PrepareRun is entered, while the delay request and BeginSending
    // are handed in as callables. BeginSending depends on that order, since the last saved path is
    // the run's result file.
    if (!PrepareRun(m_pHelper->SaveFile(result) == 0, [this] { return m_pHelper->RequestDelayTime(); },
                    [this] { return m_pHelper->BeginSending(); })) {
        EnterIdleState();
        return;
    }
    // Set before the launch, because a first step that found 0 would end the run at once.
    gApp.m_bCloseoutEdit = 1;
    LaunchRun();
}

void CCloseoutOfflnOrdList::SetResult(int row, const std::string& text) {
    if (row >= 0) List()->SetItemText(row, kResultColumn, text);
}

// Winds up the helper, the flags and the buttons but leaves the status line alone, so callers with
// a message set it afterwards.
void CCloseoutOfflnOrdList::EndRun() {
    m_pHelper->EndSending();
    gApp.m_bCloseoutEdit = 0;
    m_bRunning = false;
    m_bInFlight = false;
    EnterIdleState();
}

void CCloseoutOfflnOrdList::OnNextOrder() {
    // A step left over from a run that has ended takes nothing.
    if (!m_bRunning) return;
    if (gApp.m_bCloseoutEdit == 0) {
        EndRun();
        SetStatus("Closeout Offline order processing stopped.");
        return;
    }
    // Stays at this value once the chosen rows are used up: with three rows, the fourth step finds
    // m_nTaken at 3, falls to the default case, shows the summary and ends the run.
    int result = kOfflnNoLine;
    if (m_nTaken < static_cast<int>(m_Rows.size())) {
        const int row = m_Rows[static_cast<size_t>(m_nTaken)];
        // Counted before the line is handed over, so a line that fails is not offered again in
        // this run.
        ++m_nTaken;
        result = m_pHelper->SendOrderLine(static_cast<int32_t>(List()->GetItemData(row)));
    }
    switch (result) {
    case kOfflnResultNotWritten:
        EndRun();
        SetStatus(kOfflnTextResultNotWritten);
        return;
    case kOfflnRefused:
        ++m_nFailed;
        // A code goes into the row, where OnListClick can explain it. Without one the cell is
        // emptied and only the status line tells of the failure.
        if (m_pHelper->m_nErrorCode != 0) {
            SetResult(RowInFlight(), std::to_string(m_pHelper->m_nErrorCode));
        } else {
            SetResult(RowInFlight(), "");
            SetStatus(kCloseoutNotPosted);
        }
        // No host answer will come for a line that failed here, so this branch has to arm the
        // pause itself or the run would stand still.
        ArmPause(m_pHelper->m_nSendDelayMs);
        StepProgress();
        return;
    case kOfflnAwaitingAnswer:
        SetStatus("Waiting for order requested");
        // Counted on handing over, before the outcome is known; OnHostData takes it back on a
        // refusal. No pause is armed here, as the answer does that.
        ++m_nSuccessful;
        m_bInFlight = true;
        StepProgress();
        return;
    default:
        ShowRunSummary();
        EndRun();
        return;
    }
}

void CCloseoutOfflnOrdList::OnHostData(WPARAM wParam, LPARAM lParam) {
    const int result =
        TakeAnswer(lParam, [&](const uint8_t* data) { return m_pHelper->OnHostAnswer(data, HIWORD(wParam)); });
    // A negative result leaves the row, the counters and the pause as they are.
    if (result < 0) return;
    const int row = RowInFlight();
    if (result == kOfflnRefused) {
        // A refusal is a failure: the host's code in the row, and the line counted failed.
        SetResult(row, std::to_string(static_cast<int>(m_pHelper->m_dLastAnswer)));
        SetStatus("Error received.");
        // Moves the line from one count to the other. With one line failing its check, one refused
        // by the host and one accepted, the run ends at 1 successful and 2 failed.
        --m_nSuccessful;
        ++m_nFailed;
    } else {
        char number[32];
        // Prints the double without decimals or exponent, so a 16-digit order number appears in
        // full.
        std::snprintf(number, sizeof number, "%.0f", m_pHelper->m_dLastAnswer);
        SetResult(row, number);
        SetStatus("Order requested received.");
    }
    // An answered row leaves the selection whether it was accepted or refused.
    if (row >= 0) List()->SetItemState(row, 0, LVIS_SELECTED);
    // Checked after the row is updated, so the user still sees this answer although the result
    // file lacks it. No pause is armed, and the run ends here.
    if (m_pHelper->RunWriteFailed()) {
        EndRun();
        SetStatus(kOfflnTextResultNotWritten);
        return;
    }
    ArmPause(m_pHelper->m_nSendDelayMs);
}

void CCloseoutOfflnOrdList::EndRunForClose() {
    // Comes first, while m_bInFlight and the row of the open order are still in place.
    LogLineInFlight("Closeout offline order entry");
    // Only a running run has anything to end; a page whose window was never created has no helper
    // to call.
    if (m_bRunning) m_pHelper->EndSending();
    gApp.m_bCloseoutEdit = 0;
    m_bRunning = false;
    m_bInFlight = false;
    // Without this a pause already armed could still fire while the sheet is closing. Send is then
    // disabled, not returned to idle as in EndRun, so no new run can be started.
    KillTimer(OFFLINE_SEND_TIMER);
    if (CWidgetWnd* send = GetDlgItem(IDC_COL_SEND)) send->EnableWindow(FALSE);
}
