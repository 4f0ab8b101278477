/*
 * Runs the offline order list page: it fills the list from order files, passes single lines to the
 * edit pages and takes them back, and drives a sending run. Each row stores the helper's line
 * index as its item data, and modify, delete and send go through that index rather than the row
 * number. A run is a chain of steps: StartRun writes the result file and launches it, OnSendNext
 * takes one row, and either a refusal or the host's answer in OnHostData arms the pause before the
 * next step. The global sending flag and m_bRunning are separate, because Stop clears the flag at
 * once while the run itself ends at its next step.
 */
#include "offline/offlnordlist.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "controls/listcolumns.h"
#include "core/utility.h"
#include "net/netmessages.h"
#include "ldb/fieldtext.h"
#include "offline/offlnord.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr const char* kFilter = "Offline Order Files (*.txt)|*.txt||";
constexpr const char* kTextLoading = "Loading order file.";
constexpr const char* kTextCannotOpen = "Error: Order file cannot be opened";
constexpr const char* kTextInvalidFile = "Error: Invalid file detected";
constexpr const char* kTextInvalidLimits = "Error: Invalid order limits detected";
constexpr const char* kTextNotSaved = "Error: Order file not saved";
constexpr const char* kTextStopped = "Offline order processing stopped.";
constexpr const char* kTextStopping = "Stopping offline order processing...";
// Not posted to the host at all: the line failed without a host answer or a code of its own.
constexpr const char* kTextNotPosted = "Order could not be sent to host.";
// Compared with the helper's m_nMessageId after a refusal that left no error code. OnSendNext
// zeroes that id before each line, so a match belongs to the line just tried.
constexpr int32_t kIdsNotPosted = 10077;
constexpr int kUploadOnlyTxt = 18;

// The position in the arrays below is the column index that FillRow, FillSpreadRow and OnListClick
// use as a plain number, so moving an entry means changing those methods too.
struct COLUMN {
    const char* heading;
    int width;
    int format;
};

constexpr COLUMN kRegularColumns[] = {
    {"Buy/Sell", 35, LVCFMT_LEFT}, {"Instrument", 60, LVCFMT_LEFT}, {"Symbol1", 70, LVCFMT_LEFT},
    {"Ser", 30, LVCFMT_LEFT},      {"Expiry", 75, LVCFMT_LEFT},     {"Strike", 55, LVCFMT_LEFT},
    {"Opt ", 30, LVCFMT_LEFT},     {"Qty", 50, LVCFMT_RIGHT},       {"Price", 70, LVCFMT_RIGHT},
    {"Account No.", 30, LVCFMT_LEFT}, {"Remarks", 150, LVCFMT_LEFT}};
constexpr COLUMN kSpreadColumns[] = {
    {"BSP/SSP", 40, LVCFMT_LEFT},     {"Instrument", 60, LVCFMT_LEFT},  {"Symbol1", 70, LVCFMT_LEFT},
    {"Symbol2", 70, LVCFMT_LEFT},     {"ExpiryDate1", 75, LVCFMT_LEFT}, {"ExpiryDate2", 75, LVCFMT_LEFT},
    {"Qty", 55, LVCFMT_RIGHT},        {"Price Diff", 70, LVCFMT_RIGHT}, {"Account No", 30, LVCFMT_LEFT},
    {"Remark", 150, LVCFMT_LEFT}};
// Index of the last of the eleven regular columns, 0 to 10. Loading blanks it, and a run writes
// the host's number or an error code there.
constexpr int kRegularLast = 10;
// Index of the last of the ten spread columns, 0 to 9. Besides a run's results it holds the digits
// of a load mark, which OnListClick turns back into an error text.
constexpr int kSpreadLast = 9;

// The controls a run disables and the idle state enables again.
constexpr int kIdleControls[] = {IDC_OFL_LIST,  IDC_OFL_LOAD,       IDC_OFL_ADD,    IDC_OFL_MODIFY,
                                 IDC_OFL_DELETE, IDC_OFL_SELECT_ALL, IDC_OFL_SAVE, IDC_OFL_EXIT};

const char* SideText(int32_t side) { return side == 1 ? "BUY" : side == 2 ? "SELL" : ""; }
// Kinds count from 0 while sides count from 1, so a zeroed spread record reads as BSP but a zeroed
// regular side shows as blank.
const char* SpreadSideText(int32_t kind) { return kind == 0 ? "BSP" : kind == 1 ? "SSP" : ""; }

// Callers pass the constant 0 or 1. The cast would turn -1, which m_nMarket holds until
// OnInitDialog, into a huge index.
bool SessionActive(int market) { return gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1; }

}  // namespace

