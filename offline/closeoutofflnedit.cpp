/*
 * Edits one close-out order of the offline order list on a property page. The sheet hands over a
 * line through SetLine: an existing order is shown in the controls, while a new line starts with
 * prompts and waits for a contract, which PrefillFromRequest fills in. Accept reads the controls
 * into a record, has a temporary order model check it, then checks the other member's id and the
 * PAN, and passes the record back to the sheet with its row number. Nothing is sent to the
 * exchange from here. The set-up order matters: the instrument decides which contract fields are
 * open, so it is selected first.
 */
#include "offline/closeoutofflnedit.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "controls/contractfields.h"
#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "marketwatch/marketwatch.h"
#include "offline/closeoutofflnord.h"
#include "offline/offlnedit.h"
#include "orderentry/otinitiator.h"
#include "platform/controls.h"
#include "platform/sound.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;
using namespace offlnedit;

namespace {

// The market this page works for: SetLine rebuilds the controls for it alone, and OnOK takes the
// member's own id from its session.
constexpr int kCloseoutPageMarket = 1;
constexpr size_t kBrokerLimit = 5;

// The cast is needed because isalnum is undefined for negative values, which a plain char can have
// for characters above 127.
bool IsAlnumChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

CCloseoutOfflnEdit::CCloseoutOfflnEdit()
    : CPropertyPage(IDD_CLOSEOUT_OFFLINE_EDIT), m_Price(GEM_CHECKED_NUMBER), m_PriceDecimals(GEM_FREE), m_Symbol(GEM_FREE, 1) {}

CCloseoutOfflnEdit::~CCloseoutOfflnEdit() = default;

void CCloseoutOfflnEdit::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_COE_PRICE, m_Price);
    DDX_Control(dx, IDC_COE_PRICE_DECIMALS, m_PriceDecimals);
    DDX_Control(dx, IDC_COE_SYMBOL, m_Symbol);
}

BOOL CCloseoutOfflnEdit::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_Price.SetNotifyAllKeys(1);
    // The price is split over two edits, so this one takes no decimals; they belong to
    // m_PriceDecimals.
    m_Price.SetDecimalDigits(7, 0);
    m_Symbol.SetNotifyAllKeys(1);
    m_Symbol.EnableAutoComplete(TRUE);
    m_SymbolList = std::make_unique<CComboBox>();
    // Made once and left empty here; EnableContractFields fills it for the instrument. If it
    // cannot be made, the pointer is cleared and the symbol field works without the list.
    if (!m_SymbolList->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFE)) m_SymbolList.reset();
    return TRUE;
}

std::string CCloseoutOfflnEdit::Text(int id) const { return ItemText(*this, id); }

void CCloseoutOfflnEdit::SetStatus(const std::string& text) { SetDlgItemText(IDC_COE_STATUS, text); }

