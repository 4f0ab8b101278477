/*
 * Runs the close-out order dialog as a small state machine: entry, confirming, sending, complete.
 * Enter builds a record from the controls and has the order model check it; a valid one moves the
 * dialog to confirming, and the Control key then sends what the model holds. An edit or new
 * selection made while confirming drops back to entry, so the order must be validated again. A
 * contract can also arrive from another window through WM_OPEN_WINDOW, which refills the fields.
 * The dialog sits in a session slot and in the window table, and gives both back when its window
 * is destroyed.
 */
#include "offline/closeout.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "controls/contractfields.h"
#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "marketwatch/marketwatch.h"
#include "net/netmessages.h"
#include "offline/offlnedit.h"
#include "orderentry/otinitiator.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;
using namespace offlnedit;

namespace {

// Open stores the dialog under this index and Kept looks it up there, so both must use the same
// one.
constexpr int kCloseoutOrderSlot = 30;
// Index of the market session that supplies the user's rights and the member's own id.
constexpr int kCloseoutOrderMarket = 1;
constexpr size_t kMemberLimit = 5;
// Longer than kMemberLimit: the text limit holds for typing, not for text the program sets.
// OnValidate compares it with exact case.
constexpr const char* kMemberPlaceholder = "BROKER ID";
constexpr UINT kKeypadDivide = 111;
constexpr const char* kTextMemberRequired = "A Trading Member ID is required.";
constexpr const char* kTextOwnMember = "A Trading Member ID cannot be its own Member ID.";
constexpr const char* kTextNotSent = "Order could not be sent to host.";
// OnInitDialog places the window at 4, 318 and resizes it with these: the width shrinks by 4 and
// the height grows by 323 - 318 = 5, so a 600 by 100 window becomes 596 by 105.
constexpr int kScreenLeft = 4, kScreenTop = 318, kBottomAdded = 323;

const CMarketSession& Co() { return gApp.m_MarketSession[kCloseoutOrderMarket]; }

// Who may place close-out orders: a corporate manager of a member of category 3 or 4.
bool CloseoutRights() {
    return Co().m_bActive.Load() == 1 && (Co().m_nUserCategory == 3 || Co().m_nUserCategory == 4) &&
           Co().m_nUserType == 4;
}

}  // namespace

CCloseOut::CCloseOut()
    : m_Member(GEM_ALNUM), m_Symbol(GEM_FREE, 1), m_Account(GEM_ALNUM), m_Expiry(GEM_DATE),
      m_Price(GEM_CHECKED_NUMBER), m_pOrder(std::make_unique<COrderFO>()), m_Strike(GEM_CHECKED_NUMBER) {}

CCloseOut::~CCloseOut() = default;

void CCloseOut::Install() {
    VEVARORADEre::SetCommandTarget(ID_CLOSEOUT_ORDER, [](CWnd*, int) { return Open(); });
}

// Null without a session, and also when the slot is empty or holds another kind of dialog, because
// the cast then fails. Open takes null as the sign to make a new one.
CCloseOut* CCloseOut::Kept() {
    return SessionExists() ? dynamic_cast<CCloseOut*>(gApp.GetDialog(kCloseoutOrderSlot)) : nullptr;
}

bool CCloseOut::Open() {
    if (!SessionExists()) return false;
    CCloseOut* dialog = Kept();
    if (dialog == nullptr) {
        // The unique_ptr owns the dialog until its window exists, so a failed Create frees it and
        // leaves no slot pointing at it.
        auto made = std::make_unique<CCloseOut>();
        if (!made->Create(IDD_CLOSEOUT_ORDER, nullptr)) return false;
        dialog = made.release();  // deletes itself after its window goes
        gApp.SetDialog(kCloseoutOrderSlot, dialog, dialog);
        const int slot = gApp.RegisterWindow(WT_CLOSEOUT_ORDER, dialog);
        // A negative slot means the window table gave no place; the dialog is still shown and
        // stays reachable through its kept slot.
        if (slot >= 0) gApp.SetWindowFree(WT_CLOSEOUT_ORDER, slot, FALSE);
    }
    dialog->ShowWindow(SW_SHOWNORMAL);
    dialog->BringWindowToTop();
    return true;
}

