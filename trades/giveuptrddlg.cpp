/*
 * Runs the modal give-up dialog: it lists stored give-ups, sends the member's approvals and
 * rejections singly or from an upload file, and shows the host's replies. A single answer first
 * claims its record in the database, then goes through CGiveUpTrd, which posts or queues it; a
 * failed send or a refusal by the host releases the claim. Replies, send credit and the end of the
 * session arrive as window messages, for which the dialog has to be in the window table. The list
 * items hold indexes into m_arrRows, so a reload or sort of the rows must be followed by FillList.
 * The last trade sent is remembered, and its reply ends the wait of an upload.
 */
#include "trades/giveuptrddlg.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;

namespace {

// The same value has to go to LockMessage and to ReleaseMessage.
constexpr int kLockMessage = 1;
// The refusal text starts here, right after its 16-bit length at byte 48.
constexpr uint16_t kGiveUpErrorTextAt = 50;
constexpr int kGiveUpErrorTextMax = 240;

// The entries must follow the order of DISPLAY_GVUP_INFO::Column, because FillList puts text
// number c into list column c. The enum's own kColumns is the count, not this table.
constexpr struct {
    const char* heading;
    int width;
} kColumns[] = {
    {"Trd. No.", 50}, {"B/S", 20},       {"Broker", 50},   {"Participant", 100}, {"Instr", 60},
    {"Symbol", 90},   {"Expiry Dt.", 75}, {"Strike Pr.", 55}, {"Opt Ty.", 40},    {"Trd Qty", 50},
    {"Trd Price", 70}, {"St.GvUp ", 20},  {"O/C", 20},      {"Cover/Uncover", 20}, {"Ord No.", 105},
};

// The give-up read and, when pending and not yet asked for, marked as asked for: 0 (or 2 when
// it was), 1 gone (absent or cancelled), LDB_LOCKFAIL or LDB_STOREFAIL when nothing was read.
// The claim's answer for a give-up already claimed: its request went once.
constexpr int kGiveUpAlreadyClaimed = 2;

// Has to run before a send: the mark it leaves makes a second try for the same give-up answer
// kGiveUpAlreadyClaimed. Without a session it answers as a failed lock does, so callers need no
// separate case.
int ClaimGiveUp(double order, int32_t trade, ldb_gvup_info* record) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return LDB_LOCKFAIL;
    const int claimed = gApp.m_pDB->GetGiveupStruct(order, trade, 'N', record, order, trade, kGiveUpMarket);
    // Runs whatever the claim answered, so callers pass a record that starts as zeros. What is
    // handed over is the expiry, not a price.
    CUtility::ClearPriceForMarketTypeC(record->iCode, &record->lExpiryDate);
    return claimed;
}

// A claimed give-up whose answer did not go, or that the host refused, may be answered again.
void ReleaseClaim(double order, int32_t trade) {
    // Looks the record up again by its key and clears only the taken flag. A record that is
    // missing or not claimed is left alone, so this may be called for a trade that was never
    // claimed here.
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    ldb_gvup_key key{};
    key.dOrderNumber = order;
    key.lFillNumber = trade;
    key.cFlag = 'N';
    ldb_gvup_info row{};
    if (gApp.m_pDB->ReadGiveUpInfo(kGiveUpMarket, key, &row) != LDB_OK || row.cTakenFlag == 0) return;
    row.cTakenFlag = 0;
    // When the rewrite fails the give-up stays claimed and later answers to it are turned away, so
    // the trade number is logged.
    if (gApp.m_pDB->RewriteGiveUpInfoLDB(kGiveUpMarket, key, &row) != LDB_OK)
        CUtility::LogApplicationError("Give up trade " + std::to_string(trade) + ": its claim could not be released");
}

// The copy avoids a misaligned read. The code is in the machine's own byte order, unlike the
// numbers read with ReadBE16 and its kin, and the message must have at least 12 bytes.
int16_t CodeOf(const uint8_t* msg) {
    int16_t code;
    std::memcpy(&code, msg + 10, sizeof code);
    return code;
}

// A host text as plain text: what is not printable shows as a blank.
std::string PlainText(const uint8_t* text, size_t length) {
    std::string out(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), length));
    for (char& c : out)
        if (!std::isprint(static_cast<unsigned char>(c))) c = ' ';
    return out;
}

}  // namespace

CGiveUpTrdDlg::CGiveUpTrdDlg(CWidgetWnd* parent)
    : CDialog(IDD_GIVE_UP_TRADES, parent), m_pGiveUpTrd(std::make_unique<CGiveUpTrd>()) {
    // Both folders start at the same default; OnInitDialog replaces them when the registry holds a
    // stored pair.
    m_strSaveFolder = m_strSaveAllFolder = CUtility::GetPath(kGiveUpMarket, 3);
}

