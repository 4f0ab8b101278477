/*
 * Runs a modal dialog that asks the host for one contract's trading movement by time interval and
 * lists the answer. OnSearch has FindContract turn the fields into a database key, CheckContract
 * test the result against the active markets, and SendRequest post the request to that market's
 * channel. Answers come back as WM_HOST_DATA through WindowProc to OnHostData, which hands them to
 * ShowAnswerCM or ShowAnswerCO. One search may take several answers: m_bPending stays set and the
 * fields stay closed until an answer that is not completely full, or an error, ends it. m_nToken,
 * set by FindContract, is needed later by the CO request and by the CO price format.
 */
#include "inquiry/marketmovement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/listcolumns.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;
namespace mw = movement_wire;

namespace {

constexpr int16_t kMovementRequest = 1100;
constexpr int16_t kMovementAnswer = 1101;
constexpr UINT kMmStrNotValid = 61230;
constexpr UINT kMmStrNoCM = 65081;
constexpr UINT kMmStrNoCO = 65082;
constexpr UINT kMmStrSuspended = 10028;
constexpr const char* kMmSending = "Sending Request To The Host ";

// As FindContract and SendRequest read them: market type, instrument, symbol, series, expiry,
// strike and option type.
constexpr int kMmContractFields[] = {1034, 1047, 1040, 1041, 1042, 1043, 1044};
// Output fields: disabled when the dialog opens and emptied by each search that starts.
constexpr int kMmResultEdits[] = {IDC_MM_HIGH,         IDC_MM_LOW,      IDC_MM_OPEN,    IDC_MM_LAST,
                                  IDC_MM_TOTAL_BUY,    IDC_MM_TOTAL_SELL, IDC_MM_TOTAL_TRADED,
                                  IDC_MM_HIGH_OI,      IDC_MM_LOW_OI,   IDC_MM_OPENING_OI};

struct MmColumn {
    const char* title;
    int width;
};
// The order here is the order of the cells ShowAnswerCM passes to InsertRow, and the length must
// agree with the 6 in SetColumns.
constexpr MmColumn kMmColumnsCM[] = {{"Time Interval", 100}, {"Buy Order Qty", 100}, {"Sell Order Qty", 100},
                                     {"Trade Qty", 100},     {"High Price", 100},    {"Low Price", 100}};
// Nine columns, in the order of ShowAnswerCO's cells; SetColumns carries the same 9.
constexpr MmColumn kMmColumnsCO[] = {{"Interval", 65},   {"Buy Qty", 65},        {"Sell Qty", 65},
                                     {"Trd Qty", 65},    {"High Price", 65},     {"Low Price", 65},
                                     {"Last Trd Price", 65}, {"Open Interest", 65}, {"Change in OI", 65}};

// The one dialog on screen, not owned: set in OnInitDialog and cleared in OnDestroy, or in the
// destructor if it still points there. Install tests it to refuse a second dialog.
CMarketMovement* g_pOpenMovement = nullptr;

// Market 0 is CM and 1 is CO. Without a session the answer is false before gApp's market table is
// touched.
bool MmMarketActive(int market) {
    return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1;
}

std::string MmFormat(const char* format, double value) {
    // snprintf cuts a longer result to 63 characters and still ends it with a NUL.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string MmNumber(int32_t value) { return std::to_string(value); }

// The eight bytes are read as a big-endian integer and their bits copied into a double; memcpy
// does this without breaking the aliasing rules.
double MmDoubleAt(const uint8_t* p) {
    uint64_t bits = ReadBE64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int32_t MmI32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }
int16_t MmI16(const uint8_t* p) { return static_cast<int16_t>(ReadBE16(p)); }

// The records an answer may be read for: no more than the limit, nor than its bytes hold.
int MmRecordsToRead(const uint8_t* msg, size_t length, int limit, size_t recordSize) {
    // Needed before the subtraction below: the sizes are unsigned, so a shorter message would wrap
    // round to a huge number of records.
    if (length < mw::kFirstRecord) return 0;
    const int claimed = MmI16(msg + mw::kRecordCount);
    // The division drops a record that came only in part.
    const int held = static_cast<int>((length - mw::kFirstRecord) / recordSize);
    // A negative claim becomes 0. With a limit of 20, a claim of 30 and bytes for 12 records, 12
    // are read.
    return std::clamp(claimed, 0, std::min(limit, held));
}

// "HH:MM:SS" of the interval's start; CM keeps "HH:MM" and three blanks, CO "HH:MM".
std::string MmIntervalText(int32_t start, int number, int minutes, bool co) {
    char time[16] = {};
    // Interval number 3 of 15 minutes starts 3 * 15 * 60 = 2700 seconds after start.
    CUtility::FormatDateTime(start + number * minutes * 60, nullptr, time);
    std::string text(time, strnlen(time, sizeof time));
    if (text.size() >= 5) text = text.substr(0, 5) + (co ? "" : "   ");
    return text;
}

}  // namespace

CMarketMovement::CMarketMovement(CWidgetWnd* parent) : CDialogTemplate(IDD_MARKET_MOVEMENT, parent) {
    m_SymbolEdit.EnableAutoComplete(TRUE);
}

CMarketMovement::~CMarketMovement() {
    // Repeats OnDestroy's clean-up for a dialog that goes away without it; after OnDestroy both
    // tests fail and nothing is undone twice.
    if (g_pOpenMovement == this) g_pOpenMovement = nullptr;
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_MARKET_MOVEMENT, this);
}

