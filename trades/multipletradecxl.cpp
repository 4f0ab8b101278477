/*
 * Cancels all trades of one order, or moves them to another account and participant, by sending
 * the host one fixed-length request per trade. The dealer narrows the order numbers by contract or
 * by account, and OnGetDetails walks the chosen order's trade rows, refuses orders that do not
 * qualify and keeps one record per trade in m_Trades. OnCancelTrades and OnModifyTrades turn those
 * records into requests, which are posted at once or wait in m_PendingQueue until the channel
 * grants credit. While requests wait, the mode cannot change and no other order can be loaded.
 * After a batch the order stays blocked until its stored history has grown by the number of
 * requests sent.
 */
#include "trades/multipletradecxl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "marketwatch/marketwatch.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "wire/orderrequest.h"
#include "orders/ordertext.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "trades/tradefo.h"

using ordertext::Text;
using orderreq::PutBlankPadded;
using orderreq::PutHost16;
using namespace resources;

namespace {

// Session, channel and database calls in this code all name this one market; it is also the index
// into m_MarketSession.
constexpr int kMarketCO = 1;

// Reading stops at the first character that is no digit, so "50 " gives 50, and a text without a
// leading number gives 0.
int32_t NumberOf(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The records hold "-1" for a futures strike: it travels as it is. An option's price text becomes
// its hundredths through the fixed-width digits.
int32_t RequestStrike(const ORDER_INFO& r) {
    // The text decides the path: "-1", or an instrument name starting with FUT, skips the price
    // conversion, which would otherwise treat the futures mark as a price.
    std::string strike = Text(r.cStrikePrice);
    if (strike == "-1" || std::strncmp(r.cInstrumentName, "FUT", 3) == 0) return NumberOf(strike);
    CUtility::PriceTextToDigits(strike);
    return NumberOf(strike);
}

// Blanks, then the text when the side is the dealer's.
template <size_t N>
void PutSideText(uint8_t* r, int at, int width, bool dealersSide, const char (&field)[N]) {
    // For the other side an empty text of length 0 goes in, so the whole width is blanks and
    // nothing of the record's content for that side reaches the host.
    PutBlankPadded(r, at, width, dealersSide ? field : "", dealersSide ? N : 0);
}

}  // namespace

// Lays one trade record out at fixed offsets of the request. The buffer must hold
// kMultiTradeRequestLength bytes, because all of them are cleared first. That clearing matters:
// the instrument name and option type are copied without padding, so the rest of their fields, and
// the bytes no line writes (150 to 153, for instance), stay zero. Fields written through
// PutBlankPadded end in blanks instead. Numbers of four bytes go out in big-endian order.
void BuildMultipleTradeRequest(uint8_t* request, int16_t code, const ORDER_INFO& record) {
    std::memset(request, 0, kMultiTradeRequestLength);
    PutHost16(request, 10, code);
    PutHost16(request, 38, static_cast<int16_t>(kMultiTradeRequestLength));
    const int16_t side = record.iTradeSide;
    // A side other than 1 or 2 leaves both flags false: the side byte, both 'O' marks and the
    // texts and accounts of both sides are then blank.
    const bool buy = side == 1;
    const bool sell = side == 2;
    uint8_t* r = request;
    std::memcpy(r + 44, record.cInstrumentName, strnlen(record.cInstrumentName, 6));
    PutBlankPadded(r, 50, 10, record.cSymbol, sizeof record.cSymbol);
    WriteBE32(r + 60, static_cast<uint32_t>(CUtility::ExpiryTextToSeconds(Text(record.cExpiryDate).c_str())));
    WriteBE32(r + 64, static_cast<uint32_t>(RequestStrike(record)));
    std::memcpy(r + 68, record.cOptionType, strnlen(record.cOptionType, 2));
    WriteBE32(r + 72, static_cast<uint32_t>(record.lTradeNumber));
    WriteBE32(r + 76, static_cast<uint32_t>(record.lTradeQuantity));
    WriteBE32(r + 80, static_cast<uint32_t>(record.lTradePrice));
    r[84] = static_cast<uint8_t>(record.cOrderKind);
    r[85] = buy ? 'O' : ' ';
    // A cancellation carries 0 here. A modification carries the record's quantity text, which
    // RecordOfTrade takes from the fill, so a trade of 50 is sent with 50 again and just the codes
    // change.
    const int32_t newVolume = code == kMultiTradeModifyCode ? NumberOf(Text(record.cQuantity)) : 0;
    WriteBE32(r + 86, static_cast<uint32_t>(newVolume));
    PutSideText(r, 90, 5, buy, record.cTradeText1);
    PutSideText(r, 95, 5, sell, record.cTradeText2);
    const int32_t user = SessionExists() ? gApp.m_MarketSession[kMarketCO].m_nUserId.Load() : 0;
    WriteBE32(r + 100, static_cast<uint32_t>(user));
    // The side byte and the two 'O' marks go together: a buy has 'O' at 85, '1' here and a blank
    // at 105; a sell has a blank at 85, '2' here and 'O' at 105.
    r[104] = buy ? '1' : sell ? '2' : ' ';
    r[105] = sell ? 'O' : ' ';
    PutSideText(r, 106, 10, buy, record.cAccountNumber);
    PutSideText(r, 116, 10, sell, record.cOpAccountNumber);
    PutBlankPadded(r, 126, 12, record.cTradeParticipant1, sizeof record.cTradeParticipant1);
    PutBlankPadded(r, 138, 12, record.cTradeParticipant2, sizeof record.cTradeParticipant2);
    // Both PAN fields are sent whatever the side. A cancellation sends them blank, since
    // RecordOfTrade leaves them empty; a modification has the dealer's side filled by
    // ApplyNewCodes.
    PutBlankPadded(r, 154, 10, record.cTradePan1, sizeof record.cTradePan1);
    PutBlankPadded(r, 164, 10, record.cTradePan2, sizeof record.cTradePan2);
}

CMultipleTradeCxl::CMultipleTradeCxl(CWidgetWnd* parent) : CDialog(IDD_MULTIPLE_TRADE_CXL, parent) {}

// Both steps do nothing more when OnCancel or OnDestroy has already done them; here they cover a
// dialog object that goes away without passing through either.
CMultipleTradeCxl::~CMultipleTradeCxl() {
    LeaveWindowTable();
    m_PendingQueue.DeleteList();
}

// The dialog lives on the stack of the command handler, so it exists just as long as DoModal runs.
// The command counts as failed when DoModal returns -1.
void CMultipleTradeCxl::Install() {
    VEVARORADEre::SetCommandTarget(ID_MULTIPLE_TRADE_CANCEL, [](CWnd*, int) {
        // Without a parent, as the other dealer dialogs of the menu.
        CMultipleTradeCxl dialog;
        return dialog.DoModal() != -1;
    });
}

namespace {

// The order of the entries fixes the column numbers: OnGetDetails writes the cells by index 0 to 5
// and reads account (4) and participant (5) back from the first row. An entry added or moved here
// needs the same change there.
constexpr struct {
    const char* heading;
    int width;
} kTradeColumns[] = {
    {"Trade Number", 85}, {"Trade Price", 85}, {"Trade Quantity", 80},
    {"Pro/Cli", 45},      {"Account", 90},     {"Participant", 100},
};

// Symbol and account at 10 characters and participant at 12 match the widths of their fields in
// the request, so nothing the dealer can type is cut when it is sent.
constexpr struct {
    int id;
    int limit;
} kTextLimits[] = {
    {IDC_MTC_SYMBOL, 10},      {IDC_MTC_EXPIRY, 11},      {IDC_MTC_STRIKE, 10},
    {IDC_MTC_ACCOUNT, 10},     {IDC_MTC_PARTICIPANT, 12}, {IDC_MTC_NEW_ACCOUNT, 10},
    {IDC_MTC_NEW_PARTICIPANT, 12},
};

// These are the fields ShowOrderDetails writes. A field added there belongs here too, or
// ClearOrderDetails leaves the former order's value standing.
constexpr int kOrderDetailFields[] = {IDC_MTC_ORDER_INSTRUMENT, IDC_MTC_ORDER_SYMBOL, IDC_MTC_ORDER_EXPIRY,
                                      IDC_MTC_ORDER_STRIKE,     IDC_MTC_ORDER_OPTION_TYPE, IDC_MTC_ORDER_SIDE,
                                      IDC_MTC_TRADED_QTY,       IDC_MTC_OUTSTANDING_QTY};

constexpr int32_t kFirstListedKind = 201;  // kinds up to 200 are not traded here
// Splits the listed kinds: 201 to 1000 have no strike or option type, 1001 and above have both.
constexpr int32_t kFirstOptionKind = 1001;

}  // namespace

// The order of the steps matters. The dialog enters the window table and fills its instrument box
// before it asks another window for a contract, because OnOpenWindow looks the contract's
// instrument up in that box and refills the fields.
BOOL CMultipleTradeCxl::OnInitDialog() {
    CDialog::OnInitDialog();
    // The channel's credit grants and other windows' contracts find the dialog through the table.
    if (!m_bEntered && SessionExists()) m_bEntered = gApp.RegisterWindow(WT_MULTIPLE_TRADE_CANCEL, this) >= 0;
    CheckRadioButton(IDC_MTC_CANCELLATION, IDC_MTC_MODIFICATION, IDC_MTC_MODIFICATION);
    // Called by hand because m_nMode is set in SwitchMode and not by the radio button itself.
    OnTradeModification();
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES))) {
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
        int column = 0;
        for (const auto& c : kTradeColumns) list->InsertColumn(column++, c.heading, LVCFMT_CENTER, c.width);
    }
    SetDlgItemText(IDC_MTC_ACCOUNT, "");
    SetDlgItemText(IDC_MTC_PARTICIPANT, "");
    if (auto* numbers = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER))) numbers->ResetContent();
    ClearSelection();
    FillInstruments();
    FillOptionTypes(true);
    for (const auto& l : kTextLimits)
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(l.id))) edit->LimitText(l.limit);
    OnInstrumentChange();
    AskForFocusedContract();
    // ListOrderNumbers selects its first entry; clearing the text last means the dialog opens with
    // no order chosen, even when a contract has come in by then.
    SetDlgItemText(IDC_MTC_ORDER_NUMBER, "");
    return TRUE;
}