// Covers a dialog that goes away without OnDestroy; after an earlier leave the call does nothing.
CGiveUpTrdDlg::~CGiveUpTrdDlg() { LeaveWindowTable(); }

void CGiveUpTrdDlg::Install() {
    VEVARORADEre::SetCommandTarget(ID_GIVE_UP_TRADES, [](CWnd*, int) {
        // The dialog lives on the stack for the length of DoModal, so its model and whatever its
        // queue still holds go with it.
        CGiveUpTrdDlg dialog;
        return dialog.DoModal() != -1;
    });
}

void CGiveUpTrdDlg::LeaveWindowTable() {
    // Exit, cancel, window destruction and the destructor all come through here; the flag lets
    // only the first of them unregister.
    if (!m_bEntered) return;
    if (SessionExists()) gApp.UnregisterWindow(WT_GIVE_UP_TRADE, this);
    m_bEntered = false;
}

void CGiveUpTrdDlg::OnDestroy() {
    LeaveWindowTable();
    CDialog::OnDestroy();
}

BOOL CGiveUpTrdDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The host's answers and the credit grants find the dialog through the table.
    if (!m_bEntered && SessionExists()) m_bEntered = gApp.RegisterWindow(WT_GIVE_UP_TRADE, this) >= 0;
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST))) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
        int column = 0;
        for (const auto& c : kColumns) list->InsertColumn(column++, c.heading, LVCFMT_LEFT, c.width);
    }
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_GVU_PARTICIPANT))) edit->LimitText(12);
    std::string folders;
    CAppRegistry registry;
    registry.ReadUserValue("GvUpUploadPath", m_strUploadFolder, kGiveUpMarket);
    // One value holds both folders as "save|save all". A value without the bar is taken as the
    // save-all folder, and the save folder becomes empty.
    if (registry.ReadUserValue("GvUpPath", folders, kGiveUpMarket) != 0 && !folders.empty()) {
        const size_t bar = folders.find('|');
        m_strSaveFolder = bar == std::string::npos ? std::string() : folders.substr(0, bar);
        m_strSaveAllFolder = bar == std::string::npos ? folders : folders.substr(bar + 1);
    }
    CheckRadioButton(IDC_GVU_PENDING, IDC_GVU_APPROVED, IDC_GVU_PENDING);
    m_bRejectedView = m_bApprovedView = false;
    m_nRejectClicks = m_nApproveClicks = 0;
    // A new market session has no approve-all under way.
    if (SessionExists() && gApp.m_MarketSession[kGiveUpMarket].NormalMarketStatus() != 2) s_bApproveAllPending = false;
    // Approve and Reject stay off until a row is selected; OnSelectionChanged turns them on.
    EnableAnswers(false);
    if (auto* sides = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GVU_BUY_SELL))) {
        sides->ResetContent();
        for (const char* side : {"ALL", "BUY", "SELL"}) sides->AddString(side);
        sides->SelectString(-1, "ALL");
    }
    m_arrRows.clear();
    // The first fill bypasses the filter boxes; later reloads go through List, which reads them.
    m_pGiveUpTrd->LoadPending(m_arrRows);
    FillList();
    if (CWidgetWnd* list = GetDlgItem(IDC_GVU_LIST)) GotoDlgCtrl(list);
    // FALSE tells the dialog manager that the focus has been set here, so it does not move it to
    // the first control.
    return FALSE;
}