COfflnOrdList::COfflnOrdList()
    : COfflnListPage(IDD_OFFLINE_ORDER_LIST, IDC_OFL_LIST, IDC_OFL_STATUS, IDC_OFL_PROGRESS, IDC_OFL_PERCENT) {}

COfflnOrdList::~COfflnOrdList() = default;

void COfflnOrdList::SetDetail(const std::string& text) { SetDlgItemText(IDC_OFL_DETAIL, text); }

BOOL COfflnOrdList::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (SessionActive(1)) {
        CheckRadioButton(IDC_OFL_NORMAL, IDC_OFL_SPREAD, IDC_OFL_NORMAL);
        m_nSpread = 0;
    } else {
        GetDlgItem(IDC_OFL_FO)->EnableWindow(FALSE);
    }
    if (!SessionActive(0)) GetDlgItem(IDC_OFL_CM)->EnableWindow(FALSE);
    // Replaces the initial -1; whatever the application's market is, anything but 0 becomes 1
    // here.
    m_nMarket = gApp.m_nMarket.load() == 0 ? 0 : 1;
    CheckRadioButton(IDC_OFL_CM, IDC_OFL_FO, m_nMarket == 0 ? IDC_OFL_CM : IDC_OFL_FO);
    // The helper exists from this point on, so Helper() returns null before the dialog is
    // initialised, and the commands below use m_pHelper without testing it.
    m_pHelper = std::make_unique<COfflnOrdHelperFO>();
    List()->SetExtendedStyle(List()->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    InsertColumns();
    for (int id : {IDC_OFL_DELETE, IDC_OFL_SAVE, IDC_OFL_SEND}) GetDlgItem(id)->EnableWindow(FALSE);
    ShowProgress(false);
    if (SessionActive(1)) {
        GotoDlgCtrl(GetDlgItem(IDC_OFL_NORMAL));
        // FALSE tells the dialog manager that the focus has already been set; TRUE would let it
        // move the focus to its default control.
        return FALSE;
    }
    return TRUE;
}

void COfflnOrdList::InsertColumns() {
    CListCtrl* list = List();
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
    // The choice rests on m_nListMode and not on IsSpread(), because OnSwitchMode sets m_nListMode
    // before calling this and m_nSpread after it.
    if (m_nListMode == 1) {
        int c = 0;
        for (const COLUMN& col : kSpreadColumns) controls::InsertFittedColumn(list, c++, col.heading, col.format, col.width);
        return;
    }
    int c = 0;
    for (const COLUMN& col : kRegularColumns) controls::InsertFittedColumn(list, c++, col.heading, col.format, col.width);
}

void COfflnOrdList::EnableRowCommands() {
    const BOOL rows = List()->GetItemCount() > 0 ? TRUE : FALSE;
    for (int id : {IDC_OFL_DELETE, IDC_OFL_SAVE, IDC_OFL_SEND}) GetDlgItem(id)->EnableWindow(rows);
}

void COfflnOrdList::EnterIdleState() {
    GetDlgItem(IDC_OFL_CM)->EnableWindow(SessionActive(0) ? TRUE : FALSE);
    GetDlgItem(IDC_OFL_FO)->EnableWindow(SessionActive(1) ? TRUE : FALSE);
    for (int id : kIdleControls) GetDlgItem(id)->EnableWindow(TRUE);
    SetDlgItemText(IDC_OFL_SEND, "&Send");
    GetDlgItem(IDC_OFL_SEND)->EnableWindow(TRUE);
    ShowProgress(false);
}

// Send stays enabled and becomes Stop, which is how a run is halted from the page. The list is not
// disabled here; MayModifyOnDoubleClick keeps a double click from opening a line during a run.
void COfflnOrdList::EnterSendingState() {
    for (int id : {IDC_OFL_CM, IDC_OFL_FO, IDC_OFL_LOAD, IDC_OFL_ADD, IDC_OFL_MODIFY, IDC_OFL_SELECT_ALL,
                   IDC_OFL_DELETE, IDC_OFL_SAVE, IDC_OFL_EXIT})
        GetDlgItem(id)->EnableWindow(FALSE);
    ShowProgress(true);
    SetDlgItemText(IDC_OFL_PERCENT, "");
    SetDlgItemText(IDC_OFL_SEND, "&Stop");
    GetDlgItem(IDC_OFL_SEND)->EnableWindow(TRUE);
}

std::string COfflnOrdList::DefaultFile(bool spread) const {
    // Before OnInitDialog has set the market, -1 falls back to market 1.
    const int market = m_nMarket < 0 ? 1 : m_nMarket;
    return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 3) + "\\" +
                                 (spread ? "spdbasket.txt" : "basket.txt"));
}