void CCloseOut::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CO_MEMBER, m_Member);
    DDX_Control(dx, IDC_CO_SYMBOL, m_Symbol);
    DDX_Control(dx, IDC_CO_ACCOUNT, m_Account);
    DDX_Control(dx, IDC_CO_EXPIRY, m_Expiry);
    DDX_Control(dx, IDC_CO_PRICE, m_Price);
    DDX_Control(dx, IDC_CO_STRIKE, m_Strike);
}

std::string CCloseOut::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CCloseOut::SetStatus(const std::string& text) { SetDlgItemText(IDC_CO_STATUS, text); }

// Shows the reason and moves the focus to the field at fault, unless that field is absent or
// disabled. The state is not touched, so after a correction Enter validates again.
void CCloseOut::Refuse(const std::string& text, int focusId) {
    SetStatus(text);
    if (CWidgetWnd* c = GetDlgItem(focusId); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

BOOL CCloseOut::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT r{};
    GetWindowRect(&r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    MoveWindow(kScreenLeft, kScreenTop, width - kScreenLeft, height + kBottomAdded - kScreenTop, TRUE);

    CComboBox* instruments = Combo(*this, IDC_CO_INSTRUMENT);
    LdbInstrumentList all;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->ReadMultipleInstrument(all);
    for (const auto& i : all) {
        // Numbers up to 200 are left out, so the list offers derivatives only: 201 to 1000 are
        // treated as futures, above 1000 as options. The number travels as item data because the
        // position in the list says nothing about it.
        if (i->iInstrumentNumber <= 200) continue;
        const int at = instruments->AddString(ldbtext::Text(i->cInstrumentName));
        if (at >= 0) instruments->SetItemData(at, static_cast<DWORD_PTR>(i->iInstrumentNumber));
    }
    instruments->SetCurSel(0);
    m_Symbol.LimitText(10);
    m_Symbol.EnableAutoComplete(TRUE);
    // A combo without WS_VISIBLE that merely holds the symbols for auto-completion. The symbol
    // edit gets a plain pointer to it, so it is a member and must live as long as the edit may use
    // it.
    m_SymbolList = std::make_unique<CComboBox>();
    if (m_SymbolList->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFE)) {
        controls::FillSymbolList(*m_SymbolList, 1);
        m_Symbol.SetAutoCompleteCombo(m_SymbolList.get());
    } else {
        m_SymbolList.reset();
    }
    m_Expiry.LimitText(11);
    m_Expiry.SetNotifyAllKeys(0);
    m_Strike.LimitText(10);
    m_Strike.SetDecimalDigits(7, 2);
    m_Strike.SetNotifyAllKeys(1);
    Fill(*this, IDC_CO_OPTION_TYPE, {{"CE", 1}, {"PE", 2}});
    Combo(*this, IDC_CO_OPTION_TYPE)->SetCurSel(-1);
    dynamic_cast<CEdit*>(GetDlgItem(IDC_CO_QUANTITY))->LimitText(9);
    SetDlgItemText(IDC_CO_PRICE, ::LoadString(61651));
    m_Price.LimitText(10);
    m_Price.SetDecimalDigits(7, 2);
    m_Price.SetNotifyAllKeys(1);
    m_Member.LimitText(static_cast<int>(kMemberLimit));
    SetDlgItemText(IDC_CO_MEMBER, kMemberPlaceholder);
    Fill(*this, IDC_CO_SIDE, {{"BUY", 1}, {"SELL", 2}});
    Combo(*this, IDC_CO_SIDE)->SetCurSel(0);
    Fill(*this, IDC_CO_PRO_CLI, {{"PRO", kPro}, {"CLI", kCli}});
    Combo(*this, IDC_CO_PRO_CLI)->SetCurSel(0);
    m_Account.LimitText(10);
    dynamic_cast<CEdit*>(GetDlgItem(IDC_CO_PARTICIPANT))->LimitText(12);
    SetDlgItemText(IDC_CO_BOOK, "RL");
    SetDlgItemText(IDC_CO_OPEN_CLOSE, "O");
    SetDlgItemText(IDC_CO_COVER, "U");
    SetDlgItemText(IDC_CO_DURATION, "IOC");
    // Both calls read the current selection of their combos, so they have to come after the lists
    // are filled and selected.
    SetUpInstrument();
    SetUpProClient();
    SetStatus(::LoadString(61681));
    // Posted rather than sent, so the source handles it without holding up the rest of this
    // set-up.
    if (HWND source = ContractSource()) ::PostMessage(source, WM_ORDER_FROM_WATCH, 0, 0);
    // Set last: the texts written above may raise change notifications, and until now OnValidate
    // refuses to run and ResetConfirmation has nothing to reset.
    m_nState = kEntry;
    return TRUE;
}

// Puts the contract fields back to their prompts for the selected instrument. Strike and option
// type are open for options alone: 1001 enables them and picks the first type, while 1000 empties
// and disables them. Values for a contract must therefore be filled in after this call, not
// before.
void CCloseOut::SetUpInstrument() {
    // No selection gives a negative number, which is taken as 0 and so as no option.
    const int number = std::max(0, SelectedData(*this, IDC_CO_INSTRUMENT));
    SetDlgItemText(IDC_CO_SYMBOL, ::LoadString(61646));
    SetDlgItemText(IDC_CO_EXPIRY, ::LoadString(61647));
    SetDlgItemText(IDC_CO_QUANTITY, ::LoadString(61650));
    const bool option = number > 1000;
    SetDlgItemText(IDC_CO_STRIKE, option ? ::LoadString(61649) : std::string());
    m_Strike.EnableWindow(option ? TRUE : FALSE);
    Combo(*this, IDC_CO_OPTION_TYPE)->SetCurSel(option ? 0 : -1);
    GetDlgItem(IDC_CO_OPTION_TYPE)->EnableWindow(option ? TRUE : FALSE);
}

// A PRO order carries no client account, so the field is emptied and locked; CLI opens it with a
// prompt. With neither selected, the account and participant texts stay as they are.
void CCloseOut::SetUpProClient() {
    const int pc = SelectedData(*this, IDC_CO_PRO_CLI);
    if (pc == kPro) {
        SetDlgItemText(IDC_CO_ACCOUNT, "");
        m_Account.EnableWindow(FALSE);
        SetDlgItemText(IDC_CO_PARTICIPANT, "");
    } else if (pc == kCli) {
        SetDlgItemText(IDC_CO_ACCOUNT, ::LoadString(61659));
        m_Account.EnableWindow(TRUE);
        SetDlgItemText(IDC_CO_PARTICIPANT, "PARTID");
    }
    GetDlgItem(IDC_CO_PARTICIPANT)->EnableWindow(FALSE);
}

void CCloseOut::OnSelchangeInstrument() {
    ResetConfirmation();
    SetUpInstrument();
}

void CCloseOut::OnSelchangeProClient() {
    ResetConfirmation();
    SetUpProClient();
}

// Leaves just the confirming state. Sending and complete are not undone here, so a late change
// notification cannot make an order that was already sent ready to send again.
void CCloseOut::ResetConfirmation() {
    if (m_nState != kConfirming) return;
    m_nState = kEntry;
    SetStatus(::LoadString(61681));
}

// Reads the controls as they are now; terms the dealer cannot change (book, open, uncovered,
// validity) are set as constants and not read back from the screen. Fields not assigned stay zero
// from the initialisation.
ORDER_INFO CCloseOut::BuildOrderRecord() {
    ORDER_INFO o{};
    o.nAction = 5;
    ldbtext::SetField(o.cInstrumentName, SelectedText(*this, IDC_CO_INSTRUMENT));
    ldbtext::SetField(o.cSymbol, TrimmedText(Text(IDC_CO_SYMBOL)));
    const int number = SelectedData(*this, IDC_CO_INSTRUMENT);
    if (number > 200) {
        ldbtext::SetField(o.cSeries, "XX");
        ldbtext::SetField(o.cExpiryDate, Text(IDC_CO_EXPIRY));
        // Futures have no strike or option type and carry "-1" and "XX" instead: instrument 1000
        // gets these, 1001 gets the texts of the two controls.
        const bool futures = number <= 1000;
        ldbtext::SetField(o.cStrikePrice, futures ? std::string("-1") : Text(IDC_CO_STRIKE));
        ldbtext::SetField(o.cOptionType, futures ? std::string("XX") : SelectedText(*this, IDC_CO_OPTION_TYPE));
    }
    ldbtext::SetField(o.cQuantity, Text(IDC_CO_QUANTITY));
    const std::string price = Text(IDC_CO_PRICE);
    // The market word is matched in any case and replaced by the text the order record uses for a
    // market price; other text goes in as typed, for the model to judge.
    ldbtext::SetField(o.cPrice, strcasecmp(price.c_str(), "MKT") == 0 ? ::LoadString(61667) : price);
    ldbtext::SetField(o.cAccountNumber, Text(IDC_CO_ACCOUNT));
    o.iBuySell = static_cast<int16_t>(SelectedData(*this, IDC_CO_SIDE));
    o.iBookType = 1;
    o.cOpenClose = 'O';
    o.cCoverUncover = 'U';
    ldbtext::SetField(o.cDisclosedVol, ::LoadString(61656));
    ldbtext::SetField(o.cMinFillQty, std::string(10, ' '));
    ldbtext::SetField(o.cTriggerPrice, std::string(11, ' '));
    o.iValidity = 2;
    ldbtext::SetField(o.cOERemarks, std::string(25, ' '));
    o.iStopLossKind = -1;
    o.iTermsFlag = -1;
    o.iProClient = static_cast<int16_t>(SelectedData(*this, IDC_CO_PRO_CLI));
    // The record's participant is the other trading member from the member field, not the text of
    // the locked participant box.
    ldbtext::SetField(o.cParticipant, Text(IDC_CO_MEMBER));
    ldbtext::SetField(o.cPan, std::string(10, ' '));
    return o;
}

// Maps the field number reported by the order model to a control. A number missing from the table,
// such as 9, or a disabled control leaves the focus where it is.
void CCloseOut::FocusErrorField(int field) {
    static const std::pair<int, int> kFields[] = {{2, IDC_CO_INSTRUMENT}, {3, IDC_CO_SYMBOL},   {5, IDC_CO_EXPIRY},
                                                  {6, IDC_CO_STRIKE},     {7, IDC_CO_OPTION_TYPE}, {8, IDC_CO_QUANTITY},
                                                  {10, IDC_CO_PRICE},     {11, IDC_CO_PRO_CLI}, {12, IDC_CO_ACCOUNT}};
    for (const auto& [f, id] : kFields)
        if (f == field)
            if (CWidgetWnd* c = GetDlgItem(id); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

// Works from entry only, so a second Enter while confirming does nothing. The order model checks
// the record first, then the member id and the PAN are checked here; the first failure ends the
// run with the state unchanged.
void CCloseOut::OnValidate() {
    if (m_nState != kEntry) return;
    ORDER_INFO record = BuildOrderRecord();
    if (m_pOrder->SetAndValidateOrderRecord(record) == 0) {
        std::string text;
        int field = 0;
        m_pOrder->GetErrorText(text, &field);
        SetStatus(text);
        FocusErrorField(field);
        return;
    }
    const std::string member = Text(IDC_CO_MEMBER);
    // The prompt is tested before the length: with nine characters it would otherwise be reported
    // as an invalid id instead of a missing one.
    if (member.empty() || member == kMemberPlaceholder) return Refuse(kTextMemberRequired, IDC_CO_MEMBER);
    if (member.size() > kMemberLimit) return Refuse("Invalid Member ID.", IDC_CO_MEMBER);
    if (member == TrimmedText(Co().GetShared().strBrokerId)) return Refuse(kTextOwnMember, IDC_CO_MEMBER);
    // A PRO order uses the PAN of the session, a client order the one belonging to the account.
    // SendOrder later passes nothing but the member id, so the PAN has to reach the model here.
    if (record.iProClient == kPro) {
        const std::string pan = TrimmedText(gApp.m_strProPan);
        if (pan.empty()) return Refuse(kNoPan, IDC_CO_PRO_CLI);
        ldbtext::SetField(record.cPan, pan.substr(0, 10));
        m_pOrder->CopyPan(&record);
    } else {
        if (m_pOrder->CheckAccountPan(record) != 0) return Refuse(kNoPan, IDC_CO_ACCOUNT);
        // The record the model validated (it found the contract's token), now with the client's PAN.
        m_pOrder->SetRecordWithClientPan(m_pOrder->Record());
    }
    m_nState = kConfirming;
    SetStatus(::LoadString(m_pOrder->GetConfirmState() == 2 ? 10069 : 61680));
}

// Sends the record the model kept from OnValidate; the controls are not read again except for the
// member id. The state changes before the send, so a repeated Control key no longer finds the
// dialog confirming. Missing rights count as a failed send.
void CCloseOut::SendOrder() {
    m_nState = kSending;
    // The rights are the session's now, not those of the moment the dialog opened.
    const int sent = CloseoutRights() ? m_pOrder->SendNewOrder(Text(IDC_CO_MEMBER)) : 0;
    if (sent == 0) {
        // The dialog stays in its sending state: no key sends this order again.
        SetStatus(kTextNotSent);
        return;
    }
    m_nState = kComplete;
    SetStatus(::LoadString(61679));
    for (int id : {IDC_CO_MEMBER, IDC_CO_EXPIRY, IDC_CO_SYMBOL, IDC_CO_PRICE, IDC_CO_ACCOUNT, IDC_CO_STRIKE,
                   IDC_CO_QUANTITY, IDC_CO_SIDE, IDC_CO_INSTRUMENT, IDC_CO_OPTION_TYPE, IDC_CO_PRO_CLI})
        GetDlgItem(id)->EnableWindow(FALSE);
    // The control that had the focus may just have been disabled, so the dialog takes the focus
    // itself.
    SetFocus();
}

BOOL CCloseOut::PreTranslateMessage(MSG* msg) {
    // A negative key state means the key is down. The message still goes on to the base class
    // after the send.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_CONTROL && GetKeyState(VK_CONTROL) < 0 &&
        m_nState == kConfirming)
        SendOrder();
    // The keypad's divide toggles the market price. It is taken here, before the price edit sees
    // it: its key notification would come only after its character "/" had been typed into the
    // price, and the toggle would then find a changed text where "MKT" was.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == kKeypadDivide && msg->hwnd == m_Price.GetSafeHwnd()) {
        OnToggleMarketPrice();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Fills the form from a contract request sent by another window. Instruments below 201 are ignored
// and leave the form as it was.
void CCloseOut::OnOpenWindow(LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return;
    // Copied so that the shared message can be released at once; the returns further down then
    // need no release of their own.
    ORDER_ACTION_REQUEST r = *static_cast<const ORDER_ACTION_REQUEST*>(data);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    const std::string instrument = ldbtext::Text(r.cInstrument);
    const int number = CUtility::GetInstrumentNumber(instrument.c_str());
    if (number < 201) return;
    SelectData(*this, IDC_CO_INSTRUMENT, number);
    // Selecting by code raises no selection notification, so the two steps of
    // OnSelchangeInstrument are done by hand. They come before the texts below because
    // SetUpInstrument overwrites those fields with prompts.
    ResetConfirmation();
    SetUpInstrument();
    SetDlgItemText(IDC_CO_SYMBOL, ldbtext::Text(r.cSymbol));
    SetDlgItemText(IDC_CO_EXPIRY, ldbtext::Text(r.cExpiryDate));
    SetDlgItemText(IDC_CO_STRIKE, ldbtext::Text(r.cStrikePrice));
    // The database finds a contract by its complete key, so parts that do not apply need their
    // fixed marks: series "XX", and -1 for a missing expiry or a futures strike.
    ldb_contract_key key{};
    ldbtext::SetField(key.cInstrumentName, instrument);
    ldbtext::SetField(key.cSymbol, ldbtext::Text(r.cSymbol));
    ldbtext::SetField(key.cSeries, "XX");
    const std::string expiry = ldbtext::Text(r.cExpiryDate);
    if (expiry.empty()) {
        key.lExpiryDate = -1;
    } else {
        int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
        key.lExpiryDate =
            CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, expiry.c_str(), &h, &mi, &s, nullptr));
    }
    const std::string strike = ldbtext::Text(r.cStrikePrice);
    if ((strike.empty() || strike == "-1") && instrument.rfind("FUT", 0) == 0)
        key.lStrikePrice = -1;
    else
    {
        std::string digits = strike;
        CUtility::PriceTextToDigits(digits);
        key.lStrikePrice = static_cast<int32_t>(std::atol(digits.c_str()));
    }
    const std::string option = ldbtext::Text(r.cOptionType);
    ldbtext::SetField(key.cOptionType, option.empty() ? "XX" : option);
    key.iCALevel = -1;
    ldb_security_info security{};
    // A contract that is found replaces the requested quantity by one regular lot; otherwise the
    // quantity of the request is shown.
    if (gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityByContract(key, &security, 0) == 0) {
        ldbtext::SetField(r.cQuantity, std::to_string(security.lRegularLot));
    }
    SetDlgItemText(IDC_CO_QUANTITY, ldbtext::Text(r.cQuantity));
    CComboBox* options = Combo(*this, IDC_CO_OPTION_TYPE);
    // A type not in the list, such as "XX", leaves the selection that SetUpInstrument made.
    if (const int at = options->FindStringExact(-1, option); at >= 0) options->SetCurSel(at);
    if (r.nAction == 1 || r.nAction == 2) SelectData(*this, IDC_CO_SIDE, r.nAction);
}

// Switches between the market word and the price prompt. A typed price is replaced by the market
// word and does not come back on the second press.
void CCloseOut::OnToggleMarketPrice() {
    SetDlgItemText(IDC_CO_PRICE, Text(IDC_CO_PRICE) != ::LoadString(61839) ? ::LoadString(61839) : ::LoadString(61651));
}

// Run whenever the price or strike gets the focus, because the symbol, and with it the number of
// decimals, may have changed since.
void CCloseOut::SetDecimalsFromSymbol(CGEdit& edit) {
    edit.SetDecimalDigits(7, gApp.m_Utility.GetSymbolPrecision(TrimmedText(Text(IDC_CO_SYMBOL))));
}

bool CCloseOut::TypedNumber(int id) const {
    // The edit checks a number the dealer types against the symbol's decimals; the dialog's own
    // words ("STRIKE", "MKT") are no numbers, and the check would wipe them.
    CWidgetWnd* edit = GetDlgItem(id);
    // Text written by the program usually arrives while another control has the focus, which tells
    // it apart from typing.
    if (edit == nullptr || CWidgetWnd::GetFocus() != edit) return false;
    return id != IDC_CO_PRICE || Text(id) != ::LoadString(61839);
}

// The flag stops a second close that arrives while DestroyWindow is still running.
void CCloseOut::OnCloseDialog() {
    if (m_bClosing) return;
    m_bClosing = true;
    DestroyWindow();
    if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
}

void CCloseOut::OnDestroy() {
    // Whoever destroys the dialog (Esc, a sign-off, a lost link), its slots go with its window.
    if (SessionExists()) {
        gApp.ClearDialog(this);
        // The dialog does not remember its slot number, so the table is searched for it. The slots
        // are marked free before the window is unregistered.
        for (int slot = 0; slot < gApp.GetSlotCount(WT_CLOSEOUT_ORDER); ++slot)
            if (gApp.GetWindow(WT_CLOSEOUT_ORDER, slot) == this) gApp.SetWindowFree(WT_CLOSEOUT_ORDER, slot, TRUE);
        gApp.UnregisterWindow(WT_CLOSEOUT_ORDER, this);
    }
    CDialog::OnDestroy();
}

// Deletion is put off because callers such as OnCloseDialog are still running on this object when
// its window goes.
void CCloseOut::PostNcDestroy() { platform::DeleteWhenIdle(this); }

// The base handler is not called, so Enter validates and does not close the dialog.
void CCloseOut::OnOK() { OnValidate(); }

void CCloseOut::OnCancel() { OnCloseDialog(); }

BOOL CCloseOut::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_CO_INSTRUMENT: OnSelchangeInstrument(); return TRUE;
        case IDC_CO_PRO_CLI: OnSelchangeProClient(); return TRUE;
        case IDC_CO_SIDE:
        case IDC_CO_OPTION_TYPE: ResetConfirmation(); return TRUE;
        default: break;
        }
    }
    if (code == EN_UPDATE || code == EN_CHANGE) {
        switch (id) {
        case IDC_CO_PRICE: case IDC_CO_STRIKE:
            // Only a number typed by the dealer goes on to the base class for the check of its
            // decimals; the confirmation is dropped in either case.
            if (code == EN_CHANGE && TypedNumber(id)) CDialog::OnCommand(wParam, lParam);
            ResetConfirmation();
            return TRUE;
        case IDC_CO_SYMBOL: case IDC_CO_EXPIRY: case IDC_CO_QUANTITY: case IDC_CO_MEMBER: case IDC_CO_ACCOUNT:
            ResetConfirmation();
            return TRUE;
        default: break;
        }
    }
    if (code == EN_SETFOCUS) {
        if (id == IDC_CO_PRICE) SetDecimalsFromSymbol(m_Price);
        if (id == IDC_CO_STRIKE) SetDecimalsFromSymbol(m_Strike);
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CCloseOut::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled here so that closing by the frame takes the same path as Escape, with its guard and
    // the return of the focus.
    if (msg == WM_CLOSE) {
        OnCloseDialog();
        return 0;
    }
    if (msg == WM_OPEN_WINDOW) {
        OnOpenWindow(lParam);
        return 1;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}