BOOL CGiveUpTrdDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The side box and the participant field are dealt with first because their codes are not
    // button clicks, which is all that the switch below accepts. A new side reloads the list at
    // once, while typing a participant only filters the characters until the next reload.
    if (id == IDC_GVU_BUY_SELL) {
        if (code == CBN_SELCHANGE) OnRefresh();
        return TRUE;
    }
    if (id == IDC_GVU_PARTICIPANT) {
        if (code == EN_UPDATE) OnParticipantUpdate();
        return TRUE;
    }
    if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_GVU_REFRESH: OnRefresh(); return TRUE;
    case IDC_GVU_PENDING:
    case IDC_GVU_APPROVED:
    case IDC_GVU_REJECTED: OnStatusView(id); return TRUE;
    case IDC_GVU_APPROVE:
    case IDC_GVU_REJECT: OnAnswer(id); return TRUE;
    case IDC_GVU_APPROVE_ALL: OnApproveAll(); return TRUE;
    case IDC_GVU_EXIT: OnExit(); return TRUE;
    case IDC_GVU_SAVE: OnSave(false); return TRUE;
    case IDC_GVU_SAVE_ALL: OnSave(true); return TRUE;
    case IDC_GVU_BROWSE: OnBrowse(); return TRUE;
    case IDC_GVU_PRINT: OnPrint(); return TRUE;
    case IDC_GVU_UPLOAD:
        // Cleared before the upload starts, so a text from an earlier action is not taken for its
        // result.
        ShowStatus("");
        OnUpload();
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CGiveUpTrdDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || static_cast<int>(header->idFrom) != IDC_GVU_LIST) return CDialog::OnNotify(wParam, lParam, result);
    if (header->code == LVN_COLUMNCLICK) {
        OnSort(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    } else if (header->code == NM_CLICK) {
        OnSelectionChanged();
    } else if (header->code == LVN_KEYDOWN) {
        const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
        // The arrow keys move the selection without a click, so they need the same handling as
        // NM_CLICK.
        if (key->wVKey == VK_UP || key->wVKey == VK_DOWN) OnSelectionChanged();
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

LRESULT CGiveUpTrdDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    if (msg == WM_SEND_CREDIT) {
        // A credit grant is the moment when answers held back in the queue can go out.
        if (SessionExists()) gApp.m_Utility.SendPendingRequests(&m_pGiveUpTrd->Queue(), kGiveUpMarket);
        return 1;
    }
    if (msg == WM_PENDING_QUEUE_EMPTY) {
        // The session ended: what waits was meant for it and must not go with the next one.
        const int dropped = m_pGiveUpTrd->Queue().GetCount();
        if (wParam == 1 && dropped > 0) {
            m_pGiveUpTrd->Queue().DeleteList();
            ShowStatus(std::to_string(dropped) + " give up answers were not sent to host: the session with the host ended");
        }
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CGiveUpTrdDlg::ShowStatus(const std::string& text) { SetDlgItemText(IDC_GVU_STATUS, text); }

void CGiveUpTrdDlg::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CGiveUpTrdDlg::EnableAnswers(bool on) {
    Enable(IDC_GVU_APPROVE, on);
    Enable(IDC_GVU_REJECT, on);
}

void CGiveUpTrdDlg::EnableUpload(bool on) {
    // The name is cleared whether the controls go on or off, so a file chosen before a change of
    // view has to be chosen again.
    SetDlgItemText(IDC_GVU_FILE_NAME, "");
    for (int id : {IDC_GVU_FILE_NAME, IDC_GVU_BROWSE, IDC_GVU_UPLOAD}) Enable(id, on);
}

char CGiveUpTrdDlg::CheckedStatus() const {
    if (IsDlgButtonChecked(IDC_GVU_REJECTED)) return 'R';
    if (IsDlgButtonChecked(IDC_GVU_APPROVED)) return 'A';
    if (IsDlgButtonChecked(IDC_GVU_PENDING)) return 'P';
    // With no button checked the filter asks for every status.
    return ' ';
}

void CGiveUpTrdDlg::FillList() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST));
    if (list == nullptr) return;
    list->DeleteAllItems();
    for (size_t i = 0; i < m_arrRows.size(); ++i) {
        const int at = list->InsertItem(static_cast<int>(i), m_arrRows[i].texts[0]);
        for (int c = 1; c < DISPLAY_GVUP_INFO::kColumns; ++c)
            list->SetItemText(at, c, m_arrRows[i].texts[static_cast<size_t>(c)]);
        // The index leads back from a list item to its row in m_arrRows, and OnAnswer depends on
        // it.
        list->SetItemData(at, static_cast<DWORD_PTR>(i));
    }
    // The first row gets the focus but is not selected, so the keyboard has a starting point and
    // no trade is picked by itself.
    if (!m_arrRows.empty()) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CGiveUpTrdDlg::List(char status) {
    m_filter.cStatus = status;
    // Emptied first, so a box without a selection does not leave the side of the previous reload
    // in the filter.
    m_filter.strSide.clear();
    if (auto* sides = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GVU_BUY_SELL)); sides != nullptr && sides->GetCurSel() >= 0)
        sides->GetLBText(sides->GetCurSel(), m_filter.strSide);
    GetDlgItemText(IDC_GVU_PARTICIPANT, m_filter.strParticipant);
    m_arrRows.clear();
    const int listed = m_pGiveUpTrd->LoadFiltered(m_arrRows, m_filter);
    FillList();
    // Shown after the fill: an unknown participant gives an empty list with this text as the
    // reason.
    if (listed == 0) ShowStatus(" Participant is Invalid.");
}

void CGiveUpTrdDlg::OnRefresh() {
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST))) list->DeleteAllItems();
    // Cleared before List, which may put its own message there.
    ShowStatus("");
    List(CheckedStatus());
}