// Sends each control's notification to its handler and returns TRUE for it; what is not matched
// goes to the base class. For a keystroke in the order number the edit-update notification comes
// before the edit-change one, so the digits are filtered before the other filters are reset.
BOOL CMultipleTradeCxl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_MTC_CANCELLATION && code == BN_CLICKED) {
        OnTradeCancellation();
        return TRUE;
    }
    if (id == IDC_MTC_MODIFICATION && code == BN_CLICKED) {
        OnTradeModification();
        return TRUE;
    }
    if (id == IDC_MTC_GET_DETAILS && code == BN_CLICKED) {
        OnGetDetails();
        return TRUE;
    }
    if (id == IDC_MTC_ORDER_NUMBER && code == CBN_SETFOCUS) {
        OnOrderNumberSetFocus();
        return TRUE;
    }
    if (id == IDC_MTC_ORDER_NUMBER && code == CBN_KILLFOCUS) {
        ShowStatus("");
        return TRUE;
    }
    if (id == IDC_MTC_ORDER_NUMBER && code == CBN_EDITUPDATE) {
        OnOrderNumberEditUpdate();
        return TRUE;
    }
    if (id == IDC_MTC_ORDER_NUMBER && code == CBN_EDITCHANGE) {
        OnOrderNumberEditChange();
        return TRUE;
    }
    if (id == IDC_MTC_STRIKE && code == EN_UPDATE) {
        OnStrikePriceUpdate();
        return TRUE;
    }
    // The four code fields share one filter, run while the edit updates, so a refused character is
    // gone before the text is drawn.
    if ((id == IDC_MTC_ACCOUNT || id == IDC_MTC_PARTICIPANT || id == IDC_MTC_NEW_ACCOUNT ||
         id == IDC_MTC_NEW_PARTICIPANT) &&
        code == EN_UPDATE) {
        FilterAlphaNumeric(id);
        return TRUE;
    }
    // Leaving an account field looks the client up and fills the participant beside it; the id
    // tells FillParticipantFromClient which pair is meant.
    if ((id == IDC_MTC_ACCOUNT || id == IDC_MTC_NEW_ACCOUNT) && code == EN_KILLFOCUS) {
        FillParticipantFromClient(id);
        return TRUE;
    }
    if (id == IDC_MTC_CANCEL_TRADES && code == BN_CLICKED) {
        OnCancelTrades();
        return TRUE;
    }
    if (id == IDC_MTC_MODIFY_TRADES && code == BN_CLICKED) {
        OnModifyTrades();
        return TRUE;
    }
    if (id == IDC_MTC_INSTRUMENT && code == CBN_SELCHANGE) {
        OnInstrumentChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// An id without a control is passed over, so callers need not test for it.
void CMultipleTradeCxl::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CMultipleTradeCxl::ClearOrderDetails() {
    for (int id : kOrderDetailFields) SetDlgItemText(id, "");
}

// Takes the screen back to "no order loaded": new codes, details, list and status are emptied and
// both action buttons go grey. The contract and account filters stay. m_Trades keeps its records
// until the next OnGetDetails, but both send methods refuse to work on an empty list.
void CMultipleTradeCxl::ClearSelection() {
    for (int id : {IDC_MTC_NEW_ACCOUNT, IDC_MTC_NEW_PARTICIPANT}) {
        SetDlgItemText(id, "");
        Enable(id, false);
    }
    ClearOrderDetails();
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES))) list->DeleteAllItems();
    SetDlgItemText(IDC_MTC_STATUS, "");
    Enable(IDC_MTC_CANCEL_TRADES, false);
    Enable(IDC_MTC_MODIFY_TRADES, false);
}

void CMultipleTradeCxl::OnTradeCancellation() { SwitchMode(kModeCancellation); }

void CMultipleTradeCxl::OnTradeModification() { SwitchMode(kModeModification); }

// A mode change drops the loaded order, since Get Details applies other checks and enables other
// controls in each mode. With requests still waiting the change is refused and m_nMode stays, so
// the messages about the waiting batch go on naming the right action.
void CMultipleTradeCxl::SwitchMode(int16_t mode) {
    if (m_PendingQueue.GetCount() > 0) {
        // The requests that wait are of the mode the dealer is leaving: the radios go back to it.
        const bool leavingModification = mode == kModeCancellation;
        AfxMessageBox(leavingModification ? kTextMtcQueuedForModification : kTextMtcQueuedForCancellation, MB_OK);
        // The click has already moved the radio button, so it must be set back to match the
        // unchanged m_nMode.
        CheckRadioButton(IDC_MTC_CANCELLATION, IDC_MTC_MODIFICATION,
                         leavingModification ? IDC_MTC_MODIFICATION : IDC_MTC_CANCELLATION);
        return;
    }
    ClearSelection();
    m_nMode = mode;
}

// Each entry carries its instrument number as item data, 0 for "ALL"; InstrumentKind reads it
// back, and the other methods decide by that number rather than by the text.
void CMultipleTradeCxl::FillInstruments() {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_INSTRUMENT));
    if (box == nullptr) return;
    box->ResetContent();
    box->SetItemData(box->AddString("ALL"), 0);
    LdbInstrumentList instruments;
    // An unreadable master (3) leaves "ALL" alone; otherwise the read ends with its last key's result.
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->ReadMultipleInstrument(instruments) != 3) {
        for (const auto& i : instruments) {
            if (!i || i->iInstrumentNumber < kFirstListedKind) continue;
            // The data is attached at the index AddString returns, which in a sorted box need not
            // be the last one.
            const int at = box->AddString(Text(i->cInstrumentName));
            box->SetItemData(at, static_cast<DWORD_PTR>(i->iInstrumentNumber));
        }
    }
    box->SetCurSel(0);
}

// Switched off, the box stays empty, and FillOrderNumbersByContract then searches with "XX" as the
// option type.
void CMultipleTradeCxl::FillOptionTypes(bool on) {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_OPTION_TYPE));
    if (box == nullptr) return;
    box->ResetContent();
    if (!on) return;
    box->AddString("CE");
    box->AddString("PE");
    box->SetCurSel(0);
}