BOOL COfflnOrdList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // A control's notification carries its window handle in lParam, so 0 marks a command sent by
    // the program itself. The test comes before the button switch because this is a step of the
    // run and not a click.
    if (id == static_cast<int>(ID_OFFLINE_SEND_NEXT) && lParam == 0) {
        OnSendNext();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_OFL_LOAD: OnLoad(); return TRUE;
        case IDC_OFL_SAVE: OnSave(); return TRUE;
        case IDC_OFL_BROWSE: OnBrowse(); return TRUE;
        case IDC_OFL_GENERATE: OnGenerate(); return TRUE;
        case IDC_OFL_ADD: OnAdd(); return TRUE;
        case IDC_OFL_MODIFY: OnModify(); return TRUE;
        case IDC_OFL_DELETE: OnDelete(); return TRUE;
        case IDC_OFL_SELECT_ALL: OnSelectAll(); return TRUE;
        case IDC_OFL_NORMAL: OnSwitchMode(0); return TRUE;
        case IDC_OFL_SPREAD: OnSwitchMode(1); return TRUE;
        case IDC_OFL_SEND: OnSendOrStop(); return TRUE;
        case IDC_OFL_EXIT: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Both tests are needed: after Stop the flag is already 0 while m_bRunning stays true until the
// next step, and a line may still be awaiting its answer.
bool COfflnOrdList::MayModifyOnDoubleClick() const { return gApp.m_bOfflineEdit == 0 && !m_bRunning; }

void COfflnOrdList::OnCancel() {
    COfflnOrdHelperFO::SetSending(false);
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->CloseSheet();
}

// ---- the list mode ----

void COfflnOrdList::OnSwitchMode(int mode) {
    if (m_nListMode == mode) return;
    m_nListMode = static_cast<uint8_t>(mode);
    if (!SessionActive(1)) return;
    List()->DeleteAllItems();
    if (m_nMarket == 1) {
        m_pHelper->ClearLines();
        m_pHelper->ClearSpreadLines();
    }
    InsertColumns();
    if (mode == 0) {
        // Back in Normal, column 2 names the one symbol of a line.
        char heading[] = "Symbol";
        // With only LVCF_TEXT in the mask, the width and alignment that InsertColumns gave the
        // column stay as they are. The text is a local array because pszText points to non-const
        // characters.
        LVCOLUMN c{};
        c.mask = LVCF_TEXT;
        c.pszText = heading;
        List()->SetColumn(2, &c);
    }
    // Conversion from the old format belongs to Normal mode, so its path field and both buttons
    // are off in Spread mode.
    for (int id : {IDC_OFL_CONVERT_FILE, IDC_OFL_BROWSE, IDC_OFL_GENERATE})
        GetDlgItem(id)->EnableWindow(mode == 0 ? TRUE : FALSE);
    m_nSpread = mode == 0 ? 0 : 1;
    for (int id : {IDC_OFL_DELETE, IDC_OFL_SAVE, IDC_OFL_SEND}) GetDlgItem(id)->EnableWindow(FALSE);
    ShowProgress(false);
    SetDlgItemText(IDC_OFL_CONVERT_FILE, " ");
    SetStatus("");
    SetDetail("");
}

// ---- load, save, convert ----

void COfflnOrdList::FillRow(int row, const OFFLN_DISPLAY& d, bool withRemarks) {
    CListCtrl* list = List();
    list->SetItemText(row, 0, SideText(d.lSide));
    list->SetItemText(row, 1, ldbtext::Text(d.cInstrument));
    list->SetItemText(row, 2, ldbtext::Text(d.cSymbol));
    list->SetItemText(row, 3, ldbtext::Text(d.cSeries));
    list->SetItemText(row, 4, ldbtext::Text(d.cExpiry));
    list->SetItemText(row, 5, ldbtext::Text(d.cStrike));
    list->SetItemText(row, 6, ldbtext::Text(d.cOptionType));
    list->SetItemText(row, 7, ldbtext::Text(d.cQuantity));
    list->SetItemText(row, 8, ldbtext::Text(d.cPrice));
    list->SetItemText(row, 9, ldbtext::Text(d.cAccount));
    // The display record's own cRemarks is not shown. Loading clears this column for the results
    // of a run, while ApplyOrder passes false, so an edited row keeps what stood there.
    if (withRemarks) list->SetItemText(row, kRegularLast, "");
    // This index leads from the row back to the helper's line. It counts from 0 in the helper's
    // list and need not equal the row number.
    list->SetItemData(row, static_cast<DWORD_PTR>(d.lLineIndex));
}

// The remark comes as a separate argument because callers differ: OnLoad passes the digits taken
// from the load mark, ApplySpreadOrder the display text unchanged.
void COfflnOrdList::FillSpreadRow(int row, const SPD_OFFLN_DISPLAY& d, const std::string& remark) {
    CListCtrl* list = List();
    list->SetItemText(row, 0, SpreadSideText(d.lSpreadKind));
    list->SetItemText(row, 1, ldbtext::Text(d.cInstrument1));
    list->SetItemText(row, 2, ldbtext::Text(d.cSymbol1));
    list->SetItemText(row, 3, ldbtext::Text(d.cSymbol2));
    list->SetItemText(row, 4, ldbtext::Text(d.cExpiry1));
    list->SetItemText(row, 5, ldbtext::Text(d.cExpiry2));
    list->SetItemText(row, 6, ldbtext::Text(d.cQuantity1));
    list->SetItemText(row, 7, ldbtext::Text(d.cPriceDiff));
    list->SetItemText(row, 8, ldbtext::Text(d.cAccount));
    list->SetItemText(row, kSpreadLast, remark);
    list->SetItemData(row, static_cast<DWORD_PTR>(d.lLineIndex));
}

void COfflnOrdList::OnLoad() {
    const bool spread = IsSpread();
    const std::string file = DefaultFile(spread);
    CFileDialog dlg(TRUE, "txt", file.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, this);
    if (dlg.DoModal() != IDOK) {
        SetStatus("");
        SetDetail("");
        return;
    }
    const std::string path = dlg.GetPathName();
    // The dialog's filter does not stop a user from typing another name. The test stands before
    // the rows and lines are cleared, so a refused file leaves the present list intact, as Cancel
    // does.
    if (!HasExtensionNoCase(path, ".txt")) {
        SetStatus(CUtility::GetUploadStatusText(kUploadOnlyTxt));
        return;
    }
    SetStatus(kTextLoading);
    CListCtrl* list = List();
    list->DeleteAllItems();
    int result = 0;
    int rows = 0;
    int marked = 0;
    if (spread) {
        m_pHelper->ClearSpreadLines();
        std::vector<SPD_OFFLN_DISPLAY> shown;
        result = m_pHelper->LoadSpreadFile(path, shown);
        // Redrawing is off while the rows go in, so the list does not repaint for each one. It has
        // to be turned on again afterwards or the list would stay stale.
        list->SetRedraw(FALSE);
        for (const SPD_OFFLN_DISPLAY& d : shown) {
            const int row = list->InsertItem(list->GetItemCount(), "");
            // A non-empty result counts the row as marked, but the row is still added. Ten lines
            // of which two carry a mark give "10 order(s) loaded, Error in 2 order(s)".
            const std::string remark = OfflnMarkDigits(ldbtext::Text(d.cRemark));
            FillSpreadRow(row, d, remark);
            if (!remark.empty()) ++marked;
        }
        list->SetRedraw(TRUE);
    } else {
        m_pHelper->ClearLines();
        std::vector<OFFLN_DISPLAY> shown;
        result = m_pHelper->LoadFile(path, shown);
        list->SetRedraw(FALSE);
        for (const OFFLN_DISPLAY& d : shown) FillRow(list->InsertItem(list->GetItemCount(), ""), d, true);
        list->SetRedraw(TRUE);
    }
    // Counted from the list whatever the result was, so rows the helper returned before an error
    // stay visible and usable beside the error text.
    rows = list->GetItemCount();
    EnableRowCommands();
    if (rows > 0) {
        // Item -1 applies the state to all rows at once. The next call then takes the selection
        // off the lines that went earlier, so the order of the two matters.
        list->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        // A result file's lines that went in an earlier run are not sent again unless chosen.
        DeselectLinesThatWent(m_pHelper->LoadedLinesThatWent());
        list->SetFocus();
    }
    char text[96];
    switch (result) {
    case kOfflnLoaded:
        if (spread)
            std::snprintf(text, sizeof text, "%d order(s) loaded, Error in %d order(s)", rows, marked);
        else
            std::snprintf(text, sizeof text, "%d order(s) loaded", rows);
        SetStatus(text);
        break;
    case kOfflnCannotOpen: SetStatus(kTextCannotOpen); break;
    case kOfflnUnknownContract: SetStatus(kTextInvalidFile); break;
    case 3: SetStatus(kTextInvalidLimits); break;
    default: break;
    }
    SetDetail("");
    // Which line was refused, so that the dealer can mend it.
    if (result == kOfflnUnknownContract && m_pHelper->UnknownContractLine() > 0) {
        std::snprintf(text, sizeof text, "Line %d: contract not found: ", m_pHelper->UnknownContractLine());
        SetDetail(text + m_pHelper->UnknownContract());
    }
}

// Writes the helper's lines, not the texts in the list, so result numbers shown in the last column
// do not come from here. The save functions return 0 on success.
void COfflnOrdList::OnSave() {
    const bool spread = IsSpread();
    const std::string file = DefaultFile(spread);
    CFileDialog dlg(FALSE, "txt", file.c_str(), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, kFilter,
                    this);
    if (dlg.DoModal() == IDOK) {
        if (spread)
            SetStatus(m_pHelper->SaveSpreadFile(dlg.GetPathName()) == 0 ? "Spread order file saved"
                                                                         : "Error: Spread order file not saved");
        else
            SetStatus(m_pHelper->SaveFile(dlg.GetPathName()) == 0 ? "Order file saved" : kTextNotSaved);
    } else {
        SetStatus("");
    }
    SetDetail("");
}

// Puts the chosen path into the field and reads nothing; OnGenerate takes the path from there, so
// it can also be typed by hand.
void COfflnOrdList::OnBrowse() {
    const std::string folder = CUtility::ToLocalPath(CUtility::GetPath(1, 3) + "\\");
    CFileDialog dlg(TRUE, "txt", folder.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, this);
    if (dlg.DoModal() == IDOK)
        SetDlgItemText(IDC_OFL_CONVERT_FILE, dlg.GetPathName());
    else
        SetStatus("");
}

void COfflnOrdList::OnGenerate() {
    std::string path;
    GetDlgItemText(IDC_OFL_CONVERT_FILE, path);
    SetStatus(kTextLoading);
    // Rows and lines are dropped before the conversion is tried, so a failed one leaves an empty
    // list. No rows are added here on success either.
    List()->DeleteAllItems();
    m_pHelper->ClearLines();
    int32_t count = 0;
    switch (m_pHelper->ConvertOldFile(path, &count)) {
    case 0: SetStatus(""); break;
    case kOfflnCannotOpen: SetStatus(kTextCannotOpen); break;
    case kOfflnUnknownContract: SetStatus(kTextInvalidFile); break;
    case 3: SetStatus(kTextInvalidLimits); break;
    case kOfflnNotTxt:
        SetStatus(CUtility::GetUploadStatusText(kUploadOnlyTxt));
        GotoDlgCtrl(GetDlgItem(IDC_OFL_CONVERT_FILE));
        break;
    default: break;
    }
}

// ---- add, modify, delete ----

void COfflnOrdList::OnAdd() {
    SetStatus("");
    SetDetail("");
    auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet());
    if (sheet == nullptr) return;
    // Row -1 stands for a new line; ApplyOrder and ApplySpreadOrder read it as append. Any other
    // row is replaced in place.
    if (IsSpread())
        sheet->ShowSpreadOrderPage(SPD_ORDER_INFO{}, -1);
    else
        sheet->ShowOrderPage(ORDER_INFO{}, -1, m_nMarket);
}