// Switches the view: the upload controls follow the status, and the answer buttons go off because
// the old selection is gone. The two view flags set here are what OnSelectionChanged uses to keep
// the buttons off for rejected and approved rows.
void CGiveUpTrdDlg::OnStatusView(int radio) {
    const char status = radio == IDC_GVU_REJECTED ? 'R' : radio == IDC_GVU_APPROVED ? 'A' : 'P';
    // Only pending give-ups can be uploaded.
    EnableUpload(status == 'P');
    m_bRejectedView = status == 'R';
    if (status == 'A') m_bApprovedView = true;
    CheckRadioButton(IDC_GVU_PENDING, IDC_GVU_APPROVED, radio);
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST))) list->DeleteAllItems();
    ShowStatus("");
    EnableAnswers(false);
    List(status);
    if (status != 'A' && !m_arrRows.empty()) m_bApprovedView = false;
}

void CGiveUpTrdDlg::OnSelectionChanged() {
    ShowStatus("");
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST));
    if (list != nullptr && list->GetSelectedCount() > 0) {
        EnableAnswers(true);
        // Rejected rows can be selected but not answered. In the other views a new selection
        // starts the click counts again, so the warning about a running approve-all comes once per
        // selection.
        if (m_bRejectedView) EnableAnswers(false);
        else m_nRejectClicks = m_nApproveClicks = 0;
    }
    if (m_bApprovedView) EnableAnswers(false);
}

void CGiveUpTrdDlg::OnParticipantUpdate() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_GVU_PARTICIPANT));
    if (edit == nullptr || m_bParticipantBusy) return;
    std::string text;
    GetDlgItemText(IDC_GVU_PARTICIPANT, text);
    int start = 0, caret = 0;
    edit->GetSel(start, caret);
    // Only the character just before the caret is looked at, being the one last typed. A caret at
    // the start or past the text leaves everything as it is.
    if (caret <= 0 || caret > static_cast<int>(text.size()) ||
        std::isalnum(static_cast<unsigned char>(text[static_cast<size_t>(caret - 1)])))
        return;
    // Setting the text raises EN_UPDATE again; the flag makes that nested call return at once.
    m_bParticipantBusy = true;
    // With "AB-C" and the caret at 3, index 2 is erased; "ABC" remains and the caret goes to 2.
    text.erase(static_cast<size_t>(caret - 1), 1);
    SetDlgItemText(IDC_GVU_PARTICIPANT, text);
    edit->SetSel(caret - 1, caret - 1);
    MessageBeep(MB_OK);
    m_bParticipantBusy = false;
}

// Sends one answer per selected row, claiming each record before its send. A single answer also
// ends the wait of an earlier upload, so later confirmations are no longer written to its result
// file.
void CGiveUpTrdDlg::OnAnswer(int command) {
    const bool approve = command == IDC_GVU_APPROVE;
    m_bApproveAllClicked = false;
    m_bUploadPending = false;
    if (s_bApproveAllPending) {
        // An approve-all is under way: each answer needs a second click.
        int& clicks = approve ? m_nApproveClicks : m_nRejectClicks;
        // The first click makes the count 1 and only warns. The second makes it 2, sets both
        // counts back to 0 and goes on to send.
        if (++clicks == 1) {
            ShowStatus(approve ? "You have already clicked on 'Approve all'.Please click 'Approve' again"
                               : "You have already clicked on 'Approve all'.Please click 'Reject' again");
            return;
        }
        m_nApproveClicks = m_nRejectClicks = 0;
    }
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST));
    const int code = approve ? kGiveUpApproveCode : kGiveUpRejectCode;
    double order = 0;
    int32_t trade = 0;
    ldb_gvup_info record{};
    bool read = false;
    if (list == nullptr || list->GetSelectedCount() == 0) {
        if (CWidgetWnd* sides = GetDlgItem(IDC_GVU_BUY_SELL)) GotoDlgCtrl(sides);
    } else {
        int handled = 0;
        for (int item = list->GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list->GetNextItem(item, LVNI_SELECTED)) {
            // Waits 2 ms before every second row: with five rows selected, before the second and
            // the fourth.
            if (++handled % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const size_t at = static_cast<size_t>(list->GetItemData(item));
            // An index beyond the rows is skipped, not used.
            if (at >= m_arrRows.size()) continue;
            // The record is found by the numbers shown in the row, so those two texts must stay
            // plain numbers.
            order = std::strtod(m_arrRows[at].texts[DISPLAY_GVUP_INFO::kOrderNumber].c_str(), nullptr);
            trade = static_cast<int32_t>(std::strtol(m_arrRows[at].texts[DISPLAY_GVUP_INFO::kTradeNumber].c_str(), nullptr, 10));
            const int claimed = ClaimGiveUp(order, trade, &record);
            if (claimed == LDB_LOCKFAIL || claimed == LDB_STOREFAIL) {
                // Nothing was read: nothing can be checked or sent.
                ShowStatus("Give up trades could not be read now: nothing was sent for this trade");
                break;
            }
            // A cancelled trade, like a failed read, ends the whole selection; a trade already
            // claimed or already answered is only skipped, and the next row is tried.
            if (claimed == 1) {
                ShowStatus("Trade already cancelled");
                break;
            }
            if (claimed == kGiveUpAlreadyClaimed) {
                // Its answer went once already and waits for the host: it never goes twice.
                ShowStatus("Request already sent to host for this trade");
                continue;
            }
            read = true;
            if (record.cState != 'P') {
                ShowStatus("Record(s) already approved/rejected.Refresh for new status");
                continue;
            }
            // Waiting in the queue counts as sent, so the claim stays. Only an answer that could
            // not be posted gives it back, and the rows after it are not tried.
            if (m_pGiveUpTrd->SendGiveUpAction(record, static_cast<int16_t>(code)) == 0) {
                ReleaseClaim(order, trade);
                break;
            }
            ShowStatus("Sending Message To Host - Please wait.");
        }
    }
    // Whatever stopped the selection, the buttons wait for a new one.
    m_nLastTradeNo = trade;
    // These are the numbers of the last row looked at, sent or not, and both are 0 when nothing
    // was selected. OnHostData compares replies with them.
    m_dLastOrderNo = order;
    // Kept from before when no record was read, because the record then holds no side to take.
    if (read) m_nLastSide = record.iBuySell;
    EnableAnswers(false);
}