// Returns nothing, so OnOK can refuse and leave in one statement. The focus stays put when the
// field is disabled.
void CCloseoutOfflnEdit::Refuse(const std::string& text, int focusId) {
    SetStatus(text);
    if (CWidgetWnd* c = GetDlgItem(focusId); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

// Loads a line into the page. Row -1 means a new line; other rows show the given order. The
// controls are reset first, so nothing of the line edited before shines through where ShowOrder
// leaves a field alone, as it does with a strike of "-1".
void CCloseoutOfflnEdit::SetLine(ORDER_INFO order, int row, int market) {
    m_Order = order;
    m_nRow = row;
    m_nMarket = market;
    if (market == kCloseoutPageMarket) InitControls();
    if (row != -1) {
        ShowOrder();
        m_bPendingContract = 0;
    } else {
        // Posted, so this method goes on without waiting and the pending flag below is set after
        // the request is queued.
        if (HWND source = ContractSource()) ::PostMessage(source, WM_ORDER_FROM_WATCH, 0, 0);
        // The chain answers through the initiator as well; the form waits for either.
        m_bPendingContract = gApp.IsOptionChainActive() ? 0 : 1;
    }
    SetStatus("");
}

// Brings the controls back to an empty order: lists refilled, prompts set, limit price chosen. It
// runs again for later lines, which is why the instrument list is cleared before it is filled.
void CCloseoutOfflnEdit::InitControls() {
    m_strLastAccount.clear();
    SetDlgItemText(IDC_COE_BOOK, "RL");
    CComboBox* instruments = Combo(*this, IDC_COE_INSTRUMENT);
    instruments->ResetContent();
    LdbInstrumentList all;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(all);
    for (const auto& i : all) {
        // Keeps numbers above 200, so no cash instrument is offered. The number is stored as item
        // data, since the other methods choose by it and not by list position.
        if (i->iInstrumentNumber <= 200) continue;
        const int at = instruments->AddString(ldbtext::Text(i->cInstrumentName));
        if (at >= 0) instruments->SetItemData(at, static_cast<DWORD_PTR>(i->iInstrumentNumber));
    }
    instruments->SetCurSel(0);
    SetDlgItemText(IDC_COE_SYMBOL, ::LoadString(61646));
    m_Symbol.LimitText(10);
    SetDlgItemText(IDC_COE_SERIES, "");
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_SERIES))->LimitText(2);
    SetDlgItemText(IDC_COE_EXPIRY, ::LoadString(61647));
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_EXPIRY))->LimitText(11);
    SetDlgItemText(IDC_COE_STRIKE, "");
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_STRIKE))->LimitText(10);
    Fill(*this, IDC_COE_OPTION_TYPE, {{"ALL", 0}, {"CA", 1}, {"CE", 2}, {"PA", 3}, {"PE", 4}});
    Combo(*this, IDC_COE_OPTION_TYPE)->SetCurSel(-1);
    Fill(*this, IDC_COE_SIDE, {{"BUY", 1}, {"SELL", 2}});
    Combo(*this, IDC_COE_SIDE)->SetCurSel(0);
    SetDlgItemText(IDC_COE_OPEN_CLOSE, "O");
    SetDlgItemText(IDC_COE_COVER, "U");
    Fill(*this, IDC_COE_PRO_CLI, {{"PRO", kPro}, {"CLI", kCli}});
    Combo(*this, IDC_COE_PRO_CLI)->SetCurSel(0);
    FillAccounts(*this, IDC_COE_ACCOUNT);
    SetDlgItemText(IDC_COE_QUANTITY, ::LoadString(61650));
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_QUANTITY))->LimitText(9);
    SetDlgItemText(IDC_COE_PART_ID, "PART ID");
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_PART_ID))->LimitText(12);
    CheckRadioButton(IDC_COE_LIMIT_PRICE, IDC_COE_MARKET_PRICE, IDC_COE_LIMIT_PRICE);
    m_Price.EnableWindow(TRUE);
    m_PriceDecimals.EnableWindow(TRUE);
    SetDlgItemText(IDC_COE_PRICE, "");
    m_Price.LimitText(8);
    SetDlgItemText(IDC_COE_PRICE_DECIMALS, "");
    m_PriceDecimals.LimitText(2);
    // The limit applies to typing; the nine-character prompt set next is longer and still appears
    // whole. OnOK has to recognise it for that reason.
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_BROKER))->LimitText(static_cast<int>(kBrokerLimit));
    SetDlgItemText(IDC_COE_BROKER, "Broker Id");
    SetDlgItemText(IDC_COE_PAN, "PAN");
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_PAN))->LimitText(10);
    SetDlgItemText(IDC_COE_ORDER_TYPE, "IOC");
    SetDlgItemText(IDC_COE_REMARK, "");
    dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_REMARK))->LimitText(24);
    CheckDlgButton(IDC_COE_COL, BST_UNCHECKED);
    // These two read the selections made above, so they must stay at the end.
    EnableContractFields();
    OnProCliChange();
}