// Returns 0 for "ALL", for no selection and for a missing box alike, so in each of these cases the
// order numbers are searched by account and not by contract.
int32_t CMultipleTradeCxl::InstrumentKind() const {
    auto* box = dynamic_cast<CComboBox*>(const_cast<CMultipleTradeCxl*>(this)->GetDlgItem(IDC_MTC_INSTRUMENT));
    if (box == nullptr || box->GetCurSel() < 0) return 0;
    return static_cast<int32_t>(box->GetItemData(box->GetCurSel()));
}

// Opens the contract fields the chosen kind needs. "ALL" closes all four, kind 201 opens symbol
// and expiry, kind 1001 opens strike and option type as well.
void CMultipleTradeCxl::ApplyInstrumentKind() {
    const int32_t kind = InstrumentKind();
    // Emptied before they are enabled or greyed: a strike left from an option would otherwise
    // still be read from its grey field when futures are searched.
    for (int id : {IDC_MTC_SYMBOL, IDC_MTC_EXPIRY, IDC_MTC_STRIKE}) SetDlgItemText(id, "");
    Enable(IDC_MTC_SYMBOL, kind != 0);
    Enable(IDC_MTC_EXPIRY, kind != 0);
    const bool option = kind >= kFirstOptionKind;
    Enable(IDC_MTC_STRIKE, option);
    Enable(IDC_MTC_OPTION_TYPE, option);
    FillOptionTypes(option);
}

// The listed order numbers belong to the former contract, so they go with it; they are searched
// anew when the number field gets the focus.
void CMultipleTradeCxl::OnInstrumentChange() {
    ApplyInstrumentKind();
    if (auto* numbers = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER))) numbers->ResetContent();
}

void CMultipleTradeCxl::ResetContractFilter() {
    // The order-number list stays: the dealer may be typing in it.
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_INSTRUMENT))) box->SetCurSel(0);
    // Setting the selection from code raises no change notification, so the dependent fields have
    // to be adjusted here.
    ApplyInstrumentKind();
}

// Asks the option chain when that is active, else the market watch, and the window must be
// visible. A contract sent to this dialog arrives as WM_OPEN_WINDOW and is taken up by
// OnOpenWindow.
void CMultipleTradeCxl::AskForFocusedContract() {
    if (!SessionExists()) return;
    const int type = gApp.IsOptionChainActive() == 1 ? WT_OPTION_CHAIN : WT_MARKET_WATCH;
    CWnd* source = gApp.GetWindow(type, 0);
    if (source != nullptr && CUtility::IsVisibleWindow(source)) source->SendMessage(WM_ORDER_FROM_WATCH, 0, 0);
}

namespace {

// One order number has rows of both kinds in the database; this value in the key selects the order
// itself, the next one its trades.
constexpr int16_t kRowOrder = 1;
constexpr int16_t kRowTrade = 2;
constexpr int16_t kTradeIsSpread = 2;
constexpr int16_t kGiveUpApproved = 17;

// 17, the approved give-up, is in the set, so such a trade is found and listed; OnGetDetails then
// refuses the order through a check of its own.
bool IsListedTradeStatus(int16_t status) { return status == 11 || status == 12 || status == 17 || status == 18; }

// The record fields may fill their whole size without a closing zero, so the length is bounded by
// the size.
std::string RowText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string FieldText(const CWidgetWnd& dialog, int id) {
    std::string text;
    dialog.GetDlgItemText(id, text);
    return text;
}

// Cuts blanks at the end only. Codes from records and from edit fields both pass through it before
// they are compared, so "AB  " and "AB" count as the same.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Only the first five characters count, as in the row's cBrokerId that OnGetDetails compares with
// it. Without a session the result is empty.
std::string OwnMemberId() {
    return SessionExists() ? Trimmed(gApp.m_MarketSession[kMarketCO].GetShared().strBrokerId.substr(0, 5)) : std::string();
}

// Order numbers are held as doubles. "%.0f" writes all their digits, with no exponent and no
// decimals, and OnGetDetails turns the text back into the same number.
std::string NumberText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", number);
    return text;
}

std::string PriceText(int32_t hundredths, int precision, BOOL force7) {
    std::string format;
    BuildFloatFormat(format, -1, precision, force7);
    char text[64];
    // Dividing by 100.0 keeps the fraction: 12345 becomes 123.45, where a whole-number division
    // would lose the 45.
    std::snprintf(text, sizeof text, format.c_str(), hundredths / 100.0);
    return text;
}

// The per-trade record of a trade row: the dealer's side carries the row's account and
// participant, the member id and 'O'; the other side nothing.
ORDER_INFO RecordOfTrade(const ldb_order_info& row) {
    // Starting from zero leaves the other side's account, participant and text, and both PANs,
    // empty; the request then shows them as blanks.
    ORDER_INFO r{};
    r.iTradeSide = row.iBuySell;
    r.iBuySell = row.iBuySell;
    ordertext::Put(r.cInstrumentName, RowText(row.cInstrumentName, sizeof row.cInstrumentName));
    const std::string symbol = RowText(row.cSymbol, sizeof row.cSymbol);
    ordertext::Put(r.cSymbol, symbol);
    ordertext::Put(r.cSeries, "XX");
    char date[16] = {};
    CUtility::SecondsToDateText(row.lExpiryDate, date);
    ordertext::Put(r.cExpiryDate, date);
    const int precision = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    // Written as text in the form RequestStrike expects: "-1" for futures, which it passes
    // through, else a price it turns back into hundredths.
    ordertext::Put(r.cStrikePrice, std::strncmp(row.cInstrumentName, "FUT", 3) == 0
                                       ? std::string("-1")
                                       : PriceText(row.lStrikePrice, precision, FALSE));
    ordertext::Put(r.cOptionType, RowText(row.cOptionType, sizeof row.cOptionType));
    // The quantity is stored twice because the request reads both: the text becomes the new volume
    // of a modification, the number below it the traded quantity.
    ordertext::Put(r.cQuantity, std::to_string(row.lFillQty));
    r.lTradeQuantity = row.lFillQty;
    r.lTradePrice = row.lFillPrice;
    r.lTradeNumber = row.lFillNumber;
    // Keeps the last digit of the market type as a character: 1 gives '1', 12 gives '2'.
    r.cOrderKind = static_cast<char>('0' + row.iMarketType % 10);
    const std::string account = RowText(row.cAccountNumber, sizeof row.cAccountNumber);
    const std::string participant = RowText(row.cParticipant, sizeof row.cParticipant);
    const std::string member = SessionExists() ? gApp.m_MarketSession[kMarketCO].GetShared().strBrokerId : std::string();
    // Every side other than 1 is put into the sell fields. OwnSideOf splits the same way, so the
    // two must change together.
    if (row.iBuySell == 1) {
        ordertext::Put(r.cAccountNumber, account);
        ordertext::Put(r.cTradeParticipant1, participant);
        ordertext::Put(r.cTradeText1, member);
        r.cOpenClose = 'O';
        r.cTradeChar1 = ' ';
    } else {
        ordertext::Put(r.cOpAccountNumber, account);
        ordertext::Put(r.cTradeParticipant2, participant);
        ordertext::Put(r.cTradeText2, member);
        r.cTradeChar1 = 'O';
        r.cOpenClose = ' ';
    }
    return r;
}

}  // namespace

void CMultipleTradeCxl::ShowStatus(const std::string& text) { SetDlgItemText(IDC_MTC_STATUS, text); }

// Greys the controls that choose the mode, the filters and the order while a question is open and
// a batch is sent, so m_Trades and m_nMode stay what the dealer was asked about.
void CMultipleTradeCxl::EnableSelection(bool on) {
    for (int id : {IDC_MTC_CANCELLATION, IDC_MTC_MODIFICATION, IDC_MTC_ACCOUNT, IDC_MTC_PARTICIPANT,
                   IDC_MTC_ORDER_NUMBER, IDC_MTC_GET_DETAILS})
        Enable(id, on);
}