void COfflnOrdList::OnModify() {
    m_bModify = 1;
    SetStatus("");
    SetDetail("");
    auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet());
    CListCtrl* list = List();
    // Searching from -1 finds the topmost selected row, so with several selected the first one is
    // edited.
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    bool shown = false;
    if (row >= 0 && sheet != nullptr) {
        const auto index = static_cast<int32_t>(list->GetItemData(row));
        if (IsSpread()) {
            SPD_ORDER_INFO record{};
            if (m_pHelper->GetSpreadOrderInfo(index, &record) != 0) {
                // Kept so that ApplySpreadOrder can tell an accepted but unchanged record from a
                // real edit.
                m_StoredSpread = record;
                sheet->ShowSpreadOrderPage(record, row);
                shown = true;
            }
        } else {
            ORDER_INFO record{};
            if (m_pHelper->GetOrderInfo(index, &record) != 0) {
                m_StoredOrder = record;
                sheet->ShowOrderPage(record, row, m_nMarket);
                shown = true;
            }
        }
    }
    // Reached with nothing selected, without the order sheet, or when the helper returns 0 for the
    // index.
    if (!shown) NoticeNoSelection();
}

namespace {

// The comparison stops at a NUL or at the field's width, so a full field without a terminator is
// not overrun, and leftover bytes after a terminator do not count as a change.
bool SameField(const char* a, const char* b, size_t width) { return std::strncmp(a, b, width) == 0; }
bool SameFieldNoCase(const char* a, const char* b, size_t width) { return strncasecmp(a, b, width) == 0; }

// The fields a line's conversion fills, without the instrument and the open/close and
// cover/uncover characters.
bool SameOrder(const ORDER_INFO& a, const ORDER_INFO& b) {
#define SAME_TEXT(f) SameField(a.f, b.f, sizeof a.f)
    // ApplyOrder discards an edit when this returns true, so a field missing from the chain cannot
    // be changed on its own. In the terms test -1 is raised to 0: -1 against 0 is equal, 1 against
    // 0 is a change.
    return a.nAction == b.nAction && a.iBuySell == b.iBuySell && a.iBookType == b.iBookType &&
           a.iProClient == b.iProClient && a.iValidity == b.iValidity && a.iStopLossKind == b.iStopLossKind &&
           // No terms reads 0 from a line and -1 from the edit page.
           std::max<int16_t>(a.iTermsFlag, 0) == std::max<int16_t>(b.iTermsFlag, 0) && SAME_TEXT(cSymbol) && SAME_TEXT(cSeries) && SAME_TEXT(cExpiryDate) &&
           SAME_TEXT(cStrikePrice) && SAME_TEXT(cOptionType) && SAME_TEXT(cQuantity) && SAME_TEXT(cPrice) &&
           SAME_TEXT(cAccountNumber) && SAME_TEXT(cDisclosedVol) && SAME_TEXT(cParticipant) && SAME_TEXT(cOERemarks) &&
           SAME_TEXT(cGoodTillDate) && SAME_TEXT(cGoodTillDays) && SAME_TEXT(cMinFillQty) &&
           SAME_TEXT(cTriggerPrice) && a.iOrderTypeFlags == b.iOrderTypeFlags;
#undef SAME_TEXT
}

bool SameSpreadOrder(const SPD_ORDER_INFO& a, const SPD_ORDER_INFO& b) {
// Letter case is ignored for spreads, unlike in SameOrder: changing only "abc" to "ABC" in the
// remarks counts as no modification.
#define SAME_TEXT(f) SameFieldNoCase(a.f, b.f, sizeof a.f)
    // Quantity, price and instrument are compared for the first leg alone, expiry and symbol for
    // both.
    const MULTILEG_WINDOW_LEG &a1 = a.Legs[0], &a2 = a.Legs[1], &b1 = b.Legs[0], &b2 = b.Legs[1];
    return a.lSpreadKind == b.lSpreadKind && a.lAction == b.lAction && a.lAonMark == b.lAonMark &&
           a.lIocMark == b.lIocMark && a.lClientMark == b.lClientMark && a1.lQuantity == b1.lQuantity &&
           a1.lExpiryDate == b1.lExpiryDate && a2.lExpiryDate == b2.lExpiryDate &&
           a.iOrderFlagWord == b.iOrderFlagWord && SAME_TEXT(Legs[0].cInstrumentName) &&
           SAME_TEXT(Legs[0].cSymbol) && SAME_TEXT(Legs[1].cSymbol) && SAME_TEXT(Legs[0].cPrice) &&
           SAME_TEXT(cAccount) && SAME_TEXT(cParticipant) && SAME_TEXT(cRemarks);
#undef SAME_TEXT
}

}  // namespace