void CMarketMovement::Install() {
    VEVARORADEre::SetCommandTarget(ID_MARKET_MOVEMENT, [](CWnd* parent, int) {
        // With a dialog already open the command counts as handled and no second one is made.
        if (g_pOpenMovement != nullptr) return true;
        // The dialog lives on the stack for the length of DoModal, so pointers to it must be
        // dropped by the time it closes. DoModal's -1 is reported as a command not carried out.
        CMarketMovement dialog(dynamic_cast<CWidgetWnd*>(parent));
        return dialog.DoModal() != -1;
    });
}

CMarketMovement* CMarketMovement::Open() { return g_pOpenMovement; }

void CMarketMovement::Enable(int id, bool on) {
    // An id without a control is passed over, so callers need not check which controls the
    // template has.
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CMarketMovement::SetText(int id, const std::string& text) { SetDlgItemText(id, text); }

std::string CMarketMovement::Text(int id, size_t limit) const {
    std::string text;
    GetDlgItemText(id, text);
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Shows why a search was refused, with a beep, and closes print and save, as the search has
// already emptied the list.
void CMarketMovement::Status(UINT stringId) {
    SetText(IDC_MM_STATUS, LoadString(stringId));
    MessageBeep(MB_OK);
    Enable(IDC_MM_PRINT, false);
    Enable(IDC_MM_SAVE, false);
}

BOOL CMarketMovement::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    g_pOpenMovement = this;
    // A negative result means the window was not registered; m_bRegistered remembers this so that
    // only a successful registration is undone.
    if (SessionExists()) m_bRegistered = gApp.RegisterWindow(WT_MARKET_MOVEMENT, this) >= 0;

    // The contract to start from; the option chain's when it is the source (with nothing selected
    // there, the dialog goes on with an empty contract).
    CONTRACT_SELECTION selected{};
    if (SessionExists() && gApp.IsOptionChainActive() != 1) gApp.m_Utility.GetSelectedContract(&selected);
    const std::string letter(selected.cMarketLetter, strnlen(selected.cMarketLetter, sizeof selected.cMarketLetter));
    // A contract of market types 5, 6 or 7 is dropped and the dialog starts as if nothing were
    // selected.
    if (!letter.empty() && (letter == CUtility::GetMarketTypeLetter(5) || letter == CUtility::GetMarketTypeLetter(6) ||
                            letter == CUtility::GetMarketTypeLetter(7)))
        selected = CONTRACT_SELECTION{};
    for (int id : kMmResultEdits) Enable(id, false);

    const std::string symbol(selected.cSymbol, strnlen(selected.cSymbol, sizeof selected.cSymbol));
    // Stays 0 for a blank symbol or an instrument the database does not find, and 0 means there is
    // no contract to keep. Codes 1 to 200 belong to CM, higher ones to CO.
    int code = 0;
    if (!symbol.empty() && symbol != " ") {
        ldb_instrument_info info{};
        if (gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(selected.cInstrumentName, &info) == 0)
            code = info.iInstrumentNumber;
    }
    const bool cm = MmMarketActive(0), co = MmMarketActive(1);
    FillMarketTypeCombo(0, 0x2);
    bool useCO = true;
    bool keep = code != 0;
    if (cm && co) {
        FillInstrumentCombo(controls::CSF_CASH | controls::CSF_FUTURES | controls::CSF_OPTIONS);
        // A known contract decides by its code, otherwise the session's current market does. Code
        // 150 gives the CM layout and code 201 the CO layout whatever m_nMarket is; code 0 gives
        // CM when m_nMarket is 0, else CO.
        useCO = !((gApp.m_nMarket.load() == 0 && code == 0) || (code >= 1 && code <= 200));
    } else if (cm) {
        if (code > 200) {
            // The selected contract belongs to the market that is not active, so the user is told
            // and the fields start without it.
            AfxMessageBox(LoadString(kMmStrNoCO), MB_OK | MB_ICONWARNING);
            keep = false;
        }
        FillInstrumentCombo(controls::CSF_CASH);
        useCO = false;
    } else {
        // This branch is also taken when neither market is active; useCO then stays true.
        if (code >= 1 && code <= 200) {
            AfxMessageBox(LoadString(kMmStrNoCM), MB_OK | MB_ICONWARNING);
            keep = false;
        }
        FillInstrumentCombo(controls::CSF_FUTURES | controls::CSF_OPTIONS);
    }
    if (useCO) {
        SetUpLayout(true, keep);
    } else {
        // Must follow FillInstrumentCombo, because the instrument is chosen by searching the items
        // already in the combo.
        FillFromContractCM(keep ? selected : CONTRACT_SELECTION{});
        SetUpLayout(false, keep);
    }
    LimitContractFields();
    // The new style is added to the present ones, which a plain set would lose.
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MM_LIST)))
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // Nothing to print or save yet; EnableSearchControls(true) opens both once a search has ended.
    Enable(IDC_MM_PRINT, false);
    Enable(IDC_MM_SAVE, false);
    return TRUE;
}