// Fills the detail fields and tells whether the order is fully traded, which is judged by the
// outstanding quantity shown. With 50 remaining the result is false; with status 5 the same 50 is
// shown as "0" and the result is true.
bool CMultipleTradeCxl::ShowOrderDetails(const ldb_order_info& order) {
    const std::string symbol = RowText(order.cSymbol, sizeof order.cSymbol);
    const int precision = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    SetDlgItemText(IDC_MTC_ORDER_SIDE, order.iBuySell == 1 ? "BUY" : "SELL");
    SetDlgItemText(IDC_MTC_ORDER_INSTRUMENT, RowText(order.cInstrumentName, sizeof order.cInstrumentName));
    SetDlgItemText(IDC_MTC_ORDER_SYMBOL, symbol);
    char date[16] = {};
    CUtility::SecondsToDateText(order.lExpiryDate, date);
    SetDlgItemText(IDC_MTC_ORDER_EXPIRY, date);
    const bool futures = std::strncmp(order.cInstrumentName, "FUT", 3) == 0;
    SetDlgItemText(IDC_MTC_ORDER_STRIKE, futures ? std::string() : PriceText(order.lStrikePrice, precision, TRUE));
    const std::string optionType = RowText(order.cOptionType, sizeof order.cOptionType);
    // "XX" is the mark for "no option type" in the records and is shown as a blank.
    SetDlgItemText(IDC_MTC_ORDER_OPTION_TYPE, optionType == "XX" ? std::string() : optionType);
    SetDlgItemText(IDC_MTC_TRADED_QTY, std::to_string(order.lVolFilledToday));
    const std::string outstanding = order.iOrderTradeStatus == 5 ? std::string("0") : std::to_string(order.lTotalVolRemaining);
    SetDlgItemText(IDC_MTC_OUTSTANDING_QTY, outstanding);
    return outstanding == "0";
}

// The list of numbers is built anew each time the field gets the focus, so it follows the filters
// as they stand then. The loaded order is cleared first: its trades must not stay ready to send
// while another number is being picked.
void CMultipleTradeCxl::OnOrderNumberSetFocus() {
    ClearSelection();
    if (InstrumentKind() == 0)
        FillOrderNumbersByAccount();
    else
        FillOrderNumbersByContract();
    for (int id : {IDC_MTC_NEW_ACCOUNT, IDC_MTC_NEW_PARTICIPANT, IDC_MTC_CANCEL_TRADES, IDC_MTC_MODIFY_TRADES})
        Enable(id, false);
}

// The map gives the numbers sorted and without duplicates; only its keys are used. The callers
// empty the box first, since this method just adds to it. With no numbers a blank entry goes in,
// so there is something to select, and a null noneText means that nothing is said about it.
void CMultipleTradeCxl::ListOrderNumbers(const std::map<double, double>& numbers, const char* noneText) {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER));
    if (box == nullptr) return;
    for (const auto& [number, unused] : numbers) box->AddString(NumberText(number));
    if (numbers.empty()) {
        box->AddString("");
        if (noneText != nullptr) ShowStatus(noneText);
    }
    box->SetCurSel(0);
}

// Searches the trade rows by account and participant. With both fields empty there is nothing to
// search by, so the list gets its blank entry without a message or a database call.
void CMultipleTradeCxl::FillOrderNumbersByAccount() {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER));
    if (box == nullptr) return;
    const std::string account = FieldText(*this, IDC_MTC_ACCOUNT);
    const std::string participant = FieldText(*this, IDC_MTC_PARTICIPANT);
    box->ResetContent();
    if (account.empty() && participant.empty()) {
        ListOrderNumbers({}, nullptr);
        return;
    }
    ldb_order_key_account key{};
    key.iLatestStatus = kRowTrade;
    ordertext::Put(key.cAccountNumber, account);
    ordertext::Put(key.cParticipant, participant);
    std::map<double, double> numbers;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetOrderNoFormAccCPCode(key, numbers);
    ListOrderNumbers(numbers, "No fully/partially traded order found for the specified Acc No/CP Code");
}

// Builds the contract's key from the fields, checks in the security master that the contract
// exists, and only then looks for traded orders. That way a mistyped contract is told apart from a
// valid one without trades.
void CMultipleTradeCxl::FillOrderNumbersByContract() {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER));
    auto* instruments = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_INSTRUMENT));
    if (box == nullptr || instruments == nullptr) return;
    box->ResetContent();
    std::string instrument;
    // Only reached through OnOrderNumberSetFocus with a kind other than 0, which means an entry is
    // selected.
    instruments->GetLBText(instruments->GetCurSel(), instrument);
    const std::string expiry = FieldText(*this, IDC_MTC_EXPIRY);
    const std::string strikeText = FieldText(*this, IDC_MTC_STRIKE);
    std::string optionType;
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_OPTION_TYPE)); types != nullptr && types->GetCurSel() >= 0)
        types->GetLBText(types->GetCurSel(), optionType);
    ldb_order_key_stoploss key{};
    ordertext::Put(key.cInstrumentName, instrument);
    ordertext::Put(key.cSymbol, FieldText(*this, IDC_MTC_SYMBOL));
    ordertext::Put(key.cSeries, "XX");
    int16_t year = 0, month = 0, day = 0;
    key.lExpiryDate = CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(&year, &month, &day, expiry.c_str(), nullptr, nullptr, nullptr, nullptr));
    // Hundredths by rounding: "2.01" is 201, where truncating its x 1000 / 10 gave 200 and no order.
    const int32_t strike = strikeText.empty() ? 0 : CUtility::ToHundredths(std::strtod(strikeText.c_str(), nullptr));
    // A positive strike is taken as typed. Without one, a name starting with FUT gets -1, the
    // value the records hold for futures, and an option keeps 0 or the negative number typed.
    key.lStrikePrice = strike > 0 ? strike : instrument.rfind("FUT", 0) == 0 ? -1 : strike;
    ordertext::Put(key.cOptionType, optionType.empty() ? std::string("XX") : optionType);
    ldb_contract_key contract{};
    std::memcpy(contract.cInstrumentName, key.cInstrumentName, sizeof contract.cInstrumentName);
    std::memcpy(contract.cSymbol, key.cSymbol, sizeof contract.cSymbol);
    std::memcpy(contract.cSeries, key.cSeries, sizeof contract.cSeries);
    contract.lExpiryDate = key.lExpiryDate;
    contract.lStrikePrice = key.lStrikePrice;
    std::memcpy(contract.cOptionType, key.cOptionType, sizeof contract.cOptionType);
    ldb_security_info security{};
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    // The test for the database stands first, so the code after this block can use db without
    // testing it again. No database and an unknown contract give the same message.
    if (db == nullptr || db->GetSecurityByContract(contract, &security, kMarketCO) != 0) {
        ListOrderNumbers({}, "Not a valid contract");
        return;
    }
    std::map<double, double> numbers;
    db->GetOrderNoFormAccCPCode(ORDER_CONTRACT_REQUEST{key, FieldText(*this, IDC_MTC_ACCOUNT),
                                                       FieldText(*this, IDC_MTC_PARTICIPANT), &numbers},
                                numbers);
    ListOrderNumbers(numbers, "No fully/partially traded order found for the specified Contract");
}

// Removes whatever is no digit, pasted text included. From "12a4b" with the caret at 5, two
// characters go: the text becomes "124" and the caret moves to 3.
void CMultipleTradeCxl::OnOrderNumberEditUpdate() {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER));
    if (box == nullptr || m_bFiltering) return;
    ShowStatus("");
    const std::string text = FieldText(*this, IDC_MTC_ORDER_NUMBER);
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    const int removed = static_cast<int>(text.size() - digits.size());
    if (removed == 0) return;
    const int caret = std::max(0, static_cast<int>(HIWORD(box->GetEditSel())) - removed);
    // Writing the text raises the same notifications again; the flag makes this handler and
    // OnOrderNumberEditChange ignore them.
    m_bFiltering = true;
    SetDlgItemText(IDC_MTC_ORDER_NUMBER, digits);
    box->SetEditSel(caret, caret);
    m_bFiltering = false;
}

// A number typed by hand stands on its own, so the contract, account and participant filters are
// cleared: OnGetDetails would otherwise match the order against a filter meant for another one.
// Details and trades of the former order go too.
void CMultipleTradeCxl::OnOrderNumberEditChange() {
    if (m_bFiltering) return;
    ResetContractFilter();
    SetDlgItemText(IDC_MTC_ACCOUNT, "");
    SetDlgItemText(IDC_MTC_PARTICIPANT, "");
    ClearOrderDetails();
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES))) list->DeleteAllItems();
    ShowStatus("");
}