void COfflnOrdList::ApplyOrder(ORDER_INFO order, int row) {
    if (m_bModify != 0 && SameOrder(order, m_StoredOrder)) {
        SetStatus("No Modifications Done");
        return;
    }
    CListCtrl* list = List();
    const int32_t index = row < 0 ? -1 : static_cast<int32_t>(list->GetItemData(row));
    // Index -1 appends a line, any other index replaces that line. The returned record carries the
    // line's index, which FillRow stores in the row, so a new row can be modified or sent straight
    // away.
    const OFFLN_DISPLAY d = m_pHelper->AddOrderLine(order, index);
    const int at = row < 0 ? list->InsertItem(list->GetItemCount(), "") : row;
    FillRow(at, d, false);
    SetStatus(row < 0 ? "Order added" : "Order modified");
    EnableRowCommands();
}

void COfflnOrdList::ApplySpreadOrder(SPD_ORDER_INFO order, int row) {
    if (m_bModify != 0 && SameSpreadOrder(order, m_StoredSpread)) {
        SetStatus("No Modifications Done");
        return;
    }
    CListCtrl* list = List();
    const int32_t index = row < 0 ? -1 : static_cast<int32_t>(list->GetItemData(row));
    const SPD_OFFLN_DISPLAY d = m_pHelper->AddSpreadLine(order, index);
    const int at = row < 0 ? list->InsertItem(list->GetItemCount(), "") : row;
    FillSpreadRow(at, d, ldbtext::Text(d.cRemark));
    SetStatus(row < 0 ? "Order added" : "Order modified");
    EnableRowCommands();
}

