/*
 * Runs the dialog that prints slips again from stored rows. OnInitDialog marks the market,
 * restores that market's saved choices and fills the From and To lists; OnCommand then keeps
 * lists, boxes and the Start button in step with each click. OnOK checks the choices, reads the
 * matching rows and posts one slip per row, leaving give-ups to PrintGiveUpSlips. Kinds are
 * numbered 1 to 5 throughout: order, trade, spread, give-up, exercise. Give-ups differ from the
 * rest, with their own list filling, range narrowing and only two print types, approval and
 * rejection.
 */
#include "printing/offlineprint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr const char* kOfflinePrintValue = "Offline Print";
constexpr const char* kCaption = "Offline Printing";
// The order is a contract: the button at index i is kind i + 1, and i is also the first field of
// the saved text. Reordering would change the meaning of settings already stored.
constexpr int kKindButtons[] = {IDC_OFP_ORDER, IDC_OFP_TRADE, IDC_OFP_SPREAD, IDC_OFP_GIVE_UP, IDC_OFP_EXERCISE};

// The give-up rows offline printing lists: every one but the pending ones, in key order.
std::vector<ldb_gvup_info> GiveUpRows() {
    std::vector<ldb_gvup_info> rows;
    // Without a database the list stays empty, and callers simply find no rows.
    if (gApp.m_pDB != nullptr) gApp.m_pDB->GetMultipleGvUpInfo(rows, 1);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const ldb_gvup_info& r) { return r.cState == 'P'; }),
               rows.end());
    return rows;
}

// The give-up (fill) number as the lists show it.
std::string FillText(int32_t number) { return slipframe::Num(number); }

}  // namespace

COTOfflinePrint::COTOfflinePrint(CWidgetWnd* parent) : CDialog(IDD_OFFLINE_PRINT, parent) {}

void COTOfflinePrint::Install() {
    // The command's window is ignored and the dialog opens without a parent.
    VEVARORADEre::SetCommandTarget(ID_OFFLINE_PRINT, [](CWnd*, int) { return Open(nullptr); });
}

bool COTOfflinePrint::Open(CWidgetWnd* parent) {
    // An open dialog is reused, so a second command only brings it to the front with its choices
    // intact.
    auto* dialog = dynamic_cast<COTOfflinePrint*>(gApp.m_pOfflinePrintDlg);
    if (dialog == nullptr) {
        dialog = new COTOfflinePrint(parent);
        gApp.m_pOfflinePrintDlg = dialog;
        if (!dialog->Create(IDD_OFFLINE_PRINT, parent)) {
            // The shared pointer is cleared before the delete, so the next Open does not find a
            // dead dialog.
            gApp.m_pOfflinePrintDlg = nullptr;
            delete dialog;
            return false;
        }
    }
    dialog->ShowWindow(SW_SHOWNORMAL);
    dialog->BringWindowToTop();
    return true;
}

bool COTOfflinePrint::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void COTOfflinePrint::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

// Only the CM button is tested; with it unmarked the market is 1. OnInitDialog must mark a market
// button before anything calls this.
int COTOfflinePrint::Market() const { return Checked(IDC_OFP_CM) ? 0 : 1; }

int COTOfflinePrint::Kind() const {
    for (int i = 0; i < 5; ++i)
        if (Checked(kKindButtons[i])) return i + 1;
    return 0;
}

bool COTOfflinePrint::SelectedText(int listId, std::string& out) const {
    // Cleared first, so a caller that ignores the result, as OnOK does, gets an empty text and not
    // an old one.
    out.clear();
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(listId));
    if (list == nullptr || list->GetCurSel() < 0) return false;
    list->GetLBText(list->GetCurSel(), out);
    return true;
}

BOOL COTOfflinePrint::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool cmActive = gApp.m_MarketSession[0].m_bActive.Load() != 0;
    const bool coActive = gApp.m_MarketSession[1].m_bActive.Load() != 0;
    Enable(IDC_OFP_CO, coActive);
    Enable(IDC_OFP_CM, cmActive);
    const bool co = gApp.m_nMarket.load() == 1;
    Enable(IDC_OFP_SPREAD, co);
    Enable(IDC_OFP_EXERCISE, co);
    // The market must be marked before the settings load, because LoadOfflinePrintSettings picks
    // the registry value and the number lists by Market().
    CheckDlgButton(co ? IDC_OFP_CO : IDC_OFP_CM, BST_CHECKED);
    // Give-ups depend on market 1 being active and on the member type there, not on which market
    // is current.
    Enable(IDC_OFP_GIVE_UP, coActive && gApp.m_MarketSession[1].MemberType() != 1);
    LoadOfflinePrintSettings();
    // Copies the restored marks into the flags; from here on OnCommand updates them one click at a
    // time.
    ReadPrintTypeFlags();
    return TRUE;
}