void CMarketMovement::SetUpLayout(bool co, bool keepContract) {
    if (co) {
        // Series is a CM field; a CO contract is keyed by expiry, strike and option type instead.
        Enable(1041, false);
        // The base takes the selected contract over; without one the first future is offered.
        if (!keepContract || FillFromSelectedContract() != 1) {
            // Looks for the item whose data is 201 and falls back to the first item if nothing is
            // selected after that.
            if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(1047))) {
                for (int i = 0; i < c->GetCount(); ++i)
                    if (static_cast<int>(c->GetItemData(i)) == 201) c->SetCurSel(i);
                if (c->GetCurSel() < 0 && c->GetCount() > 0) c->SetCurSel(0);
            }
            // Setting the selection from code sends no CBN_SELCHANGE, so the fields that depend on
            // the instrument are updated by hand.
            OnSelChangeInstrument();
        }
    }
    SetColumns(co);
}

void CMarketMovement::FillFromContractCM(const CONTRACT_SELECTION& c) {
    const std::string symbol(c.cSymbol, strnlen(c.cSymbol, sizeof c.cSymbol));
    const std::string series(c.cSeries, strnlen(c.cSeries, sizeof c.cSeries));
    SetText(1040, symbol);
    SetText(1041, series);
    // An empty contract stands for instrument 1, so the dialog opens on a cash instrument.
    int code = symbol.empty() ? 1 : CUtility::LookupInstrumentNumber(std::string(c.cInstrumentName));
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1047))) {
        for (int i = 0; i < combo->GetCount(); ++i)
            if (static_cast<int>(combo->GetItemData(i)) == code) combo->SetCurSel(i);
        // If no item carries the code and nothing was selected before, the first item is taken.
        if (combo->GetCurSel() < 0 && combo->GetCount() > 0) combo->SetCurSel(0);
    }
    // Matches what FindContract reads for a cash contract: symbol and series, but no expiry,
    // strike or option type.
    Enable(1040, true);
    Enable(1041, true);
    Enable(1042, false);
    Enable(1043, false);
    Enable(1044, false);
}