void COfflnOrdList::OnDelete() {
    // The callback receives the helper's line index, so the line leaves the helper along with its
    // row.
    const bool deleted = DeleteFirstSelectedRow(*List(), [this](int32_t index) {
        if (IsSpread())
            m_pHelper->RemoveSpreadLine(index);
        else
            m_pHelper->RemoveLine(index);
    });
    SetStatus(deleted ? "Order deleted" : "No orders selected.");
    SetDetail("");
    EnableRowCommands();
}

void COfflnOrdList::OnSelectAll() { SelectAllRows(*List()); }

void COfflnOrdList::OnListClick() {
    CListCtrl* list = List();
    const bool spread = m_nSpread != 0;
    // Spread rows may show a mark from loading, before any run. Regular rows get a code only from
    // a run, so they are looked up once a line has failed.
    if ((spread || m_nFailed > 0) && list->GetSelectedCount() == 1) {
        const int row = list->GetNextItem(-1, LVNI_SELECTED);
        // An order number in the column is no code, and does not fit an int.
        const long long value = std::strtoll(list->GetItemText(row, spread ? kSpreadLast : kRegularLast).c_str(), nullptr, 10);
        // "523" gives code 523. A 16-digit order number is above INT32_MAX and gives 0, and so
        // does an empty column, for which strtoll returns 0.
        const int code = value > 0 && value <= INT32_MAX ? static_cast<int>(value) : 0;
        std::string text = spread ? COfflnOrdHelperFO::GetSpreadErrorText(code) : m_pHelper->GetErrorText(code);
        const std::string symbol1 = list->GetItemText(row, 2);
        if (spread) {
            const std::string symbol2 = list->GetItemText(row, 3);
            // Two different symbols read "AAA and/or BBB Symbol"; equal ones are named once.
            text += symbol1 != symbol2 ? symbol1 + " and/or " + symbol2 : symbol1;
        } else {
            text += symbol1;
        }
        SetDetail(text + " Symbol");
        return;
    }
    SetDetail("");
}