void CGiveUpTrdDlg::OnApproveAll() {
    // The flag is static, so it outlasts this dialog: in a dialog opened later single answers
    // still need the second click until the flag is cleared. m_bApproveAllClicked belongs to this
    // dialog and tells OnHostData whether a refusal may concern its own request.
    s_bApproveAllPending = true;
    m_bApproveAllClicked = true;
    m_bUploadPending = false;
    if (m_pGiveUpTrd->SendApproveAll() == 1) ShowStatus("Your request for Giveup Approve All has been accepted");
}

// Takes a reply under a lock, acts on its code and gives it back. The cases leave with break, not
// return, so that the release at the end is reached.
LRESULT CGiveUpTrdDlg::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (lParam == 0 || !SessionExists() || !gApp.m_Utility.LockMessage(lParam, &data, kLockMessage) || data == nullptr) {
        // The message is released even when the lock failed or gave no data; only a zero lParam
        // has nothing to release.
        if (lParam != 0 && SessionExists()) gApp.m_Utility.ReleaseMessage(lParam, kLockMessage);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    const size_t length = HIWORD(wParam);
    // Anything shorter than 12 bytes cannot hold the code and is treated as code 0, which matches
    // no case.
    const int16_t code = length >= 12 ? CodeOf(msg) : 0;
    switch (code) {
    // These three codes end a running approve-all, and single answers go back to one click.
    case 6511:
    case 6522:
    case 6531: s_bApproveAllPending = false; break;
    case 4502:
    case 4505:
        // A confirmation shorter than its layout says nothing that can be read.
        if (length < kGiveUpActionLength) break;
        ShowStatus("");
        // Goes into the approval file only while an upload waits; the confirmation of a single
        // answer just clears the status text.
        if (m_bUploadPending) m_pGiveUpTrd->WriteResultLine(CGiveUpTrd::FormatApprovalLine(msg), kGiveUpConfirmed);
        // Trade number and side together tell whether this is the upload's last line, whose reply
        // ends the wait.
        if (static_cast<int32_t>(ReadBE32(msg + 50)) == m_nLastTradeNo &&
            static_cast<int16_t>(ReadBE16(msg + 96)) == m_nLastSide)
            m_bUploadPending = false;
        break;
    case 4511:
    case 4512: {
        if (length < kGiveUpErrorTextAt) break;
        // The text's length as sent, kept within its field and within what arrived.
        const int said = static_cast<int16_t>(ReadBE16(msg + 48));
        const size_t room = length - kGiveUpErrorTextAt;
        // A stated length of 300 in a message of 200 bytes is first cut to 240 and then to the 150
        // bytes that follow the text's start. A negative length becomes 0.
        const size_t n = std::min<size_t>(static_cast<size_t>(std::clamp(said, 0, kGiveUpErrorTextMax)), room);
        ShowStatus(PlainText(msg + kGiveUpErrorTextAt, n));
        if (m_bApproveAllClicked) s_bApproveAllPending = false;
        // A refusal carries both numbers as 64-bit integers, while a confirmation has the order
        // number as a double. The order is converted here because the claim's key and
        // m_dLastOrderNo are doubles.
        const auto trade = static_cast<int64_t>(ReadBE64(msg + 14));
        const auto order = static_cast<double>(static_cast<int64_t>(ReadBE64(msg + 30)));
        // A refused give-up is still open, so its claim is lifted and the member can answer it
        // again.
        ReleaseClaim(order, static_cast<int32_t>(trade));
        if (m_bUploadPending) {
            // The refused line goes to the error file, the upload's last one too.
            std::string refused;
            // The lines sent are parsed again and compared as numbers, so padding makes no
            // difference. The line goes to the file just as it stood in the upload, with the code
            // behind it.
            for (const std::string& line : m_lstUploaded) {
                GVUP_UPLOAD_LINE f;
                CGiveUpTrd::ParseUploadLine(line, f);
                if (std::strtoll(f.strTradeNumber.c_str(), nullptr, 10) == trade &&
                    std::strtod(f.strOrderNumber.c_str(), nullptr) == order)
                    refused = line;
            }
            m_pGiveUpTrd->WriteResultLine(refused, kGiveUpRefusedByHost);
        }
        if (trade == m_nLastTradeNo && order == m_dLastOrderNo) m_bUploadPending = false;
        break;
    }
    default: break;
    }
    if (CWidgetWnd* sides = GetDlgItem(IDC_GVU_BUY_SELL)) GotoDlgCtrl(sides);
    // As long as the last line's reply is outstanding, this text replaces what the cases above
    // showed. The last reply has cleared the flag by now, so its own text stays.
    if (m_bUploadPending)
        ShowStatus(m_pGiveUpTrd->m_nApprovedLines > 0
                       ? "Records are uploaded and saved in a file Giveup_Approve.txt at ZortCOData-KWL\\CO folder"
                       : "Please Check the Giveup_Error.txt in ZortCOData-KWL\\CO folder for errors.");
    gApp.m_Utility.ReleaseMessage(lParam, kLockMessage);
    return 0;
}