// Opens the fields that the selected instrument needs. Number 0, also used for no selection,
// closes them; 1 to 200 opens the series, above 200 the expiry, and above 1000 strike and option
// type as well. So 300 has symbol and expiry, and 1001 has symbol, expiry, strike and type.
void CCloseoutOfflnEdit::EnableContractFields() {
    const int t = std::max(0, SelectedData(*this, IDC_COE_INSTRUMENT));
    m_Symbol.EnableWindow(t != 0 ? TRUE : FALSE);
    if (m_SymbolList) {
        // Cleared before each fill, otherwise the symbols would pile up with every change of
        // instrument.
        m_SymbolList->ResetContent();
        controls::FillSymbolList(*m_SymbolList, t > 100 ? 1 : 0);
        m_Symbol.SetAutoCompleteCombo(m_SymbolList.get());
    }
    GetDlgItem(IDC_COE_SERIES)->EnableWindow(t > 0 && t <= 200 ? TRUE : FALSE);
    GetDlgItem(IDC_COE_EXPIRY)->EnableWindow(t > 200 ? TRUE : FALSE);
    GetDlgItem(IDC_COE_STRIKE)->EnableWindow(t > 1000 ? TRUE : FALSE);
    GetDlgItem(IDC_COE_OPTION_TYPE)->EnableWindow(t > 1000 ? TRUE : FALSE);
    // A type left over from an option would otherwise go into the record of a future, because
    // ReadControls takes the selection even from a disabled list.
    if (t <= 1000) Combo(*this, IDC_COE_OPTION_TYPE)->SetCurSel(-1);
}

// PRO empties and locks the account; CLI opens it and selects the first entry. Both overwrite the
// account, so callers that have one to show must set it after this call.
void CCloseoutOfflnEdit::OnProCliChange() {
    const int pc = SelectedData(*this, IDC_COE_PRO_CLI);
    CComboBox* account = Combo(*this, IDC_COE_ACCOUNT);
    if (pc == kPro) {
        account->SetWindowText("");
        account->EnableWindow(FALSE);
        SetDlgItemText(IDC_COE_PART_ID, "PART ID");
    } else if (pc == kCli) {
        account->EnableWindow(TRUE);
        account->SetCurSel(0);
        SetDlgItemText(IDC_COE_PART_ID, "PARTID");
    }
    // The remembered account belongs to the previous choice and must not be compared with the next
    // one.
    m_strLastAccount.clear();
}

void CCloseoutOfflnEdit::SetPriceFields(const std::string& price) {
    ShowPriceParts(m_Price, m_PriceDecimals, price, "00");
}