// ---- sending ----

void COfflnOrdList::OnSendOrStop() {
    if (m_bRunning) {
        // Stop clears the flag once; the run ends at its next step, and until then a press starts
        // nothing, so no run begins while an answer is awaited.
        if (gApp.m_bOfflineEdit != 0) {
            COfflnOrdHelperFO::SetSending(false);
            SetStatus(kTextStopping);
        }
        return;
    }
    StartRun();
}

void COfflnOrdList::StartRun() {
    const bool spread = IsSpread();
    std::string result;
    // Market 0 gets no result path, so the first argument to PrepareRun below is false for it
    // whatever the save returned.
    if (m_nMarket == 1) {
        const std::string folder = CUtility::ToLocalPath(CUtility::GetPath(1, 3));
        std::error_code ec;
        // The error_code form does not throw when the folder cannot be made; whether the run goes
        // on is decided by the save that follows.
        std::filesystem::create_directories(folder, ec);
        result = CUtility::ToLocalPath(CUtility::GetPath(1, 3) + "\\" + (spread ? "spdofflnres.txt" : "offlnres.txt"));
    }
    // Has to come before the save, which writes to the same result path and would replace the file
    // of an earlier run. Returning here leaves the page idle, since no control has been changed
    // yet.
    if (TellUnfinishedRun(result, spread ? kSpreadRun : kRegularRun)) return;
    EnterSendingState();
    SetDetail("");
    // The whole set of lines is written before the first is sent, and the run then fills in the
    // result columns of this copy.
    const int saved = spread ? m_pHelper->SaveSpreadFile(result) : m_pHelper->SaveFile(result);
    if (!PrepareRun(!result.empty() && saved == 0, [this] { return m_pHelper->RequestDelayTime(); },
                    [this, spread] { return spread ? m_pHelper->BeginSpreadSending() : m_pHelper->BeginSending(); })) {
        EnterIdleState();
        return;
    }
    // Set only after the preparation has succeeded, and before the launch: OnSendNext ends the run
    // as stopped when it finds the flag at 0.
    COfflnOrdHelperFO::SetSending(true);
    LaunchRun();
}

void COfflnOrdList::SetLastColumn(int row, const std::string& text) {
    if (row >= 0) List()->SetItemText(row, IsSpread() ? kSpreadLast : kRegularLast, text);
}

// A state of 0 under the LVIS_SELECTED mask clears just the selection. Rows the host has answered
// lose it, while rows refused before an answer keep it.
void COfflnOrdList::Deselect(int row) {
    if (row >= 0) List()->SetItemState(row, 0, LVIS_SELECTED);
}