// Only answers still in the queue are asked about; those already posted cannot be called back. An
// empty queue needs no question.
bool CGiveUpTrdDlg::MayDiscardQueue() {
    if (m_pGiveUpTrd->Queue().GetCount() == 0) return true;
    return AfxMessageBox("There are some give up trades still to be sent to the host.\nDo you still wish to abort the "
                         "operation?",
                         MB_YESNO) == IDYES;
}

void CGiveUpTrdDlg::OnExit() {
    if (!MayDiscardQueue()) return;
    // The folders are stored only when the user leaves by this button; OnCancel does not keep
    // them.
    CAppRegistry registry;
    registry.WriteUserValue("GvUpPath", (m_strSaveFolder + "|" + m_strSaveAllFolder).c_str(), kGiveUpMarket);
    registry.WriteUserValue("GvUpUploadPath", m_strUploadFolder.c_str(), kGiveUpMarket);
    // The queue is emptied and the table left before the dialog ends, so a late credit grant finds
    // neither an answer to send nor this window.
    m_pGiveUpTrd->Queue().DeleteList();
    LeaveWindowTable();
    EndDialog(IDOK);
}

void CGiveUpTrdDlg::OnCancel() {
    if (!MayDiscardQueue()) return;
    m_pGiveUpTrd->Queue().DeleteList();
    LeaveWindowTable();
    CDialog::OnCancel();
}

// ---- files ----