// Looks at the character just before the caret, where a keystroke has put it. "AB-" with the caret
// at 3 becomes "AB" with the caret at 2.
void CMultipleTradeCxl::FilterAlphaNumeric(int id) {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id));
    if (edit == nullptr || m_bFiltering) return;
    ShowStatus("");
    std::string text = FieldText(*this, id);
    int start = 0, caret = 0;
    edit->GetSel(start, caret);
    if (caret <= 0 || caret > static_cast<int>(text.size())) return;
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 127 can have.
    if (std::isalnum(static_cast<unsigned char>(text[static_cast<size_t>(caret - 1)]))) return;
    text.erase(static_cast<size_t>(caret - 1), 1);
    m_bFiltering = true;
    SetDlgItemText(id, text);
    edit->SetSel(caret - 1, caret - 1);
    m_bFiltering = false;
}

// Judges the last typed character by its place: c is that character, p the caret after it and d
// the index of the first point, or -1 without one. A character that does not fit is taken out
// again.
void CMultipleTradeCxl::OnStrikePriceUpdate() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_MTC_STRIKE));
    if (edit == nullptr || m_bFiltering) return;
    std::string text = FieldText(*this, IDC_MTC_STRIKE);
    int start = 0, p = 0;
    edit->GetSel(start, p);
    // Also rules out an empty text, so text[0] below is valid.
    if (p <= 0 || p > static_cast<int>(text.size())) return;
    const char c = text[static_cast<size_t>(p - 1)];
    const size_t point = text.find('.');
    const int d = point == std::string::npos ? -1 : static_cast<int>(point);
    // Set for the whole edit because put() writes the field, which raises this update again. Both
    // returns above come before this line, so the flag cannot stay set.
    m_bFiltering = true;
    const auto put = [&](int caret) {
        SetDlgItemText(IDC_MTC_STRIKE, text);
        caret = std::min(caret, static_cast<int>(text.size()));
        edit->SetSel(caret, caret);
    };
    // A negative strike keeps eight characters, a whole one seven.
    if ((text[0] == '-' && text.size() > 8) || (d < 0 && text[0] != '-' && text.size() > 7)) {
        // put() limits the caret to the shortened text. The character judged below may be the one
        // cut off here, which is why the erase further down tests its index first.
        text.resize(text[0] == '-' ? 8 : 7);
        put(p);
    }
    // A digit may stand anywhere before the point and in the first two places after it: in "12.34"
    // p - d is 5 - 2 = 3 and passes, in "12.345" it is 4 and fails. A point passes only as the
    // first one, a minus only at the very start.
    bool accepted = (std::isdigit(static_cast<unsigned char>(c)) && (d == -1 || p - d <= 3)) ||
                    (c == '.' && d == p - 1) || (c == '-' && p == 1);
    // Refuses a digit typed in fifth place when the point stands behind it: "12345.5" with the
    // caret at 5 goes back to "1234.5".
    if (accepted && c != '.' && p == 5 && d >= 4) accepted = false;
    // A point must not leave more than two digits behind it: set after the 1 of "1234" it gives
    // "1.234", with 5 - 2 = 3 behind it, and is removed.
    if (accepted && c == '.' && static_cast<int>(text.size()) - p > 2) accepted = false;
    if (!accepted && p - 1 < static_cast<int>(text.size())) {
        text.erase(static_cast<size_t>(p - 1), 1);
        put(p);
    }
    m_bFiltering = false;
}

// Loads the trades of the entered order into m_Trades and the list, then decides whether they may
// be cancelled or modified. All rows are read first and the findings kept in flags, so the refusal
// shown depends on the order of the checks and not on the order of the rows.
void CMultipleTradeCxl::OnGetDetails() {
    if (m_PendingQueue.GetCount() > 0) {
        AfxMessageBox("There are some trades still to be sent to the host \nfor cancellation/modification.", MB_OK);
        return;
    }
    // Emptied before anything can fail, so a refused or mistyped number leaves no trades of the
    // former order behind.
    m_Trades.clear();
    ClearOrderDetails();
    ShowStatus("");
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES));
    if (list != nullptr) list->DeleteAllItems();
    const std::string account = Trimmed(FieldText(*this, IDC_MTC_ACCOUNT));
    const std::string participant = Trimmed(FieldText(*this, IDC_MTC_PARTICIPANT));
    const std::string own = OwnMemberId();
    const std::string number = FieldText(*this, IDC_MTC_ORDER_NUMBER);
    if (number.empty()) {
        ShowStatus("Order number not entered");
        Enable(IDC_MTC_CANCEL_TRADES, false);
        Enable(IDC_MTC_MODIFY_TRADES, false);
        return;
    }
    const double orderNumber = std::strtod(number.c_str(), nullptr);
    // Trades sent and not yet answered are not listed to be sent again.
    if (AwaitsAnswers(orderNumber)) {
        ShowStatus("The host has not yet answered the trades sent for this order");
        Enable(IDC_MTC_CANCEL_TRADES, false);
        Enable(IDC_MTC_MODIFY_TRADES, false);
        return;
    }
    // Remembered for the sending step: OrderRowCount and AwaitAnswers use this number and not the
    // field, whose text may have changed since.
    m_dListedOrder = orderNumber;
    bool found = false, matched = false, linked = false, spread = false, approved = false, pro = false;
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    // Zero time and zero fill number place the key before the order's first trade; each call then
    // returns the row that follows the key.
    ldb_order_key_a key{orderNumber, kRowTrade, 0, 0};
    ldb_order_info row{};
    // A read that fails ends the walk as if no row were left.
    while (db != nullptr && db->GetGTOrder(key, &row, kMarketCO) == 0) {
        if (row.iLatestStatus != kRowTrade || row.dOrderNumber != orderNumber) break;
        // The key must move on before the status test below: its "continue" would otherwise fetch
        // the same row for ever.
        key.lActivityTime = row.lActivityTime;
        key.lFillNumber = row.lFillNumber;
        if (!IsListedTradeStatus(row.iOrderTradeStatus)) continue;
        found = true;
        const std::string rowAccount = Trimmed(RowText(row.cAccountNumber, sizeof row.cAccountNumber));
        const std::string rowParticipant = Trimmed(RowText(row.cParticipant, sizeof row.cParticipant));
        // One trade that fits both filters is enough for the order to match; an empty filter fits
        // any trade. The trades that do not fit are listed all the same, since the action covers
        // the whole order.
        if ((account.empty() || account == rowAccount) && (participant.empty() || participant == rowParticipant))
            matched = true;
        // A trade of another member or a spread trade rules the whole order out, so the walk stops
        // there. Approved give-ups and Pro trades are only noted, and their rows stay on show.
        if (Trimmed(RowText(row.cBrokerId, 5)) != own) {
            linked = true;
            break;
        }
        if (row.iTradeIndicator == kTradeIsSpread) {
            spread = true;
            break;
        }
        if (row.iOrderTradeStatus == kGiveUpApproved) approved = true;
        if (row.iProClient != 1) pro = true;
        m_Trades.push_back(RecordOfTrade(row));
        if (list != nullptr) {
            const std::string symbol = RowText(row.cSymbol, sizeof row.cSymbol);
            const int at = list->InsertItem(list->GetItemCount(), std::to_string(row.lFillNumber));
            list->SetItemText(at, 1, PriceText(row.lFillPrice, gApp.m_Utility.GetSymbolPrecision(symbol), TRUE));
            list->SetItemText(at, 2, std::to_string(row.lFillQty));
            list->SetItemText(at, 3, row.iProClient == 1 ? "CLI" : "PRO");
            list->SetItemText(at, 4, RowText(row.cAccountNumber, sizeof row.cAccountNumber));
            list->SetItemText(at, 5, RowText(row.cParticipant, sizeof row.cParticipant));
        }
    }
    ldb_order_info order{};
    const bool orderFound = db != nullptr && db->GetOrderInfo(ldb_order_key_a{orderNumber, kRowOrder, 0, 0}, &order, kMarketCO) == 0;
    // Stays true when there is no order row, or when one with status 5 or 6 has nothing filled
    // today, so "not fully traded" is reported only for an order whose details were shown.
    bool fullyTraded = true;
    if (orderFound && ((order.iOrderTradeStatus != 5 && order.iOrderTradeStatus != 6) || order.lVolFilledToday > 0))
        fullyTraded = ShowOrderDetails(order);
    if (!found) {
        ShowStatus("No trade for the order number entered");
        return;
    }
    // The first failed check gives the message, so the order is one of precedence. The first four
    // also empty the list, and an empty list is refused by both send methods. The last three leave
    // the trades on show. Pro trades stand in the way of a modification only.
    const struct {
        bool failed;
        const char* text;
        bool clearDetails;
        bool clearList;
    } checks[] = {
        {!matched, "Order doesn't match with Account No/Particiant filter criteria", true, true},
        {linked, "Facility is not available to cancel/modify close out order trades of linked TM", false, true},
        {spread, "Facility is not available to cancel/modify spread order trades", false, true},
        {!orderFound, "Facility is not available to cancel/modify 2L/3L order trades", false, true},
        {!fullyTraded, "Trades can not be cancelled/ modified as order is not fully traded", false, false},
        {approved, "Facility is not available to cancel/modify give up approved trades", false, false},
        {pro && m_nMode == kModeModification, "Facility is not available to modify Pro order trades", false, false},
    };
    for (const auto& c : checks) {
        if (!c.failed) continue;
        for (int id : {IDC_MTC_NEW_ACCOUNT, IDC_MTC_NEW_PARTICIPANT}) {
            SetDlgItemText(id, "");
            Enable(id, false);
        }
        if (c.clearDetails) ClearOrderDetails();
        if (c.clearList && list != nullptr) list->DeleteAllItems();
        ShowStatus(c.text);
        return;
    }
    ShowStatus("");
    if (m_nMode == kModeCancellation) {
        Enable(IDC_MTC_CANCEL_TRADES, true);
        return;
    }
    Enable(IDC_MTC_MODIFY_TRADES, true);
    Enable(IDC_MTC_NEW_ACCOUNT, true);
    Enable(IDC_MTC_NEW_PARTICIPANT, true);
    if (list != nullptr && list->GetItemCount() > 0) {
        // The new codes start as those of the first trade, so the dealer changes just the part
        // that differs. Sent as they are, they are refused when all trades already carry them.
        SetDlgItemText(IDC_MTC_NEW_ACCOUNT, list->GetItemText(0, 4));
        SetDlgItemText(IDC_MTC_NEW_PARTICIPANT, list->GetItemText(0, 5));
    }
    if (CWidgetWnd* edit = GetDlgItem(IDC_MTC_NEW_ACCOUNT)) GotoDlgCtrl(edit);
}