void CMarketMovement::SetColumns(bool co) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MM_LIST));
    if (list == nullptr) return;
    // These counts bound the loop over the column tables below; a count larger than its table
    // would read past the end.
    const int want = co ? 9 : 6;
    // The column count alone tells which layout is up. Returning here also keeps the rows, so a
    // further answer to the same search adds to those already listed; a change of layout clears
    // them.
    if (list->GetColumnCount() == want) return;
    list->DeleteAllItems();
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
    const MmColumn* columns = co ? kMmColumnsCO : kMmColumnsCM;
    for (int i = 0; i < want; ++i)
        controls::InsertFittedColumn(list, i, columns[i].title, LVCFMT_CENTER, columns[i].width);
}

// Closes the dialog's inputs while a search is pending and reopens them when it ends.
void CMarketMovement::EnableSearchControls(bool on) {
    if (on) {
        // The fields open by the instrument, keeping what they hold.
        const int t = GetSelectedInstrumentType();
        Enable(1034, true);
        Enable(1047, true);
        // Type 0 leaves symbol and all below it closed. A cash type opens symbol and series, a
        // future symbol and expiry, and an option adds strike and option type.
        Enable(1040, t != 0);
        Enable(1041, t >= 1 && t <= controls::kLastCashCode);
        Enable(1042, t > controls::kLastCashCode);
        Enable(1043, t > controls::kLastFuturesCode);
        Enable(1044, t > controls::kLastFuturesCode);
    } else {
        for (int id : kMmContractFields) Enable(id, false);
    }
    // Exit is left out, so the dialog can still be closed while an answer is awaited.
    for (int id : {IDC_MM_LIST, IDC_MM_SEARCH, IDC_MM_PRINT, IDC_MM_SAVE}) Enable(id, on);
}

// The base is not called, so OK searches and leaves the dialog open; Exit is what ends it, in
// OnCommand.
void CMarketMovement::OnOK() { OnSearch(); }

BOOL CMarketMovement::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_MM_SEARCH: OnSearch(); return TRUE;
        case IDC_MM_PRINT: OnPrint(); return TRUE;
        case IDC_MM_SAVE: OnSave(); return TRUE;
        case IDC_MM_EXIT: EndDialog(IDOK); return TRUE;
        default: break;
        }
    }
    // Handled here without the base, since the instruments offered depend on which markets are
    // active. Other selection changes, the instrument's included, go on to the base.
    if (id == 1034 && code == CBN_SELCHANGE) {
        OnSelChangeMarketTypeMM();
        return TRUE;
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

void CMarketMovement::OnSelChangeMarketTypeMM() {
    const int type = CAppSession::GetMarketTypeCode(Text(1034, 15));
    const bool cm = MmMarketActive(0), co = MmMarketActive(1);
    // Market types other than 0 and 1 offer cash instruments alone, whichever markets are active.
    if (type != 0 && type != 1) {
        FillInstrumentCombo(controls::CSF_CASH);
    } else {
        FillInstrumentCombo(cm && co ? (controls::CSF_CASH | controls::CSF_FUTURES | controls::CSF_OPTIONS)
                            : cm     ? controls::CSF_CASH
                                     : (controls::CSF_FUTURES | controls::CSF_OPTIONS));
    }
    // The refilled combo may hold a different instrument, so the dependent fields are brought into
    // line last.
    OnSelChangeInstrument();
}

LRESULT CMarketMovement::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CDialogTemplate::WindowProc(msg, wParam, lParam);
}