// Restores the choices SaveOfflinePrintSettings wrote: kind, format, then confirmation,
// modification, cancellation and rejection. For example "1|1|1|0|0|1" selects trades in tabular
// format, with confirmation and rejection marked.
void COTOfflinePrint::LoadOfflinePrintSettings() {
    const int market = Market();
    std::string text;
    CAppRegistry registry;
    if (!registry.ReadUserValue(kOfflinePrintValue, text, static_cast<int16_t>(market))) text.clear();
    if (text.empty()) {
        // With nothing stored, the start is orders, one-line format and all four print types.
        for (int id : {IDC_OFP_ORDER, IDC_OFP_ONE_LINE, IDC_OFP_CONFIRMATION, IDC_OFP_MODIFICATION,
                       IDC_OFP_CANCELLATION, IDC_OFP_REJECTION})
            CheckDlgButton(id, BST_CHECKED);
        FillNumberRange(market, 1);
        return;
    }
    // Fields 1 to 5 end at a bar; the sixth is the rest of the text.
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) break;
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(start <= text.size() ? text.substr(start) : std::string());
    // A short text is padded with empty fields. "1|0" gives trades in one-line format, and the
    // four empty fields count as marked because only "0" clears a box.
    fields.resize(6);
    int kind = 1;
    // Fields "2" to "4" count only in market 1. In market 0 they fall back to orders, as does an
    // empty or unknown field.
    if (fields[0] == "1") kind = 2;
    else if (market == 1 && fields[0] == "2") kind = 3;
    else if (market == 1 && fields[0] == "3") kind = 4;
    else if (market == 1 && fields[0] == "4") kind = 5;
    CheckDlgButton(kKindButtons[kind - 1], BST_CHECKED);
    const bool oneLine = fields[1] == "0";
    CheckDlgButton(IDC_OFP_ONE_LINE, oneLine ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OFP_TABULAR, oneLine ? BST_UNCHECKED : BST_CHECKED);
    const int boxes[] = {IDC_OFP_CONFIRMATION, IDC_OFP_MODIFICATION, IDC_OFP_CANCELLATION, IDC_OFP_REJECTION};
    for (int i = 0; i < 4; ++i) CheckDlgButton(boxes[i], fields[2 + i] == "0" ? BST_UNCHECKED : BST_CHECKED);
    // Give-ups have no modification or cancellation, so those boxes are disabled and the first box
    // is relabelled, as ChooseKind does on a click.
    if (kind == 4) {
        SetDlgItemText(IDC_OFP_CONFIRMATION, "Approve");
        Enable(IDC_OFP_CANCELLATION, false);
        Enable(IDC_OFP_MODIFICATION, false);
        FillGiveUpRange();
    } else {
        FillNumberRange(market, kind);
    }
}

void COTOfflinePrint::SaveOfflinePrintSettings() {
    const int kind = Kind();
    // The kind is stored one lower than Kind() returns, 0 for orders to 4 for exercises. With no
    // kind marked the field is empty, which loads as orders.
    std::string text = kind == 0 ? std::string() : std::to_string(kind - 1);
    text += Checked(IDC_OFP_ONE_LINE) ? "|0" : "|1";
    for (int id : {IDC_OFP_CONFIRMATION, IDC_OFP_MODIFICATION, IDC_OFP_CANCELLATION, IDC_OFP_REJECTION})
        text += Checked(id) ? "|1" : "|0";
    CAppRegistry registry;
    // The value is stored per market, so each market keeps its own choices.
    registry.WriteUserValue(kOfflinePrintValue, text.c_str(), static_cast<int16_t>(Market()));
}

void COTOfflinePrint::ReadPrintTypeFlags() {
    m_bConfirmation = Checked(IDC_OFP_CONFIRMATION) ? 1 : 0;
    m_bCancellation = Checked(IDC_OFP_CANCELLATION) ? 1 : 0;
    m_bModification = Checked(IDC_OFP_MODIFICATION) ? 1 : 0;
    m_bRejection = Checked(IDC_OFP_REJECTION) ? 1 : 0;
}

void COTOfflinePrint::UpdateStartButton() {
    Enable(IDOK, m_bConfirmation != 0 || m_bCancellation != 0 || m_bModification != 0 || m_bRejection != 0);
}