// Asks once, then sends one cancellation for each trade of the order. The choice of order is
// locked before the question is shown.
void CMultipleTradeCxl::OnCancelTrades() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES));
    if (list == nullptr || list->GetItemCount() == 0) {
        if (CWidgetWnd* combo = GetDlgItem(IDC_MTC_ORDER_NUMBER)) GotoDlgCtrl(combo);
        ShowStatus("No trades available for cancellation");
        return;
    }
    EnableSelection(false);
    if (AfxMessageBox("Do you want to Cancel all the trades for this order ?", MB_YESNO) != IDYES) {
        EnableSelection(true);
        return;
    }
    // Greyed before sending, and only a new Get Details enables it again, so a second click cannot
    // send the batch twice.
    Enable(IDC_MTC_CANCEL_TRADES, false);
    if (m_Trades.empty()) {
        Enable(IDC_MTC_GET_DETAILS, true);
        Enable(IDC_MTC_ORDER_NUMBER, true);
        if (CWidgetWnd* combo = GetDlgItem(IDC_MTC_ORDER_NUMBER)) GotoDlgCtrl(combo);
        ShowStatus("No trades available for cancellation");
        return;
    }
    int lost = 0;
    // Counted before the first request goes out. Counted later, an answer already stored would be
    // in the number and the order would wait for one row too many.
    const size_t rows = OrderRowCount();
    for (const ORDER_INFO& trade : m_Trades) lost += SendTradeCancelRequest(trade) == 1 ? 0 : 1;
    AwaitAnswers(rows, static_cast<int>(m_Trades.size()) - lost);
    ShowBatchResult(lost, static_cast<int>(m_Trades.size()), "cancellation");
    EnableSelection(true);
    FocusField(IDC_MTC_CANCELLATION);
}

// Compares the failed requests with the total tried. Requests that wait in the queue count as
// sent.
void CMultipleTradeCxl::ShowBatchResult(int lost, int total, const char* action) {
    // A request that did not go is said, never reported as sent.
    if (lost == 0)
        ShowStatus(std::string("Trades successfully sent to host for ") + action);
    else
        ShowStatus(std::to_string(lost) + " of " + std::to_string(total) + " trades could not be sent to host for " +
                   action);
}

// The number of stored rows of the listed order, against which the host's answers are measured. It
// is 0 without a session, a database or a listed order.
size_t CMultipleTradeCxl::OrderRowCount() const {
    std::vector<ldb_order_info> rows;
    if (!SessionExists() || gApp.m_pDB == nullptr || m_dListedOrder == 0) return 0;
    gApp.m_pDB->ReadOrderHistory(m_dListedOrder, rows, kMarketCO);
    return rows.size();
}

// Expects one new row for each request that went or waits: with 4 rows before, 3 trades and 1
// lost, the order is free again at 6 rows. A batch with nothing sent leaves an earlier wait as it
// was. Only one order is remembered, so a new batch replaces the former one.
void CMultipleTradeCxl::AwaitAnswers(size_t rowsBefore, int sent) {
    if (sent <= 0) return;
    m_dAwaitedOrder = m_dListedOrder;
    m_nAnsweredRows = rowsBefore + static_cast<size_t>(sent);
}

// Checks on demand, when the dealer asks for the order again. Once enough rows are stored the wait
// is cleared for good; any other order is never held back.
bool CMultipleTradeCxl::AwaitsAnswers(double order) {
    if (m_dAwaitedOrder == 0 || order != m_dAwaitedOrder) return false;
    std::vector<ldb_order_info> rows;
    // Rows that cannot be read are no answer.
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->ReadOrderHistory(order, rows, kMarketCO) == 0 &&
        rows.size() >= m_nAnsweredRows)
        m_dAwaitedOrder = 0;
    return m_dAwaitedOrder != 0;
}

void CMultipleTradeCxl::FocusField(int id) {
    if (CWidgetWnd* field = GetDlgItem(id)) GotoDlgCtrl(field);
}

namespace {

// The dealer's side of a per-trade record: the buy fields for side 1, else the sell fields.
struct OwnSide {
    // References into the record, not copies: writing through them changes it, and they must not
    // outlive it. As array references they keep their sizes, so sizeof in ApplyNewCodes covers the
    // whole field.
    char (&account)[11];
    char (&participant)[13];
    char (&pan)[11];
};

OwnSide OwnSideOf(ORDER_INFO& r) {
    if (r.iTradeSide == 1) return {r.cAccountNumber, r.cTradeParticipant1, r.cTradePan1};
    return {r.cOpAccountNumber, r.cTradeParticipant2, r.cTradePan2};
}

bool IsTradeUnchanged(const ORDER_INFO& record, const std::string& account, const std::string& participant) {
    // A copy, because OwnSideOf needs a record it may change. The codes passed in must be trimmed
    // already, since only the record's side is trimmed here.
    ORDER_INFO r = record;
    const OwnSide own = OwnSideOf(r);
    return Trimmed(Text(own.account)) == account && Trimmed(Text(own.participant)) == participant;
}

// The new codes and the PAN written into the dealer's side of a copy.
ORDER_INFO ApplyNewCodes(ORDER_INFO r, const std::string& account, const std::string& participant,
                         const std::string& pan) {
    // r is the caller's copy, so the record in m_Trades keeps the old codes. The fields are zeroed
    // whole, so no tail of a longer old code stays behind a shorter new one. The other side is not
    // touched.
    const OwnSide own = OwnSideOf(r);
    std::memset(own.account, 0, sizeof own.account);
    std::memset(own.participant, 0, sizeof own.participant);
    std::memset(own.pan, 0, sizeof own.pan);
    ordertext::Put(own.account, account);
    ordertext::Put(own.participant, participant);
    ordertext::Put(own.pan, pan);
    return r;
}

}  // namespace