// Puts the stored order into the controls. The steps depend on each other: the instrument comes
// before EnableContractFields, and the PRO/CLI choice before OnProCliChange, which would wipe an
// account shown earlier.
void CCloseoutOfflnEdit::ShowOrder() {
    const ORDER_INFO& o = m_Order;
    CheckRadioButton(IDC_COE_LIMIT_PRICE, IDC_COE_MARKET_PRICE, IDC_COE_LIMIT_PRICE);
    SelectData(*this, IDC_COE_INSTRUMENT, InstrumentCode(ldbtext::Text(o.cInstrumentName)));
    EnableContractFields();
    SetDlgItemText(IDC_COE_SYMBOL, ldbtext::Text(o.cSymbol));
    SetDlgItemText(IDC_COE_EXPIRY, ldbtext::Text(o.cExpiryDate));
    const std::string strike = ldbtext::Text(o.cStrikePrice);
    // "-1" is the mark of a contract without a strike, not a price, so the field stays blank.
    // ReadControls turns the blank into "-1" again.
    if (strike != "-1") SetDlgItemText(IDC_COE_STRIKE, strike);
    CComboBox* options = Combo(*this, IDC_COE_OPTION_TYPE);
    const std::string option = ldbtext::Text(o.cOptionType);
    // Only the four real types are looked up; the mark "XX" of a future gives no selection.
    options->SetCurSel(option == "CA" || option == "CE" || option == "PA" || option == "PE"
                           ? options->FindStringExact(-1, option)
                           : -1);
    SelectData(*this, IDC_COE_SIDE, o.iBuySell);
    SelectData(*this, IDC_COE_PRO_CLI, o.iProClient);
    OnProCliChange();
    Combo(*this, IDC_COE_ACCOUNT)->SetWindowText(ldbtext::Text(o.cAccountNumber));
    SetDlgItemText(IDC_COE_QUANTITY, ldbtext::Text(o.cQuantity));
    const std::string price = ldbtext::Text(o.cPrice);
    // A market order is known by its price text. Both price edits are then emptied and locked, as
    // there is no number to show.
    if (strcasecmp(price.c_str(), ::LoadString(61667).c_str()) == 0) {
        CheckRadioButton(IDC_COE_LIMIT_PRICE, IDC_COE_MARKET_PRICE, IDC_COE_MARKET_PRICE);
        SetDlgItemText(IDC_COE_PRICE, "");
        SetDlgItemText(IDC_COE_PRICE_DECIMALS, "");
        m_Price.EnableWindow(FALSE);
        m_PriceDecimals.EnableWindow(FALSE);
    } else {
        SetPriceFields(price);
    }
    CheckDlgButton(IDC_COE_COL, o.iOrderTypeFlags == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The other member's id is kept in the participant field of the record; ReadControls writes it
    // there from the same control.
    SetDlgItemText(IDC_COE_BROKER, ldbtext::Text(o.cParticipant));
    SetDlgItemText(IDC_COE_PAN, ldbtext::Text(o.cPan));
    SetDlgItemText(IDC_COE_REMARK, ldbtext::Text(o.cOERemarks));
}

// Fills the page from a contract chosen elsewhere. A null request or an instrument below 201
// changes nothing, and the page goes on waiting if it was. While a new line waits for its
// contract, side, account and quantity are taken too; later requests replace the contract, the
// price and the COL mark but keep what the dealer has entered for the rest.
void CCloseoutOfflnEdit::PrefillFromRequest(const ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return;
    const ORDER_ACTION_REQUEST& r = *request;
    const int code = InstrumentCode(ldbtext::Text(r.cInstrument));
    if (code < 201) return;
    SelectData(*this, IDC_COE_INSTRUMENT, code);
    EnableContractFields();
    SetDlgItemText(IDC_COE_SYMBOL, ldbtext::Text(r.cSymbol));
    SetDlgItemText(IDC_COE_SERIES, ldbtext::Text(r.cSeries));
    SetDlgItemText(IDC_COE_EXPIRY, ldbtext::Text(r.cExpiryDate));
    SetDlgItemText(IDC_COE_STRIKE, ldbtext::Text(r.cStrikePrice));
    // A request brings a price, so the page goes back to limit entry even if market was chosen
    // before.
    CheckRadioButton(IDC_COE_LIMIT_PRICE, IDC_COE_MARKET_PRICE, IDC_COE_LIMIT_PRICE);
    m_Price.EnableWindow(TRUE);
    m_PriceDecimals.EnableWindow(TRUE);
    CComboBox* options = Combo(*this, IDC_COE_OPTION_TYPE);
    // A type that is not in the list gives -1, which clears the selection.
    options->SetCurSel(options->FindStringExact(-1, ldbtext::Text(r.cOptionType)));
    if (m_bPendingContract != 0) {
        if (r.nSide == 1 || r.nSide == 2) SelectData(*this, IDC_COE_SIDE, r.nSide);
        if (r.nAccountKind == kPro || r.nAccountKind == kCli) SelectData(*this, IDC_COE_PRO_CLI, r.nAccountKind);
        OnProCliChange();
        if (r.nAccountKind == kPro) {
            Combo(*this, IDC_COE_ACCOUNT)->SetWindowText("");
        } else {
            const std::string account = ldbtext::Text(r.cAccount);
            Combo(*this, IDC_COE_ACCOUNT)->SetWindowText(account);
            const bool lastHasParticipant = gApp.m_ClientDetail[kCloseoutPageMarket].t2[0] != '\0';
            std::string participant;
            bool found = false;
            if (!lastHasParticipant)
                found = offlnedit::LookUpClient(kCloseoutPageMarket, m_strLastAccount, account, participant, 0) == 1;
            if (lastHasParticipant || found) SetDlgItemText(IDC_COE_PART_ID, "PART ID");
        }
        SetDlgItemText(IDC_COE_QUANTITY, ldbtext::Text(r.cQuantity));
        SetDlgItemText(IDC_COE_REMARK, "");
    }
    // The wait ends with the first usable request, so the next one no longer overwrites side,
    // account or quantity.
    m_bPendingContract = 0;
    m_strLastAccount = Combo(*this, IDC_COE_ACCOUNT)->GetWindowTextString();
    // Needs the contract fields filled in above, since the decimals are found from the controls. A
    // negative result means the contract is unknown, and two decimals are then allowed.
    const int decimals = ContractDecimals();
    m_PriceDecimals.LimitText(decimals < 0 ? 2 : decimals);
    SetPriceFields(ldbtext::Text(r.cPrice));
    CheckDlgButton(IDC_COE_COL, r.lColFlag == 1 ? BST_CHECKED : BST_UNCHECKED);
}

int CCloseoutOfflnEdit::ContractDecimals() const {
    return offlnedit::ContractDecimals(*this, IDC_COE_INSTRUMENT, IDC_COE_SYMBOL, IDC_COE_EXPIRY, IDC_COE_STRIKE,
                                       IDC_COE_OPTION_TYPE);
}

// Makes the record from the controls and tidies them on the way: with a market price both price
// edits are emptied, and otherwise the length limit of the decimals is set again for the contract.
// The terms that the page fixes are written as constants.
ORDER_INFO CCloseoutOfflnEdit::ReadControls() {
    ORDER_INFO o{};
    o.nAction = 5;
    ldbtext::SetField(o.cSymbol, Text(IDC_COE_SYMBOL));
    ldbtext::SetField(o.cInstrumentName, SelectedText(*this, IDC_COE_INSTRUMENT));
    ldbtext::SetField(o.cSeries, "XX");
    ldbtext::SetField(o.cExpiryDate, Text(IDC_COE_EXPIRY));
    const std::string strike = Text(IDC_COE_STRIKE);
    // Blank strike and type become the marks of a future, "-1" and "XX". For an option left
    // incomplete the same marks go in, and the order model has to judge them.
    ldbtext::SetField(o.cStrikePrice, strike.empty() ? "-1" : strike);
    const std::string option = SelectedText(*this, IDC_COE_OPTION_TYPE);
    ldbtext::SetField(o.cOptionType, option.empty() ? "XX" : option);
    ldbtext::SetField(o.cQuantity, Text(IDC_COE_QUANTITY));
    if (IsDlgButtonChecked(IDC_COE_MARKET_PRICE) == BST_CHECKED) {
        SetDlgItemText(IDC_COE_PRICE, "");
        SetDlgItemText(IDC_COE_PRICE_DECIMALS, "");
        ldbtext::SetField(o.cPrice, ::LoadString(61667));
    } else {
        const int places = ContractDecimals();
        // The test also protects the resize below, where a negative count would turn into a huge
        // size.
        if (places >= 0) {
            std::string whole = Text(IDC_COE_PRICE);
            if (whole.empty()) whole = "0";
            std::string decimals = Text(IDC_COE_PRICE_DECIMALS);
            while (static_cast<int>(decimals.size()) < places) decimals += '0';
            // Brings the decimals to exactly the contract's places by padding or cutting, without
            // rounding. With two places, "125" and "5" give "125.50", a blank whole part and "5"
            // give "0.50", and "567" is cut to "56".
            decimals.resize(static_cast<size_t>(places));
            m_PriceDecimals.LimitText(places);
            ldbtext::SetField(o.cPrice, whole + "." + decimals);
        } else {
            // An unknown contract leaves the price empty, which the order model refuses.
            m_PriceDecimals.LimitText(2);
        }
    }
    // Cut to ten characters, as the account is an editable list whose text is not limited here.
    ldbtext::SetField(o.cAccountNumber, Combo(*this, IDC_COE_ACCOUNT)->GetWindowTextString().substr(0, 10));
    ldbtext::SetField(o.cOERemarks, Text(IDC_COE_REMARK));
    o.cOpenClose = 'O';
    o.cCoverUncover = 'U';
    // Not checked is stored as 2, not 0; ShowOrder takes 1 alone as checked.
    o.iOrderTypeFlags = IsDlgButtonChecked(IDC_COE_COL) == BST_CHECKED ? 1 : 2;
    ldbtext::SetField(o.cParticipant, Text(IDC_COE_BROKER));
    ldbtext::SetField(o.cPan, Text(IDC_COE_PAN));
    o.iBuySell = static_cast<int16_t>(SelectedData(*this, IDC_COE_SIDE));
    o.iProClient = static_cast<int16_t>(SelectedData(*this, IDC_COE_PRO_CLI));
    o.iBookType = 1;
    o.iValidity = 2;
    return o;
}

// Turns the field number of the order model into a control. Numbers that are not listed, such as
// 9, and disabled controls leave the focus unchanged; the message in the status line is shown
// regardless.
void CCloseoutOfflnEdit::FocusErrorField(int field) {
    static const std::pair<int, int> kFields[] = {
        {1, IDC_COE_BOOK},           {2, IDC_COE_INSTRUMENT},  {3, IDC_COE_SYMBOL},   {4, IDC_COE_SERIES},
        {5, IDC_COE_EXPIRY},         {6, IDC_COE_STRIKE},      {7, IDC_COE_OPTION_TYPE}, {8, IDC_COE_QUANTITY},
        {10, IDC_COE_PRICE_DECIMALS}, {11, IDC_COE_PRO_CLI},   {12, IDC_COE_ACCOUNT}, {13, IDC_COE_ORDER_TYPE},
        {14, IDC_COE_ORDER_TYPE},    {19, IDC_COE_BROKER},     {20, IDC_COE_REMARK}};
    for (const auto& [f, id] : kFields)
        if (f == field)
            if (CWidgetWnd* c = GetDlgItem(id); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

// Accepts the line when all checks pass; the first that fails shows its message and leaves the
// line with the page. The model covers the contract, quantity and price, while the member id and
// PAN are checked here afterwards. The sheet gets the record as ReadControls made it.
void CCloseoutOfflnEdit::OnOK() {
    if (SelectedData(*this, IDC_COE_SIDE) < 0) return Refuse("Invalid Buy/Sell", IDC_COE_SIDE);
    if (SelectedData(*this, IDC_COE_PRO_CLI) < 0) return Refuse("Invalid Pro/Cli", IDC_COE_PRO_CLI);
    const ORDER_INFO record = ReadControls();
    {
        // The order model of this Accept only.
        auto model = std::make_unique<COrderFO>();
        if (model->SetAndValidateOrderRecord(record) == 0) {
            std::string text;
            int field = 0;
            model->GetErrorText(text, &field);
            SetStatus(text);
            FocusErrorField(field);
            return;
        }
    }
    const std::string broker = Text(IDC_COE_BROKER);
    // Looks at the first five characters, so the prompt "Broker Id" passes this loop: its blank is
    // the seventh. The comparison below catches it, ahead of the length check.
    for (size_t i = 0; i < broker.size() && i < 5; ++i)
        if (!IsAlnumChar(broker[i])) return Refuse("Invalid Broker Id", IDC_COE_BROKER);
    if (strcasecmp(broker.c_str(), "BROKER ID") == 0) return Refuse("Invalid Broker Id", IDC_COE_BROKER);
    if (broker.empty()) return Refuse("Enter Broker ID", IDC_COE_BROKER);
    if (broker.size() > 5) return Refuse("Invalid Broker Id", IDC_COE_BROKER);
    const std::string trimmed = TrimmedText(broker);
    // Refuses an id made of zeros: "000" is digits only with the value 0. "00012" has the value 12
    // and passes, and "0A0" passes because it contains a letter.
    if (trimmed.find_first_not_of("0123456789 ") == std::string::npos && std::atoi(trimmed.c_str()) == 0)
        return Refuse("Invalid Broker Id", IDC_COE_BROKER);
    if (trimmed == TrimmedText(gApp.m_MarketSession[kCloseoutPageMarket].GetShared().strBrokerId))
        return Refuse("Broker Id cannot be same as the logged in!", IDC_COE_BROKER);
    const std::string pan = Text(IDC_COE_PAN);
    for (size_t i = 0; i < pan.size() && i < 10; ++i)
        if (!IsAlnumChar(pan[i])) return Refuse("Invalid PAN", IDC_COE_PAN);
    // The prompt consists of letters and passes the loop above; tested here, it is reported as
    // invalid and not as too short.
    if (pan == "PAN") return Refuse("Invalid PAN", IDC_COE_PAN);
    if (pan.empty()) return Refuse("PAN cannot be empty", IDC_COE_PAN);
    if (pan.size() < 10) return Refuse("Insufficient PAN length", IDC_COE_PAN);
    SetStatus("Order OK");
    // The row goes back as SetLine received it, so a line opened as new still carries -1.
    if (auto* sheet = dynamic_cast<CCloseoutOfflnOrd*>(GetSheet())) sheet->AcceptOrder(record, m_nRow);
}

// Goes back to the list without handing over the record; what was typed does not reach the stored
// line.
void CCloseoutOfflnEdit::OnCancel() {
    if (auto* sheet = dynamic_cast<CCloseoutOfflnOrd*>(GetSheet())) sheet->ShowListPage();
}

// The flag is shared with FilterStrikeText and marks a text change made by a filter itself.
void CCloseoutOfflnEdit::FilterAccountText() { FilterAccount(*this, IDC_COE_ACCOUNT, m_bFiltering); }

// Corrects the strike while it is typed: first the length is cut, then the character before the
// caret is judged and removed if it does not fit. Rewriting the text raises a change notification,
// which leads back here, so the flag makes the inner call return at once.
void CCloseoutOfflnEdit::FilterStrikeText() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_COE_STRIKE));
    if (edit == nullptr || m_bFiltering) return;
    m_bFiltering = true;
    std::string text = edit->GetWindowTextString();
    int caret = 0, end = 0;
    edit->GetSel(caret, end);
    // Text starting with a minus is cut at 8 characters and text without a point at 7, so
    // "12345678" becomes "1234567". Other text with a point is not cut here.
    const size_t cut = !text.empty() && text[0] == '-' ? 8 : text.find('.') == std::string::npos ? 7 : text.size();
    bool changed = false;
    if (text.size() > cut) {
        text.resize(cut);
        caret = std::min(caret, static_cast<int>(cut));
        changed = true;
    }
    // The character just typed stands before the caret.
    const int at = caret - 1;
    if (at >= 0 && at < static_cast<int>(text.size())) {
        const char c = text[static_cast<size_t>(at)];
        const size_t point = text.find('.');
        bool keep = false;
        if (std::isdigit(static_cast<unsigned char>(c)))
            keep = point == std::string::npos || at <= static_cast<int>(point) + 3;
        else if (c == '.')
            keep = static_cast<size_t>(at) == point && text.size() - point - 1 <= 2;
        else if (c == '-')
            keep = at == 0;
        if (keep && std::isdigit(static_cast<unsigned char>(c)) && at == 4 && point != std::string::npos && point >= 4)
            keep = false;
        if (!keep) {
            text.erase(static_cast<size_t>(at), 1);
            // The caret moves to where the erased character stood, so typing goes on at the same
            // place.
            caret = at;
            changed = true;
        }
    }
    // Written back only after a change, since setting the text would otherwise disturb the caret
    // and raise needless notifications.
    if (changed) {
        edit->SetWindowText(text);
        edit->SetSel(caret, caret);
    }
    m_bFiltering = false;
}