// Refills both lists for every kind but give-ups. It first undoes what the give-up kind changed,
// the label and the two disabled boxes, so switching back needs no other step.
void COTOfflinePrint::FillNumberRange(int market, int kind) {
    SetDlgItemText(IDC_OFP_CONFIRMATION, "&Confirmation");
    Enable(IDC_OFP_CANCELLATION, true);
    Enable(IDC_OFP_MODIFICATION, true);
    auto* from = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OFP_FROM));
    auto* to = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OFP_TO));
    if (from == nullptr || to == nullptr) return;
    from->ResetContent();
    to->ResetContent();
    std::vector<double> numbers;
    if (CRazeVuroDB* db = gApp.m_pDB) {
        const auto index = static_cast<int16_t>(market);
        if (kind == 1 || kind == 2) {
            // Normal and auction numbers are collected in one vector and sorted together, so that
            // the first entry is the lowest and the last the highest for the default range.
            db->GetAllOrderNumbers(numbers, kind, index);
            db->GetAllAuctionOrderNumbers(numbers, kind, index);
            std::stable_sort(numbers.begin(), numbers.end());
        } else if (kind == 3) {
            // Spread orders come from the same call, with -1 in place of the kind.
            db->GetAllOrderNumbers(numbers, -1, index);
        } else if (kind == 5) {
            db->GetAllExPlNum(numbers, index);
        }
    }
    for (const double n : numbers) {
        // An exercise number is shown with a leading E, 15 as "E15", which OnOK takes off again
        // before converting it.
        const std::string text = kind == 2 ? FillText(static_cast<int32_t>(n)) : slipframe::Fixed(kind == 5 ? "E%.0f" : "%.0f", n);
        from->AddString(text);
        to->AddString(text);
    }
    // With no numbers there is no range to print, so Start is disabled.
    if (numbers.empty()) {
        Enable(IDOK, false);
        return;
    }
    // The default range runs from the first entry to the last, so everything listed is printed
    // unless the user narrows it.
    from->SetCurSel(0);
    to->SetCurSel(to->GetCount() - 1);
    Enable(IDOK, true);
}

void COTOfflinePrint::FillGiveUpRange() {
    auto* from = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OFP_FROM));
    auto* to = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OFP_TO));
    if (from == nullptr || to == nullptr) return;
    from->ResetContent();
    to->ResetContent();
    for (const ldb_gvup_info& row : GiveUpRows()) {
        from->AddString(FillText(row.lFillNumber));
        to->AddString(FillText(row.lFillNumber));
        Enable(IDOK, true);
    }
    if (from->GetCount() > 0) from->SetCurSel(0);
    if (to->GetCount() > 0) to->SetCurSel(to->GetCount() - 1);
}

void COTOfflinePrint::RefillGiveUpRange(int listId) {
    // Only give-ups narrow one list by the other. For the other kinds both lists stay whole, and a
    // reversed range is caught in OnOK.
    if (!Checked(IDC_OFP_GIVE_UP)) return;
    // A list without a selected entry has no number to narrow by.
    if (!SelectedText(IDC_OFP_FROM, m_strFromNumber) || !SelectedText(IDC_OFP_TO, m_strToNumber)) {
        Refuse("Please select the number range.", IDC_OFP_FROM);
        return;
    }
    const std::vector<ldb_gvup_info> rows = GiveUpRows();
    const long fromNumber = std::atol(m_strFromNumber.c_str());
    const long toNumber = std::atol(m_strToNumber.c_str());
    const bool fromChanged = listId == IDC_OFP_FROM;
    // The list the user did not touch is rebuilt. A new From of 20 leaves 20 and above in To; a
    // new To of 20 leaves 20 and below in From.
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(fromChanged ? IDC_OFP_TO : IDC_OFP_FROM));
    if (list == nullptr) return;
    list->ResetContent();
    for (const ldb_gvup_info& row : rows) {
        const long number = row.lFillNumber;
        if (fromChanged ? number >= fromNumber : number <= toNumber) list->AddString(FillText(row.lFillNumber));
    }
    // The From number is selected in either case. After a change of From, To moves to the same
    // number, and the range is that one number until To is changed; after a change of To, From
    // keeps its number.
    list->SetCurSel(list->FindStringExact(-1, m_strFromNumber));
}