// Returns the text of the refusal, empty when the account passes. Empty input, the bare word
// "ACCOUNT" and the member's own id are refused. The debarred test runs only when the session has
// it switched on, and takes the symbol from the details field that ShowOrderDetails filled.
std::string CMultipleTradeCxl::CheckNewAccount(const std::string& account) const {
    if (account.empty() || account == "ACCOUNT") return ::LoadString(10067);
    if (account == OwnMemberId()) return ::LoadString(10046);
    if (SessionExists() && gApp.m_bDebarredClients != 0) {
        const std::string symbol = FieldText(*this, IDC_MTC_ORDER_SYMBOL);
        CTradeFO check;
        if (check.CheckDebarredClient(account.c_str(), symbol.c_str(), kMarketCO) == 0)
            return ::LoadString(65320) + symbol + " Symbol";
    }
    return {};
}

// Returns the refusal text, empty when the participant passes. Without a session nothing can be
// checked and it passes here; SendOrQueue then sends nothing.
std::string CMultipleTradeCxl::CheckNewParticipant(const std::string& participant) const {
    if (participant.empty() || participant == "PARTICIPANT") return ::LoadString(10007);
    if (!SessionExists()) return {};
    // The member's own id passes; any other must be an active participant of the master.
    CTradeFO check;
    if (check.ValidateParticipant(kMarketCO, 1, participant.c_str()) != 0) return {};
    std::string text;
    check.GetLastError(text, nullptr);
    return text;
}

// True for an empty m_Trades as well, as all_of is on an empty range.
bool CMultipleTradeCxl::IsAllTradesUnchanged(const std::string& account, const std::string& participant) const {
    return std::all_of(m_Trades.begin(), m_Trades.end(),
                       [&](const ORDER_INFO& r) { return IsTradeUnchanged(r, account, participant); });
}

// Tells the dealer beforehand that part of the order is left out: of three trades with one already
// on the new codes, the question names those codes and two requests go.
bool CMultipleTradeCxl::HasTradeWithNewCodes(const std::string& account, const std::string& participant) const {
    return std::any_of(m_Trades.begin(), m_Trades.end(),
                       [&](const ORDER_INFO& r) { return IsTradeUnchanged(r, account, participant); });
}

// Does nothing for a known client. For an unknown one it asks only when the order entry default is
// set to 1, and opens the client master with the account filled in.
void CMultipleTradeCxl::OfferClientMasterEntry(const std::string& account) {
    ldb_client_info client{};
    if (FindClientOfAccount(account, &client)) return;
    const bool offer = SessionExists() && gApp.m_nOrderEntryDefault2[kMarketCO] == 1;
    if (!offer || AfxMessageBox(::LoadString(65189), MB_YESNO) != IDYES) return;
    if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientMaster(kMarketCO, account);
}

// Checks the new codes, asks, finds the client's PAN and sends one modification for each trade
// that differs. The refusals that need no question come first, each putting the focus on the field
// to correct.
void CMultipleTradeCxl::OnModifyTrades() {
    ShowStatus("");
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES));
    if (list == nullptr || list->GetItemCount() == 0) {
        ShowStatus("No trades available for modification");
        return;
    }
    const std::string account = Trimmed(FieldText(*this, IDC_MTC_NEW_ACCOUNT));
    const std::string participant = Trimmed(FieldText(*this, IDC_MTC_NEW_PARTICIPANT));
    if (const std::string refusal = CheckNewAccount(account); !refusal.empty()) {
        ShowStatus(refusal);
        FocusField(IDC_MTC_NEW_ACCOUNT);
        return;
    }
    if (const std::string refusal = CheckNewParticipant(participant); !refusal.empty()) {
        ShowStatus(refusal);
        FocusField(IDC_MTC_NEW_PARTICIPANT);
        return;
    }
    if (IsAllTradesUnchanged(account, participant)) {
        ShowStatus(::LoadString(61768));
        FocusField(IDC_MTC_NEW_ACCOUNT);
        return;
    }
    std::string question;
    if (HasTradeWithNewCodes(account, participant))
        question = "Order has multiple trades with different client codes/ CP codes including " + account + "/" +
                   participant + ".\nThe change will be effective for remaining trades.\n\n";
    EnableSelection(false);
    if (AfxMessageBox(question + "Do you want to modify all the trades for this order ?", MB_YESNO) != IDYES) {
        EnableSelection(true);
        return;
    }
    if (m_Trades.empty()) {
        EnableSelection(true);
        ShowStatus("No trades available for modification");
        return;
    }
    // Comes before the lookup below, so a client entered at this prompt can be found there with
    // its PAN.
    OfferClientMasterEntry(account);
    ldb_client_info client{};
    // The PAN goes into the requests only: it is never shown or logged.
    const std::string pan = FindClientOfAccount(account, &client) ? Trimmed(Text(client.cPAN)) : std::string();
    // An unknown client and one without a PAN end here alike, before the first request, so the
    // batch is never sent in part for this reason.
    if (pan.empty()) {
        EnableSelection(true);
        ShowStatus("PAN ID is not associated with Account Number");
        FocusField(IDC_MTC_NEW_ACCOUNT);
        return;
    }
    Enable(IDC_MTC_MODIFY_TRADES, false);
    int lost = 0, sent = 0;
    const size_t rows = OrderRowCount();
    for (const ORDER_INFO& trade : m_Trades) {
        // Trades already on the new codes are left out of both counters, so the wait for answers
        // and the message cover just the requests tried.
        if (IsTradeUnchanged(trade, account, participant)) continue;
        ++sent;
        lost += SendTradeModifyRequest(ApplyNewCodes(trade, account, participant, pan)) == 1 ? 0 : 1;
    }
    AwaitAnswers(rows, sent - lost);
    ShowBatchResult(lost, sent, "modification");
    EnableSelection(true);
    FocusField(IDC_MTC_MODIFICATION);
}

// Asks only when requests still wait, since closing drops them; those already posted are not
// called back. A "no" leaves the dialog and its queue as they are.
void CMultipleTradeCxl::OnCancel() {
    if (m_PendingQueue.GetCount() > 0) {
        const char* question = m_nMode == kModeCancellation
                                   ? "There are some trades still to be sent to the host for cancellation.\nDo you "
                                     "still wish to abort the operation?"
                                   : "There are some trades still to be sent to the host for modification.\nDo you "
                                     "still wish to abort the operation?";
        if (AfxMessageBox(question, MB_YESNO) != IDYES) return;
    }
    // Left first: credit grants find the dialog through the window table, and a grant would send
    // the requests about to be dropped.
    LeaveWindowTable();
    m_PendingQueue.DeleteList();
    CDialog::OnCancel();
}

// Called from OnCancel, OnDestroy and the destructor; m_bEntered lets only the first call act.
void CMultipleTradeCxl::LeaveWindowTable() {
    if (!m_bEntered) return;
    if (SessionExists()) gApp.UnregisterWindow(WT_MULTIPLE_TRADE_CANCEL, this);
    m_bEntered = false;
}

void CMultipleTradeCxl::OnDestroy() {
    LeaveWindowTable();
    // What has not gone yet must not go after the dealer closed the dialog.
    m_PendingQueue.DeleteList();
    CDialog::OnDestroy();
}

// Takes the application's own messages before the base class sees them: credit for waiting
// requests, the loss of the queue, a contract from another window and the closing of the client
// details.
LRESULT CMultipleTradeCxl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SEND_CREDIT) return OnSendCredit(wParam, lParam);
    if (msg == WM_PENDING_QUEUE_EMPTY) return OnPendingQueueCut(wParam);
    if (msg == WM_OPEN_WINDOW) return OnOpenWindow(wParam, lParam);
    if (msg == WM_CLIENT_DETAILS_CLOSED) return OnClientDetailsClosed(wParam, lParam);
    return CDialog::WindowProc(msg, wParam, lParam);
}