void CMarketMovement::OnDestroy() {
    // Both references are dropped before the base's handling, and the cleared flag keeps the
    // destructor from unregistering a second time.
    if (g_pOpenMovement == this) g_pOpenMovement = nullptr;
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_MARKET_MOVEMENT, this);
    m_bRegistered = false;
    CDialogTemplate::OnDestroy();
}

// ---- search ----

int CMarketMovement::FindContract() {
    // Returns 1 for a token up to 1000, 2 for a higher one, 3 for a higher one whose first market
    // status is 3, and -2 when there is no database or no such contract. m_nToken changes only
    // when the lookup succeeds.
    ldb_contract_key key{};
    const int type = GetSelectedInstrumentType();
    // Clears the field first and copies at most width - 1 characters, so the key's texts are
    // NUL-terminated and longer input is cut.
    auto put = [](char* field, size_t width, const std::string& text) {
        std::memset(field, 0, width);
        std::memcpy(field, text.data(), std::min(text.size(), width - 1));
    };
    put(key.cInstrumentName, sizeof key.cInstrumentName, GetUpperText(1047));
    put(key.cSymbol, sizeof key.cSymbol, GetUpperText(1040));
    // Types up to 200 are cash, 201 to 1000 futures and above 1000 options; each kind fills the
    // parts of the key it lacks with fixed values.
    if (type > 200) {
        const std::string expiry = GetUpperText(1042);
        // The expiry field's text gives a date, to which the time of day is added before it can
        // serve as the key's expiry.
        key.lExpiryDate = CUtility::AddExpiryTimeOfDay(
            CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, expiry.c_str(), nullptr, nullptr, nullptr, nullptr));
        put(key.cSeries, sizeof key.cSeries, "XX");
        key.iCALevel = 99;
        if (type > 1000) {
            // A strike is hundredths whatever the decimals shown: a 4-decimal option's "81.0000"
            // is 8100, where its digits alone would read 810000.
            key.lStrikePrice = CUtility::ToHundredths(std::atof(Text(1043, 11).c_str()));
            put(key.cOptionType, sizeof key.cOptionType, GetUpperText(1044));
        } else {
            // A future has neither strike nor option type, so the key carries -1 and "XX" in their
            // place.
            key.lStrikePrice = -1;
            put(key.cOptionType, sizeof key.cOptionType, "XX");
        }
    } else {
        put(key.cSeries, sizeof key.cSeries, GetUpperText(1041));
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        put(key.cOptionType, sizeof key.cOptionType, "XX");
        key.iCALevel = 0;
    }
    ldb_security_info s{};
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByContract(key, &s, 0) != 0) return -2;
    m_nToken = s.lToken;
    // Decided before the status test, so a token up to 1000 is never reported as 3.
    if (s.lToken <= 1000) return 1;
    // The first status entry is the normal market's.
    return s.MarketTypes[0].iStatus == 3 ? 3 : 2;
}

// Returns 1 when the search may go on, otherwise 0 with the reason in the status field. The market
// found from the token must be active and agree with the chosen instrument's type: result 1 with
// type 201 is refused, as SendRequest picks its request by type.
int CMarketMovement::CheckContract(int found) {
    const int type = GetSelectedInstrumentType();
    switch (found) {
    case 1:
        if (MmMarketActive(0) && type <= 200) return 1;
        Status(kMmStrNoCM);
        return 0;
    case 2:
        if (MmMarketActive(1) && type > 200) return 1;
        Status(kMmStrNoCO);
        return 0;
    case 3: Status(kMmStrSuspended); return 0;
    // Takes FindContract's -2.
    default: Status(kMmStrNotValid); return 0;
    }
}