namespace {

constexpr const char* kGiveUpFileFilter = "Text Files(*.TXT)|*.txt|Word Files(*.DOC)|*.doc|All files(*.*)|*.*|";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    // Accepts both kinds of slash: "C:\T\a.txt" gives "C:\T", and a bare file name gives an empty
    // text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
    // With an error code the test answers false for an unreadable path where the other overload
    // would throw.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Reads the records afresh instead of writing the rows on screen, so the file has the current
// state in the database's order, whatever sort the list shows. With all set, status, side and
// participant play no part.
int CGiveUpTrdDlg::SaveToFile(const std::string& path, bool all) {
    GVUP_FILTER filter;
    filter.cStatus = CheckedStatus();
    if (auto* sides = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GVU_BUY_SELL)); sides != nullptr && sides->GetCurSel() >= 0)
        sides->GetLBText(sides->GetCurSel(), filter.strSide);
    GetDlgItemText(IDC_GVU_PARTICIPANT, filter.strParticipant);
    std::vector<DISPLAY_GVUP_INFO> rows;
    if (all) m_pGiveUpTrd->LoadAll(rows);
    else m_pGiveUpTrd->LoadFiltered(rows, filter);
    // Nothing to write leaves a file of that name as it was.
    if (rows.empty()) {
        ShowStatus("No Data Avilable for Saving.....");
        return 0;
    }
    // Binary mode keeps each "\r\n" as written. The open also empties an existing file, so it must
    // come after the check for rows.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        ShowStatus("Error in opening file");
        return 0;
    }
    bool written = true;
    for (const DISPLAY_GVUP_INFO& row : rows) {
        const std::string line = CGiveUpTrd::ListFileLine(row) + "\r\n";
        // The write stands before "&& written", so later rows are still tried after a failure, and
        // one failure is enough to make the result false.
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size() && written;
    }
    // The close writes out what is still buffered, so its result counts as well.
    written = std::fclose(file) == 0 && written;
    if (!written) ShowStatus("Error in opening file");
    return written ? 1 : 0;
}

void CGiveUpTrdDlg::OnSave(bool all) {
    ShowStatus("");
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_GVU_LIST));
    // A plain save needs rows on screen. Save all skips this test because the list may be empty
    // only through its filter.
    if (!all && (list == nullptr || list->GetItemCount() == 0)) {
        ShowStatus("No Data Avilable for Saving.....");
        return;
    }
    // A reference, so that a successful save updates the folder belonging to the button used.
    std::string& folder = all ? m_strSaveAllFolder : m_strSaveFolder;
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       kGiveUpFileFilter, this);
    const std::string initial = folder + "\\";
    dialog.m_ofn.lpstrInitialDir = initial;
    if (dialog.DoModal() == IDOK) {
        const std::string path = CUtility::UserFilePath(dialog.GetPathName());
        if (!path.empty() && SaveToFile(path, all) == 1) {
            // Taken from the name as picked, not from the converted path, because the next dialog
            // starts from it.
            folder = FolderOf(dialog.GetPathName());
            ShowStatus(all ? " All GvUp Trd details saved in file successfully " : " GvUp Trd details saved in file successfully ");
            return;
        }
    }
    ShowStatus("File not saved ");
    if (CWidgetWnd* button = GetDlgItem(all ? IDC_GVU_SAVE_ALL : IDC_GVU_SAVE)) GotoDlgCtrl(button);
}

void CGiveUpTrdDlg::OnBrowse() {
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, kGiveUpFileFilter, this);
    const std::string initial = m_strUploadFolder + "\\";
    dialog.m_ofn.lpstrInitialDir = initial;
    if (dialog.DoModal() != IDOK) return;
    const std::string path = dialog.GetPathName();
    // The converted path is tested but the picked name is shown; OnUpload converts that name again
    // itself.
    if (!IsFile(CUtility::UserFilePath(path))) {
        ShowStatus("File does not exists ");
        return;
    }
    m_strUploadFolder = FolderOf(path);
    SetDlgItemText(IDC_GVU_FILE_NAME, path);
}