void COfflnOrdList::EndRun() {
    m_pHelper->EndSending();
    COfflnOrdHelperFO::SetSending(false);
    m_bRunning = false;
    m_bInFlight = false;
    EnterIdleState();
}

// Performs one step of the run. A refused line arms the pause for the next step itself; a posted
// line arms nothing, because OnHostData does so when the answer arrives, which keeps one order in
// flight at a time.
void COfflnOrdList::OnSendNext() {
    // A step left over from a run that has ended takes nothing.
    if (!m_bRunning) return;
    if (gApp.m_bOfflineEdit == 0) {
        EndRun();
        SetStatus(kTextStopped);
        return;
    }
    const bool spread = IsSpread();
    // Stays kOfflnNoLine when the rows are used up. With three rows, steps one to three take rows
    // 0, 1 and 2, and the fourth finds m_nTaken at 3, shows the summary and ends the run.
    int result = kOfflnNoLine;
    if (m_nTaken < static_cast<int>(m_Rows.size())) {
        const int row = m_Rows[static_cast<size_t>(m_nTaken)];
        ++m_nTaken;
        const auto index = static_cast<int32_t>(List()->GetItemData(row));
        // So that a line that could not be posted is told from one skipped for its load mark.
        m_pHelper->m_nMessageId = 0;
        result = spread ? m_pHelper->SendSpreadLine(index) : m_pHelper->SendOrderLine(index);
    }
    switch (result) {
    case kOfflnNoLine:
        ShowRunSummary();
        EndRun();
        return;
    case kOfflnResultNotWritten:
        EndRun();
        SetStatus(kOfflnTextResultNotWritten);
        return;
    case kOfflnRefused:
        ++m_nFailed;
        // The error code goes first, then the failure to post. When neither is set the line was
        // skipped for its load mark, and the column keeps that mark.
        if (m_pHelper->m_nErrorCode != 0)
            SetLastColumn(RowInFlight(), std::to_string(m_pHelper->m_nErrorCode));
        else if (m_pHelper->m_nMessageId == kIdsNotPosted)
            SetStatus(kTextNotPosted);
        ArmPause(m_pHelper->m_nSendDelayMs);
        StepProgress();
        return;
    case kOfflnAwaitingAnswer:
        SetStatus("Waiting for order requested");
        // Counted as successful in advance. If the answer is a refusal, OnHostData moves it over:
        // 3 successful and 0 failed become 2 and 1.
        ++m_nSuccessful;
        m_bInFlight = true;
        StepProgress();
        return;
    default: return;
    }
}

void COfflnOrdList::OnHostData(WPARAM wParam, LPARAM lParam) {
    const int result =
        TakeAnswer(lParam, [&](const uint8_t* data) { return m_pHelper->OnHostAnswer(data, HIWORD(wParam)); });
    // A negative result means the data was not taken as this run's answer, so counts, row and
    // timer are left alone.
    if (result < 0) return;
    char number[32];
    // The answer is held as a floating-point value; "%.0f" prints a long order number in full
    // digits, without a fraction or exponent.
    std::snprintf(number, sizeof number, "%.0f", m_pHelper->m_dLastAnswer);
    const int row = RowInFlight();
    SetLastColumn(row, number);
    Deselect(row);
    if (result == kOfflnRefused) {
        SetStatus("Error received.");
        --m_nSuccessful;
        ++m_nFailed;
    } else {
        SetStatus("Order requested received.");
    }
    // Tested after the row and the counts are updated, so the host's answer stays visible in the
    // list even though it could not be written to the result file. No further line is sent.
    if (m_pHelper->RunWriteFailed()) {
        EndRun();
        SetStatus(kOfflnTextResultNotWritten);
        return;
    }
    ArmPause(m_pHelper->m_nSendDelayMs);
}

void COfflnOrdList::EndRunForClose() {
    // Must come before m_bInFlight is cleared below, while the page still knows that a line awaits
    // its answer.
    LogLineInFlight("Offline order entry");
    if (gApp.m_bOfflineEdit != 0 || m_bRunning) m_pHelper->EndSending();
    COfflnOrdHelperFO::SetSending(false);
    m_bRunning = false;
    m_bInFlight = false;
    // A pause armed earlier would otherwise still fire while the sheet closes. Unlike EndRun, this
    // does not return to the idle state but leaves Send disabled, so no new run can start.
    KillTimer(OFFLINE_SEND_TIMER);
    if (CWidgetWnd* send = GetDlgItem(IDC_OFL_SEND)) send->EnableWindow(FALSE);
}