// Routes the notifications of the page's controls. Those handled return TRUE and do not reach the
// base class; others fall through to it, including edits of fields other than the strike.
BOOL CCloseoutOfflnEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (code) {
    case BN_CLICKED:
        if (id == IDC_COE_EXIT) {
            OnCancel();
            return TRUE;
        }
        if (id == IDC_COE_LIMIT_PRICE) {
            SetPriceEntry(m_Price, m_PriceDecimals, true, ::LoadString(61651), "00");
            return TRUE;
        }
        if (id == IDC_COE_MARKET_PRICE) {
            SetPriceEntry(m_Price, m_PriceDecimals, false, "", "");
            return TRUE;
        }
        break;
    case EN_UPDATE:
    // Both notifications run the same filter; when the first pass has corrected the text, the
    // second normally finds nothing left to change.
    case EN_CHANGE:
        if (id == IDC_COE_STRIKE) {
            FilterStrikeText();
            return TRUE;
        }
        break;
    case CBN_SELCHANGE:
        if (id == IDC_COE_INSTRUMENT) {
            EnableContractFields();
            return TRUE;
        }
        if (id == IDC_COE_PRO_CLI) {
            OnProCliChange();
            return TRUE;
        }
        break;
    case CBN_EDITUPDATE:
        if (id == IDC_COE_ACCOUNT) {
            FilterAccountText();
            return TRUE;
        }
        break;
    default: break;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}