// Takes the approval and rejection marks as flags and reads the range from the lists itself, since
// OnOK's converted numbers are not passed in.
void COTOfflinePrint::PrintGiveUpSlips(int approved, int rejected) {
    if (!SelectedText(IDC_OFP_FROM, m_strFromNumber) || !SelectedText(IDC_OFP_TO, m_strToNumber)) {
        Refuse("Please select the number range.", IDC_OFP_FROM);
        return;
    }
    const long from = std::atol(m_strFromNumber.c_str());
    const long to = std::atol(m_strToNumber.c_str());
    const std::vector<ldb_gvup_info> rows = GiveUpRows();
    // OnOK stores the format here just before the call, so that order must stay.
    const int tabular = gApp.m_bOfflineTabularSlip.load();
    int count = 0;
    // All approvals, then all rejections.
    for (const char state : {'A', 'R'}) {
        if ((state == 'A' ? approved : rejected) == 0) continue;
        for (const ldb_gvup_info& row : rows) {
            // Both ends of the range are included: 10 to 12 prints 10, 11 and 12.
            if (row.cState != state || row.lFillNumber < from || row.lFillNumber > to) continue;
            CPrintThrdHndlr::PostGiveUpRowSlip(reinterpret_cast<const uint8_t*>(&row), tabular);
            ++count;
        }
    }
    SetDlgItemText(IDC_OFP_STATUS, count > 0 ? std::to_string(count) + " slips sent for printing"
                                             : std::string("No Giveup Confirmation or Rejection found.") + " ");
}