void CMarketMovement::OnSearch() {
    // A second request would mix its answers with those of the first, as both fill the same list.
    if (m_bPending) return;
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MM_LIST))) list->DeleteAllItems();
    for (int id : kMmResultEdits) SetText(id, "");
    // A refused contract leaves the old results cleared and the fields open for correction.
    if (CheckContract(FindContract()) != 1) return;
    EnableSearchControls(false);
    SendRequest();
    m_bPending = 1;
    // The control that had the focus may just have been disabled; Exit is still enabled and can
    // take the keyboard.
    if (CWidgetWnd* exit = GetDlgItem(IDC_MM_EXIT)) exit->SetFocus();
    SetText(IDC_MM_STATUS, kMmSending);
}

void CMarketMovement::SendRequest() {
    const int type = GetSelectedInstrumentType();
    const int16_t marketType = static_cast<int16_t>(CAppSession::GetMarketTypeCode(Text(1034, 15)));
    // Writes the common header over the start of the request. It is copied as it lies in memory,
    // in the machine's byte order, unlike the numbers after it, which are written big-endian.
    auto header = [](uint8_t* out, int length) {
        HOST_MSG_HEADER h{};
        h.cAlphaChar[0] = h.cAlphaChar[1] = ' ';
        h.nTransactionCode = kMovementRequest;
        h.nErrorCode = 0;
        h.nMessageLength = static_cast<int16_t>(length);
        std::memcpy(out, &h, sizeof h);
    };
    // CheckContract has already made sure that one of the two branches applies; if neither did,
    // nothing would be posted.
    if (MmMarketActive(0) && type < 201) {
        uint8_t r[mw::kRequestLengthCM];
        // Blanks are the padding of the text fields: a symbol "ABC" takes bytes 40 to 42 and
        // leaves 43 to 49 blank, with no NUL. The header must be written after this fill.
        std::memset(r, ' ', sizeof r);
        header(r, mw::kRequestLengthCM);
        const std::string symbol = GetUpperText(1040), series = GetUpperText(1041);
        // Longer texts are cut to 10 and 2 bytes so that they cannot run into the next field.
        std::memcpy(r + 40, symbol.data(), std::min<size_t>(symbol.size(), 10));
        std::memcpy(r + 50, series.data(), std::min<size_t>(series.size(), 2));
        WriteBE16(r + 52, static_cast<uint16_t>(marketType));
        gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(0), WM_SEND_TO_HOST, 0, r, sizeof r);
    } else if (MmMarketActive(1) && type >= 201) {
        uint8_t r[mw::kRequestLengthCO];
        std::memset(r, ' ', sizeof r);
        header(r, mw::kRequestLengthCO);
        // CO names the contract by its token instead of its texts, so FindContract must have run
        // for the contract now in the fields.
        WriteBE32(r + 40, static_cast<uint32_t>(m_nToken));
        WriteBE16(r + 44, static_cast<uint16_t>(marketType));
        gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, r, sizeof r);
    }
}

// ---- answers ----