// Fills only what follows the host header; the bytes before it stay as the caller set them. The
// body is built as for a cancellation, so its new volume is 0.
void CMultipleTradeCxl::FillTradeRequestBody(uint8_t* request, ORDER_INFO record) {
    uint8_t whole[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(whole, kMultiTradeCancelCode, record);
    std::memcpy(request + kHostHeaderLength, whole + kHostHeaderLength, kMultiTradeRequestLength - kHostHeaderLength);
}

int CMultipleTradeCxl::SendTradeCancelRequest(ORDER_INFO record) {
    uint8_t request[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(request, kMultiTradeCancelCode, record);
    return SendOrQueue(request);
}

int CMultipleTradeCxl::SendTradeModifyRequest(ORDER_INFO record) {
    uint8_t request[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(request, kMultiTradeModifyCode, record);
    return SendOrQueue(request);
}

// Returns 1 when the request was posted or now waits in the queue, 0 when it is lost; the batch
// loops count the zeros. Only a TCP channel is subject to credit; with any other the request is
// posted at once.
int CMultipleTradeCxl::SendOrQueue(const uint8_t* request) {
    if (!SessionExists()) return 0;
    CUtility& util = gApp.m_Utility;
    const HWND channel = gApp.GetChannelWindowHandle(kMarketCO);
    CHANNEL_INFO info;
    if (gApp.FindChannel(channel, &info) && info.bTcp) {
        // CheckSendCredit returning false does not tell whether the request was kept, so the queue
        // length decides: from 2 to 3 it waits and counts as sent, still at 2 it is lost.
        const int before = m_PendingQueue.GetCount();
        // Once one waits every later one waits behind it, so a batch leaves in list order.
        if (!util.CheckSendCredit(request, &m_PendingQueue, kMultiTradeRequestLength, kMarketCO, TRUE))
            return m_PendingQueue.GetCount() > before ? 1 : 0;
    }
    return util.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, kMultiTradeRequestLength) ? 1 : 0;
}

// Acts only on wParam 1 with requests still waiting. The number of rows to wait for drops by those
// thrown away: with 4 rows before and 3 sent it was 7, and with 2 dropped one answer, 5 rows,
// frees the order. The minimum keeps the unsigned count from wrapping below zero.
LRESULT CMultipleTradeCxl::OnPendingQueueCut(WPARAM wParam) {
    const int dropped = m_PendingQueue.GetCount();
    if (wParam != 1 || dropped == 0) return 0;
    m_PendingQueue.DeleteList();
    // What never went gets no answer.
    m_nAnsweredRows -= std::min(m_nAnsweredRows, static_cast<size_t>(dropped));
    ShowStatus(std::to_string(dropped) + " trades were not sent to host for " +
               (m_nMode == kModeCancellation ? "cancellation" : "modification") + ": the session with the host ended");
    return 0;
}

// Each credit grant lets waiting requests go out from the front of the queue.
LRESULT CMultipleTradeCxl::OnSendCredit(WPARAM, LPARAM) {
    if (SessionExists()) gApp.m_Utility.SendPendingRequests(&m_PendingQueue, kMarketCO);
    return 1;
}

// Takes a contract sent by another window, puts it into the filter fields and lists its traded
// orders. A message without usable data sets the filter back to "ALL".
LRESULT CMultipleTradeCxl::OnOpenWindow(WPARAM wParam, LPARAM lParam) {
    ORDER_ACTION_REQUEST r{};
    bool have = false;
    if (lParam != 0 && SessionExists()) {
        const void* data = nullptr;
        // The high word of wParam is the size of the data; a block shorter than the structure is
        // not read.
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof r) {
            std::memcpy(&r, data, sizeof r);
            have = true;
        }
        // Released even when the lock failed or the data was too short; r is a copy, so it stays
        // usable afterwards.
        gApp.m_Utility.ReleaseMessage(lParam, 1);
    }
    auto* instruments = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_INSTRUMENT));
    if (instruments == nullptr) return 1;
    const std::string instrument = Text(r.cInstrument);
    const std::string symbol = Text(r.cSymbol);
    const std::string expiry = Text(r.cExpiryDate);
    std::string upper = symbol;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // The field writes below are the dialog's own, not the dealer's typing: no filter runs on them.
    m_bFiltering = true;
    // "SYMBOL" in any case of letters is taken as a column heading and not as a contract. This
    // path returns early, so it has to clear the flag itself.
    if (!have || upper == "SYMBOL" || expiry.empty() || instrument.empty()) {
        instruments->SetCurSel(0);
        OnInstrumentChange();
        SetDlgItemText(IDC_MTC_ORDER_NUMBER, "");
        m_bFiltering = false;
        return 1;
    }
    const int at = instruments->FindString(-1, instrument);
    instruments->SetCurSel(at < 0 ? 0 : at);
    // Must come before the writes below: it empties the contract fields and fills the option types
    // that are searched there.
    OnInstrumentChange();
    SetDlgItemText(IDC_MTC_SYMBOL, symbol);
    SetDlgItemText(IDC_MTC_EXPIRY, expiry);
    SetDlgItemText(IDC_MTC_STRIKE, Text(r.cStrikePrice));
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_OPTION_TYPE)); types != nullptr && types->GetCount() > 0) {
        const int type = types->FindString(-1, Text(r.cOptionType));
        types->SetCurSel(type < 0 ? 0 : type);
    }
    m_bFiltering = false;
    // Runs the search the dealer would start by entering the number field, now with the new
    // contract in the filter.
    OnOrderNumberSetFocus();
    FocusField(IDC_MTC_MODIFICATION);
    return 1;
}

namespace {

// The participant edit beside an account edit.
int CompanionOf(int accountId) { return accountId == IDC_MTC_NEW_ACCOUNT ? IDC_MTC_NEW_PARTICIPANT : IDC_MTC_PARTICIPANT; }

}  // namespace

// An account without a client record leaves the participant as it is. A client without a
// participant gets the member's own id. The text is then selected whole, so typing replaces it.
void CMultipleTradeCxl::FillParticipantFromClient(int accountId) {
    ldb_client_info client{};
    if (!FindClientOfAccount(Trimmed(FieldText(*this, accountId)), &client)) return;
    const std::string participant = Text(client.cParticipant);
    const int companion = CompanionOf(accountId);
    SetDlgItemText(companion, participant.empty() ? OwnMemberId() : participant);
    if (CWidgetWnd* edit = GetDlgItem(companion)) edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

// The Down key in either account field opens the client details. The walk up the parents finds the
// field even when the key went to a window inside it, and the key is still passed on afterwards.
BOOL CMultipleTradeCxl::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_DOWN) {
        // The key's field, or the field whose part it is.
        for (CWidgetWnd* w = CWidgetWnd::FromHandle(msg->hwnd); w != nullptr && w != this; w = w->GetParent()) {
            const int id = static_cast<int>(w->GetDlgCtrlID());
            if (id != IDC_MTC_ACCOUNT && id != IDC_MTC_NEW_ACCOUNT) continue;
            // Set before the dialog opens, because OnClientDetailsClosed has nothing else to tell
            // it which account field asked.
            m_nClientTarget = id == IDC_MTC_NEW_ACCOUNT ? 2 : 1;
            if (IClientDialogs* dialogs = GetClientDialogs())
                dialogs->ShowClientDetails(WT_MULTIPLE_TRADE_CANCEL, kMarketCO, GetSafeHwnd());
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// Puts the chosen client's codes into the pair of fields that asked. Nothing is taken when the low
// word of wParam is 1 or the data is too short, and an empty code leaves its field unchanged. The
// focus goes back to the account field either way.
LRESULT CMultipleTradeCxl::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    const int target = m_nClientTarget == 2 ? IDC_MTC_NEW_ACCOUNT : IDC_MTC_ACCOUNT;
    if (LOWORD(wParam) != 1 && lParam != 0 && SessionExists()) {
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof(ldb_client_info)) {
            ldb_client_info client{};
            std::memcpy(&client, data, sizeof client);
            const std::string account = Text(client.cAccountNumber);
            const std::string participant = Text(client.cParticipant);
            if (!account.empty()) SetDlgItemText(target, account);
            if (!participant.empty()) SetDlgItemText(CompanionOf(target), participant);
            if (CWidgetWnd* edit = GetDlgItem(target)) edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        }
    }
    // Outside the block above, so the message is released also when its data was not wanted.
    if (lParam != 0 && SessionExists()) gApp.m_Utility.ReleaseMessage(lParam, 1);
    FocusField(target);
    return 0;
}