// The focus moves after the box is closed, leaving the user on the control to correct.
void COTOfflinePrint::Refuse(const std::string& text, int focusId) {
    MessageBox(GetSafeHwnd(), text, kCaption, MB_OK | MB_ICONWARNING);
    if (CWidgetWnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

void COTOfflinePrint::OnOK() {
    // The flags follow the order confirmation, modification, cancellation, rejection, the same as
    // in the saved text. They come from the boxes themselves and not from the m_b members.
    const PRINT_SELECTION types{{Checked(IDC_OFP_CONFIRMATION) ? 1 : 0, Checked(IDC_OFP_MODIFICATION) ? 1 : 0,
                                 Checked(IDC_OFP_CANCELLATION) ? 1 : 0, Checked(IDC_OFP_REJECTION) ? 1 : 0}};
    if (types.lFlags[0] == 0 && types.lFlags[1] == 0 && types.lFlags[2] == 0 && types.lFlags[3] == 0) {
        Refuse("Please select a print type", IDC_OFP_CONFIRMATION);
        return;
    }
    const bool giveUp = Checked(IDC_OFP_GIVE_UP);
    // Modification and cancellation may still be marked while disabled, so passing the first test
    // is not enough for give-ups: approval or rejection must be marked too.
    if (giveUp && types.lFlags[0] == 0 && types.lFlags[3] == 0) {
        Refuse("Must select atleast one print type", IDC_OFP_CONFIRMATION);
        return;
    }
    const int market = Market();
    const int kind = Kind();
    const int tabular = Checked(IDC_OFP_TABULAR) ? 1 : 0;
    gApp.m_bOfflineTabularSlip = tabular;
    std::string fromText;
    std::string toText;
    SelectedText(IDC_OFP_FROM, fromText);
    SelectedText(IDC_OFP_TO, toText);
    if (kind == 5) {
        // The E must go before the conversion, because atof stops at a leading letter and would
        // turn "E15" into 0.
        for (std::string* t : {&fromText, &toText}) t->erase(std::remove(t->begin(), t->end(), 'E'), t->end());
    }
    const double from = std::atof(fromText.c_str());
    const double to = std::atof(toText.c_str());
    // Equal ends are accepted and mean a single number. Two empty lists both convert to 0 and pass
    // as well.
    if (from > to) {
        Refuse("Please select the number range.", IDC_OFP_FROM);
        return;
    }
    // The refusals above return before the cursor changes; from here the code must run on to the
    // line that restores it.
    const HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    CRazeVuroDB* db = gApp.m_pDB;
    const auto index = static_cast<int16_t>(market);
    int count = 0;
    std::string none = "No Orders or Trades found.";
    if (db != nullptr && (kind == 1 || kind == 2)) {
        LdbOrderList rows;
        db->ReadOfflnPrintOrder(rows, types, kind, index, from, to);
        db->ReadOfflnPrintAuctionOrder(rows, types, kind, index, from, to);
        for (const auto& row : rows) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(row.get());
            // Kind and market together choose the slip: orders and trades each have one form for
            // market 1 and another for market 0.
            if (kind == 1) {
                if (market == 1) CPrintThrdHndlr::PostOrderRowSlip(bytes, tabular);
                else CPrintThrdHndlr::PostCMOrderRowSlip(bytes, tabular);
            } else {
                if (market == 1) CPrintThrdHndlr::PostTradeRowSlip(bytes, tabular);
                else CPrintThrdHndlr::PostCMTradeRowSlip(bytes, tabular);
            }
        }
        count = static_cast<int>(rows.size());
    } else if (db != nullptr && kind == 3) {
        LdbSpreadOrderList rows;
        db->ReadOfflnPrintSpdOrder(rows, types, index, from, to);
        for (const auto& row : rows) CPrintThrdHndlr::PostSpreadRowSlip(reinterpret_cast<const uint8_t*>(row.get()), tabular);
        count = static_cast<int>(rows.size());
    } else if (db != nullptr && kind == 5) {
        std::vector<std::unique_ptr<ldb_expl_info>> rows;
        db->ReadOfflnPrintExPl(rows, types, index, from, to);
        for (const auto& row : rows)
            CPrintThrdHndlr::PostExerciseRowSlip(reinterpret_cast<const uint8_t*>(row.get()), tabular);
        count = static_cast<int>(rows.size());
        none = "No Excercise found.";
    }
    // Give-ups write their own status line, so the common one is skipped for them.
    if (kind == 4) PrintGiveUpSlips(types.lFlags[0], types.lFlags[3]);
    else SetDlgItemText(IDC_OFP_STATUS, count > 0 ? std::to_string(count) + " slips sent for printing" : none);
    // Choices are saved only after a run, not on cancel or refusal. The base OnOK is not called,
    // so the dialog stays open for another run.
    SaveOfflinePrintSettings();
    SetCursor(previous);
}

void COTOfflinePrint::ChooseKind(int id) {
    if (id == IDC_OFP_GIVE_UP) {
        SetDlgItemText(IDC_OFP_CONFIRMATION, "&Approve");
        CheckDlgButton(IDC_OFP_REJECTION, BST_CHECKED);
        // The give-up button and the other kinds are unmarked by hand here and below, since Kind()
        // returns the first marked one and a leftover mark would win.
        for (int other : {IDC_OFP_ORDER, IDC_OFP_TRADE, IDC_OFP_SPREAD}) CheckDlgButton(other, BST_UNCHECKED);
        Enable(IDC_OFP_REJECTION, true);
        Enable(IDC_OFP_CANCELLATION, false);
        Enable(IDC_OFP_MODIFICATION, false);
        FillGiveUpRange();
        return;
    }
    CheckDlgButton(IDC_OFP_GIVE_UP, BST_UNCHECKED);
    // Any id other than order or trade counts as spread, so a new kind needs its own case here.
    FillNumberRange(Market(), id == IDC_OFP_ORDER ? 1 : id == IDC_OFP_TRADE ? 2 : 3);
}

BOOL COTOfflinePrint::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        if (id == IDC_OFP_ORDER || id == IDC_OFP_TRADE || id == IDC_OFP_SPREAD || id == IDC_OFP_GIVE_UP) {
            // Acts only when the click left the button marked.
            if (Checked(id)) ChooseKind(id);
        } else if (id == IDC_OFP_CONFIRMATION || id == IDC_OFP_MODIFICATION || id == IDC_OFP_CANCELLATION ||
                   id == IDC_OFP_REJECTION) {
            int* flag = id == IDC_OFP_CONFIRMATION ? &m_bConfirmation
                      : id == IDC_OFP_MODIFICATION ? &m_bModification
                      : id == IDC_OFP_CANCELLATION ? &m_bCancellation
                                                   : &m_bRejection;
            *flag = Checked(id) ? 1 : 0;
            // One marked box is enough to enable Start; after an unmark the other three have to be
            // looked at.
            if (*flag != 0) Enable(IDOK, true);
            else UpdateStartButton();
        }
    } else if (code == CBN_SELCHANGE && (id == IDC_OFP_FROM || id == IDC_OFP_TO)) {
        RefillGiveUpRange(id);
    }
    return CDialog::OnCommand(wParam, lParam);
}

void COTOfflinePrint::OnCancel() { DestroyWindow(); }

void COTOfflinePrint::PostNcDestroy() {
    // The session is tested before gApp is used, since the window may go after the session has
    // ended. The pointer is cleared only if it still names this dialog.
    if (SessionExists() && gApp.m_pOfflinePrintDlg == this) gApp.m_pOfflinePrintDlg = nullptr;
    // Must stay last: no member may be touched after it.
    delete this;
}