LRESULT CMarketMovement::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // A message that cannot be locked is dropped here without a release; past this point the one
    // release at the end covers all paths.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) return 1;
    const auto* msg = static_cast<const uint8_t*>(data);
    // wParam carries the length in its high word and the market in the lowest byte.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(LOWORD(wParam) & 0xFF);
    int16_t code = 0, error = 0;
    // A message shorter than a header leaves code at 0, which is not the answer's code, so it is
    // released unread.
    if (length >= sizeof(HOST_MSG_HEADER)) {
        std::memcpy(&code, msg + 10, 2);
        std::memcpy(&error, msg + 12, 2);
    }
    if (code == kMovementAnswer) {
        if (error != 0) {
            // The error text lies at a different offset in each market's message.
            ShowHostError(msg, length, market == 0 ? mw::kErrorTextCM : mw::kErrorTextCO);
            // An error ends the request as the last answer would.
            m_bPending = 0;
            EnableSearchControls(true);
        } else if (market == 0 || market == 1) {
            if (market == 0)
                ShowAnswerCM(msg, length);
            else
                ShowAnswerCO(msg, length);
            // Still pending means the answer was full and another is to follow, so the fields stay
            // closed.
            if (!m_bPending) EnableSearchControls(true);
        }
        // Comes after EnableSearchControls, which would open the market type again.
        Enable(1034, false);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CMarketMovement::ShowHostError(const uint8_t* msg, size_t length, size_t at) {
    // The host's text is read within what came, up to its first NUL, and shown as plain text.
    std::string text;
    // A message that ends before the text's offset gives an empty status. Bytes outside printable
    // ASCII become blanks.
    for (size_t i = at; i < std::min(length, at + mw::kErrorTextLength) && msg[i] != 0; ++i)
        text += static_cast<char>(msg[i] >= 0x20 && msg[i] < 0x7F ? msg[i] : ' ');
    SetText(IDC_MM_STATUS, text);
}

void CMarketMovement::InsertRow(const std::vector<std::string>& cells) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MM_LIST));
    if (list == nullptr || cells.empty()) return;
    // Searches back from the end for the row's place by its time text. Times have a fixed width,
    // so text order is time order within a day: with "09:15" and "09:45" listed, "09:30" goes to
    // index 1. Equal times keep their order of arrival.
    int at = list->GetItemCount();
    while (at > 0 && list->GetItemText(at - 1, 0) > cells[0]) --at;
    // The remaining cells are set at the index the list returns, not the one asked for.
    at = list->InsertItem(at, cells[0]);
    if (at < 0) return;
    for (size_t c = 1; c < cells.size(); ++c) list->SetItemText(at, static_cast<int>(c), cells[c]);
}

void CMarketMovement::ShowAnswerCM(const uint8_t* msg, size_t length) {
    SetColumns(false);
    // Does nothing on a second answer with the same layout, so the rows of the first remain.
    const int count = MmRecordsToRead(msg, length, mw::kRecordsCM, mw::kRecordSizeCM);
    const int claimed = length >= mw::kFirstRecord ? MmI16(msg + mw::kRecordCount) : 0;
    // The search goes on only after an answer that both claims and holds exactly kRecordsCM
    // records. A shorter, longer or cut-off one is the last, which OnHostData sees from
    // m_bPending.
    if (claimed != mw::kRecordsCM || count != mw::kRecordsCM) {
        m_bPending = 0;
        if (CWidgetWnd* list = GetDlgItem(IDC_MM_LIST)) list->SetFocus();
        SetText(IDC_MM_STATUS, "");
    }
    // Checked after the block above, so that even a message too short to show ends the search.
    if (length < mw::kFirstRecord) return;
    const int32_t start = MmI32(msg + mw::kStartTime);
    const int minutes = MmI16(msg + mw::kIntervalMinutes);
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + mw::kFirstRecord + mw::kRecordSizeCM * static_cast<size_t>(i);
        // Within a record, bytes 2 and 4 hold the row marker and interval number, followed by
        // three 8-byte quantities and two 4-byte prices.
        const double buy = MmDoubleAt(r + 6), sell = MmDoubleAt(r + 14), traded = MmDoubleAt(r + 22);
        // Prices come as whole hundredths: 12345 is shown as 123.45.
        const double high = MmI32(r + 30) / 100.0, low = MmI32(r + 34) / 100.0;
        // A marker other than 0 is one interval and becomes a row. With 0 the record carries the
        // totals for the fields above the list, while open and last come from the message's fixed
        // part.
        if (MmI16(r + 2) != 0) {
            InsertRow({MmIntervalText(start, MmI16(r + 4), minutes, false), MmFormat("%.0f", buy), MmFormat("%.0f", sell),
                       MmFormat("%.0f", traded), MmFormat("%.2f", high), MmFormat("%.2f", low)});
        } else {
            SetText(IDC_MM_TOTAL_TRADED, MmFormat("%.0f", traded));
            SetText(IDC_MM_TOTAL_BUY, MmFormat("%.0f", buy));
            SetText(IDC_MM_TOTAL_SELL, MmFormat("%.0f", sell));
            SetText(IDC_MM_HIGH, MmFormat("%.2f", high));
            SetText(IDC_MM_LOW, MmFormat("%.2f", low));
            SetText(IDC_MM_OPEN, MmFormat("%.2f", MmI32(msg + mw::kOpenPrice) / 100.0));
            SetText(IDC_MM_LAST, MmFormat("%.2f", MmI32(msg + mw::kLastPrice) / 100.0));
        }
    }
}