// Approves every line of the file that passes the checks; a file cannot reject. The counts and the
// list of sent lines start afresh, since OnHostData uses them to sort the replies of this upload.
void CGiveUpTrdDlg::OnUpload() {
    CGiveUpTrd& model = *m_pGiveUpTrd;
    model.m_nApprovedLines = model.m_nLinesRead = 0;
    m_lstUploaded.clear();
    m_bUploadPending = false;
    std::string name;
    GetDlgItemText(IDC_GVU_FILE_NAME, name);
    const std::string path = CUtility::UserFilePath(name);
    const auto refuse = [&](const char* text) {
        ShowStatus(text);
        if (CWidgetWnd* box = GetDlgItem(IDC_GVU_FILE_NAME)) GotoDlgCtrl(box);
    };
    if (name.empty()) return refuse(" Enter the file name.");
    if (!IsFile(path)) return refuse(" Could not open the given file name.");
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowStatus("Uploading Client Info ....");
    // Must be open before the first line is checked, because ValidateUploadLine writes its errors
    // there. From here on each way out closes it and puts the cursor back.
    if (!model.OpenErrorFile()) {
        SetCursor(before);
        AfxMessageBox("Can not open error file " + CGiveUpTrd::ErrorFilePath(), MB_OK);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowStatus("File " + name + " can not open");
        model.CloseErrorFile();
        SetCursor(before);
        return;
    }
    int last = 0;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so the carriage return of a "\r\n" line end is still
        // there and is taken off by hand.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first empty line ends the upload, even when more lines follow.
        if (line.empty()) break;
        ++model.m_nLinesRead;
        GVUP_UPLOAD_LINE fields;
        // A line with too few fields is not turned away for that alone; its missing fields are
        // empty and go through the checks.
        CGiveUpTrd::ParseUploadLine(line, fields);
        last = model.ValidateUploadLine(line, fields);
        if (last != 1) {
            ShowStatus("Please Check the Giveup_Error.txt in ZortCOData-KWL\\CO folder for errors.");
            continue;
        }
        const double order = std::strtod(fields.strOrderNumber.c_str(), nullptr);
        // Converted exactly as in ValidateUploadLine, so the give-up claimed is the one that was
        // checked.
        const int32_t trade = CUtility::IntegerPartOf(std::strtod(fields.strTradeNumber.c_str(), nullptr));
        ldb_gvup_info record{};
        const int claimed = ClaimGiveUp(order, trade, &record);
        if (claimed == LDB_LOCKFAIL || claimed == LDB_STOREFAIL) {
            // Nothing was read: the rest of the file waits for another upload.
            ShowStatus("Give up trades could not be read now: the upload stopped before this line");
            break;
        }
        if (claimed == 1) {
            ShowStatus("Trade already cancelled");
            continue;
        }
        // This also catches a trade listed twice in one file: the first line claims it, and the
        // second is skipped while that claim stands.
        if (claimed == kGiveUpAlreadyClaimed) {
            ShowStatus("Request already sent to host for this trade");
            continue;
        }
        // Unlike the button's answers, a failed send does not stop the run: the claim is released
        // and the next line is tried.
        if (model.SendGiveUpAction(record, kGiveUpApproveCode) == 0) {
            ReleaseClaim(order, trade);
            continue;
        }
        ShowStatus("Sending Message To Host - Please wait.");
        // Overwritten by each line sent, so after the loop these fields name the last one, whose
        // reply ends the wait.
        m_nLastTradeNo = trade;
        m_dLastOrderNo = order;
        m_nLastSide = record.iBuySell;
        m_bUploadPending = true;
        m_lstUploaded.push_back(line);
    }
    in.close();
    model.CloseErrorFile();
    // Depends on the last line checked alone; an approved line earlier in the file does not bring
    // up this text.
    if (last == kGiveUpLineAlreadyApproved) ShowStatus("Your request is old....Records are already approved/rejected.");
    // No line was counted: the file is empty or begins with an empty line.
    if (model.m_nLinesRead == 0) ShowStatus("File is not in Give Up Trd Upload Format");
    SetCursor(before);
}

void CGiveUpTrdDlg::OnPrint() {
    CPrintView& view = CPrintView::Get();
    if (view.IsPrinting()) return;
    if (m_arrRows.empty()) {
        ShowStatus("No Data avilable for Printing");
        return;
    }
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::vector<std::string> lines;
    // Prints the rows as they are on screen, in the sorted order and with the filter of the last
    // load.
    for (const DISPLAY_GVUP_INFO& row : m_arrRows) lines.push_back(CGiveUpTrd::ReportLine(row));
    // The column heading heads every page.
    report::Print(this, "GIVEUP TRADES", "End of Report", lines, 0);
    view.m_Lines[2] = CGiveUpTrd::ReportHeading();
    // The landscape setting is for this report alone; portrait is put back right after the print
    // command.
    VEVARORADEre::SetPrinterLandscape();
    view.OnCommand(ID_FILE_PRINT, this);
    VEVARORADEre::SetPrinterPortrait();
    SetCursor(before);
}

void CGiveUpTrdDlg::OnSort(int column) {
    if (column < 0 || column >= DISPLAY_GVUP_INFO::kColumns) return;
    if (column == m_nSortColumn) {
        // A second click on the same column turns the direction round, and another column starts
        // ascending. The direction is static and shared, while the column belongs to this dialog.
        s_bSortAscending = !s_bSortAscending;
    } else {
        m_nSortColumn = column;
        s_bSortAscending = true;
    }
    // The rows' own texts, in a strict order; rows that compare equal keep their order.
    std::stable_sort(m_arrRows.begin(), m_arrRows.end(), [&](const DISPLAY_GVUP_INFO& a, const DISPLAY_GVUP_INFO& b) {
        // Descending swaps the two rows instead of negating the result. A negated comparison would
        // answer true for equal rows, which std::stable_sort does not allow.
        return s_bSortAscending ? CGiveUpTrd::SortsBefore(a, b, column) : CGiveUpTrd::SortsBefore(b, a, column);
    });
    // The rows have moved, so the list is built anew to make each item's index point to its own
    // row again.
    FillList();
}