void CMarketMovement::ShowAnswerCO(const uint8_t* msg, size_t length) {
    SetColumns(true);
    const int count = MmRecordsToRead(msg, length, mw::kRecordsCO, mw::kRecordSizeCO);
    const int claimed = length >= mw::kFirstRecord ? MmI16(msg + mw::kRecordCount) : 0;
    // A short answer ends the series; so does one claiming more than the limit or than its bytes
    // hold, read within both, as no well-formed answer can follow it.
    if (claimed != mw::kRecordsCO || count != mw::kRecordsCO) {
        m_bPending = 0;
        if (CWidgetWnd* list = GetDlgItem(IDC_MM_LIST)) list->SetFocus();
        SetText(IDC_MM_STATUS, "");
    }
    if (length < mw::kFirstRecord) return;
    std::string format;
    // The decimals follow the token of the last successful lookup. priceFormat points into format,
    // which must stay unchanged while the rows are written.
    BuildFloatFormat(format, -1, gApp.m_Utility.GetTokenPrecision(m_nToken), TRUE);
    const char* priceFormat = format.c_str();
    const int32_t start = MmI32(msg + mw::kStartTime);
    const int minutes = MmI16(msg + mw::kIntervalMinutes);
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + mw::kFirstRecord + mw::kRecordSizeCO * static_cast<size_t>(i);
        // These fields lie four bytes further on than in a CM record, the marker at 6 and the
        // interval number at 8 included.
        const double buy = MmDoubleAt(r + 10), sell = MmDoubleAt(r + 18), traded = MmDoubleAt(r + 26);
        // The divisor is 100 whatever decimals priceFormat shows: 8100 is 81, written "81.0000"
        // with four decimals.
        const double high = MmI32(r + 34) / 100.0, low = MmI32(r + 38) / 100.0, last = MmI32(r + 42) / 100.0;
        // The same marker rule as in ShowAnswerCM; rows here add last price, open interest and its
        // change, the latter two as plain integers.
        if (MmI16(r + 6) != 0) {
            InsertRow({MmIntervalText(start, MmI16(r + 8), minutes, true), MmFormat("%.0f", buy), MmFormat("%.0f", sell),
                       MmFormat("%.0f", traded), MmFormat(priceFormat, high), MmFormat(priceFormat, low),
                       MmFormat(priceFormat, last), MmNumber(MmI32(r + 46)), MmNumber(MmI32(r + 50))});
        } else {
            SetText(IDC_MM_TOTAL_TRADED, MmFormat("%.0f", traded));
            SetText(IDC_MM_TOTAL_BUY, MmFormat("%.0f", buy));
            SetText(IDC_MM_TOTAL_SELL, MmFormat("%.0f", sell));
            SetText(IDC_MM_HIGH, MmFormat(priceFormat, high));
            SetText(IDC_MM_LOW, MmFormat(priceFormat, low));
            SetText(IDC_MM_OPEN, MmFormat(priceFormat, MmI32(msg + mw::kOpenPrice) / 100.0));
            SetText(IDC_MM_LAST, MmFormat(priceFormat, MmI32(msg + mw::kLastPrice) / 100.0));
            // CM answers have no open interest, so these three fields are filled for CO alone,
            // from the message's fixed part.
            SetText(IDC_MM_HIGH_OI, MmNumber(MmI32(msg + mw::kHighOI)));
            SetText(IDC_MM_LOW_OI, MmNumber(MmI32(msg + mw::kLowOI)));
            SetText(IDC_MM_OPENING_OI, MmNumber(MmI32(msg + mw::kOpeningOI)));
        }
    }
}
