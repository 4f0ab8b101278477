/*
 * Runs the page on which one offline order is entered or changed, together with the helpers for
 * its combo boxes, price boxes and client lookup. SetLine starts each use: it resets the controls
 * for the market, then shows an existing record or asks a visible contract window for a contract,
 * which Prefill takes in. While the user edits, OnCommand sends notifications to rule methods that
 * empty and enable dependent fields, and to filters that strike out refused characters. Accepting
 * builds an ORDER_INFO from the controls, checks it and hands it to the owning sheet. The rules
 * read the controls themselves, so code that selects an entry runs the matching rule before it
 * writes the fields that rule empties.
 */
#include "offline/offlnedit.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "marketwatch/marketwatch.h"
#include "offline/offlnord.h"
#include "offline/offlnordhelper.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/otinitiator.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace resources;
using namespace controls;

namespace offlnedit {

// Gives nullptr when the page has no such control or the control is not a combo box. The helpers
// below check for that, while the page's own methods use the result directly for the combos they
// count on.
CComboBox* Combo(const CWidgetWnd& page, int id) { return dynamic_cast<CComboBox*>(page.GetDlgItem(id)); }

// Replaces the list and ties a number to each text, which SelectData and SelectedData work with.
// Nothing is selected afterwards, so the caller picks the starting entry.
void Fill(const CWidgetWnd& page, int id, OfflnComboEntries entries) {
    CComboBox* c = Combo(page, id);
    if (c == nullptr) return;
    c->ResetContent();
    for (const auto& [text, data] : entries) {
        const int i = c->AddString(text);
        if (i >= 0) c->SetItemData(i, static_cast<DWORD_PTR>(data));
    }
}

// Selects the first entry carrying `data`. When there is none the old selection is dropped, so a
// value the list does not know never leaves the previous choice standing. It runs no rule: callers
// follow it with the matching On...Change method where one is needed.
bool SelectData(const CWidgetWnd& page, int id, int data) {
    CComboBox* c = Combo(page, id);
    if (c == nullptr) return false;
    for (int i = 0; i < c->GetCount(); ++i)
        if (static_cast<int>(c->GetItemData(i)) == data) {
            c->SetCurSel(i);
            return true;
        }
    c->SetCurSel(-1);
    return false;
}

// Gives -1 both for a missing combo and for no selection. OnOK relies on this to refuse an unmade
// choice, and BuildOrderRecord stores the -1 as it is.
int SelectedData(const CWidgetWnd& page, int id) {
    CComboBox* c = Combo(page, id);
    if (c == nullptr || c->GetCurSel() < 0) return -1;
    return static_cast<int>(c->GetItemData(c->GetCurSel()));
}

// Reads the chosen list entry, not text typed into the edit part; with no selection it is empty.
std::string SelectedText(const CWidgetWnd& page, int id) {
    CComboBox* c = Combo(page, id);
    std::string text;
    if (c != nullptr && c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), text);
    return text;
}

// The first entry is a text from the resources and is the one selected; the client accounts follow
// it. Without a session or database the list holds that first entry alone, and clients with an
// empty account number are left out.
void FillAccounts(const CWidgetWnd& page, int id) {
    CComboBox* c = Combo(page, id);
    if (c == nullptr) return;
    c->ResetContent();
    c->AddString(::LoadString(61659));
    std::vector<ldb_client_info> clients;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->ReadAllClientInfo(clients);
    for (const ldb_client_info& client : clients) {
        const std::string account = ldbtext::Text(client.cAccountNumber);
        if (!account.empty()) c->AddString(account);
    }
    c->LimitText(10);
    c->SetCurSel(0);
}

// Picks the window a new order takes its contract from: the first visible option chain when the
// chain is active, otherwise the first visible market watch. With none visible it gives nullptr,
// and SetLine then asks nobody.
HWND ContractSource() {
    const int type = gApp.IsOptionChainActive() ? WT_OPTION_CHAIN : WT_MARKET_WATCH;
    for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
        CWnd* w = gApp.GetWindow(type, slot);
        if (w != nullptr && CUtility::IsVisibleWindow(w) != 0) return w->GetSafeHwnd();
    }
    return nullptr;
}

// Strips everything but letters and digits from the edit part and tells whether anything changed.
// The text is written back only on a change, so a clean entry keeps its caret and selection.
bool KeepLettersAndDigits(CComboBox& combo, bool beep) {
    std::string text = combo.GetWindowTextString();
    const DWORD sel = combo.GetEditSel();
    int caret = static_cast<int>(LOWORD(sel));
    std::string kept;
    int removed = 0;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            kept += c;
            continue;
        }
        ++removed;
        if (beep) MessageBeep(static_cast<UINT>(-1));
    }
    if (removed == 0) return false;
    combo.SetWindowText(kept);
    // Setting the text loses the caret, so it is placed again, moved back by the number of
    // characters removed. With "AB-1" and the caret at 3, the text becomes "AB1" and the caret 2.
    caret = std::max(0, caret - removed);
    combo.SetEditSel(caret, caret);
    return true;
}

std::string TrimmedText(std::string s) {
    CUtility::TrimRightString(s);
    return s;
}

// Gives 0 for an empty name, a missing database or a failed lookup, so 0 means an unknown
// instrument to ShowRecord and Prefill.
int InstrumentCode(const std::string& name) {
    ldb_instrument_info info{};
    if (name.empty() || gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(name.c_str(), &info) != 0) return 0;
    return info.iInstrumentNumber;
}

std::string ItemText(const CWidgetWnd& page, int id) {
    std::string text;
    page.GetDlgItemText(id, text);
    return text;
}

// Gives the number of price decimals of the contract now typed on the page, or -1 while its fields
// do not parse to one contract. Callers must treat -1 apart from 0, which means a price without
// decimals.
int ContractDecimals(const CWidgetWnd& page, int instrumentId, int symbolId, int expiryId, int strikeId, int optionId) {
    ldb_security_info security{};
    const std::string symbol = TrimmedText(ItemText(page, symbolId));
    if (CUtility::ParseContractFields(ItemText(page, instrumentId), symbol, ItemText(page, expiryId),
                                    ItemText(page, strikeId), ItemText(page, optionId), &security) != 1)
        return -1;
    return gApp.m_Utility.GetSymbolPrecision(symbol);
}

// Splits a price at its first point over the two boxes: "123.45" gives "123" and "45".
void ShowPriceParts(CEdit& whole, CEdit& decimals, const std::string& price, const std::string& noDecimals) {
    std::string wholeText = ::LoadString(61651), decimalsText = noDecimals;
    if (const size_t point = price.find('.'); point != std::string::npos) {
        wholeText = price.substr(0, point);
        decimalsText = price.substr(point + 1);
    }
    whole.SetWindowText(wholeText);
    decimals.SetWindowText(decimalsText);
}

// Opens or closes both price boxes together and replaces what was typed in them, so switching
// between limit and market price never keeps half an old price.
void SetPriceEntry(CEdit& whole, CEdit& decimals, bool enabled, const std::string& wholeText,
                   const std::string& decimalsText) {
    whole.EnableWindow(enabled ? TRUE : FALSE);
    decimals.EnableWindow(enabled ? TRUE : FALSE);
    whole.SetWindowText(wholeText);
    decimals.SetWindowText(decimalsText);
}

void FilterAccount(const CWidgetWnd& page, int id, bool& filtering) {
    // Writing the stripped text can raise the edit notification again. The flag, which belongs to
    // the caller, ends that nested call at once.
    if (filtering) return;
    filtering = true;
    if (CComboBox* c = Combo(page, id)) KeepLettersAndDigits(*c, true);
    filtering = false;
}

// Looks the account up and tells three outcomes apart. It returns 1, with the participant filled,
// for a known account that differs from `last`; it returns 0 with an empty participant when the
// known account is unchanged; and it returns 0 with a message in `participant` when the client is
// unknown. A caller that gets 0 must therefore not write `participant` into the participant field.
int LookUpClient(int market, std::string& last, const std::string& accountText, std::string& participant, int offer) {
    participant.clear();
    const std::string account = TrimmedText(accountText);
    std::vector<ldb_client_info> found;
    CLIENT_SEARCH criteria;
    ldbtext::SetField(criteria.cAccount, account);
    criteria.nMarket = static_cast<int16_t>(market);
    criteria.pResults = &found;
    bool known = false;
    ldb_client_info entry{};
    if (!account.empty() && gApp.m_pDB != nullptr && gApp.m_pDB->SearchClientDB(criteria) == LDB_OK) {
        // A search hit counts only when its account number equals the typed one exactly, and the
        // first such hit is used.
        for (const ldb_client_info& c : found)
            if (!known && ldbtext::Text(c.cAccountNumber) == account) {
                entry = c;
                known = true;
            }
    }
    if (known) {
        // The same account again changes nothing, so a participant the user has edited since the
        // first lookup is not overwritten.
        if (account == last) return 0;
        participant = TrimmedText(ldbtext::Text(entry.cParticipant));
        // A client without a participant of its own falls back on the member of this market's
        // session.
        if (participant.empty()) participant = gApp.m_MarketSession[static_cast<size_t>(market)].m_strMember;
        last = account;
        return 1;
    }
    // Only callers passing 1 for `offer` can bring up the question. After a yes, `participant`
    // stays empty, because the client master has been offered and there is no failure to report.
    bool added = false;
    if (offer == 1 && AfxMessageBox(::LoadString(65189), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientMaster(market, account);
        added = true;
    }
    if (!added) participant = "Client ID does not exist.";
    last = account;
    return 0;
}

}  // namespace offlnedit

namespace {

using namespace offlnedit;

// These numbers are both the item data of the combos and the values kept in the record's
// iBookType, iValidity and iTermsFlag, so changing one changes what stored orders mean.
constexpr int kBookRL = 1, kBookST = 2, kBookSL = 3, kBookRD = 6, kBookMT = 10;
constexpr int kGtc = 3, kGtd = 4, kGtdays = 5;
constexpr int kAon = 1, kMf = 2;

const CMarketSession& Session(int market) { return gApp.m_MarketSession[static_cast<size_t>(market)]; }

bool IsTextNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    ldbtext::SetField(field, text);
}

}  // namespace

COfflnEdit::COfflnEdit()
    : CPropPageTemplate(IDD_OFFLINE_ORDER_EDIT, 0),
      m_Price(GEM_CHECKED_NUMBER),
      m_PriceDecimals(GEM_DIGITS),
      m_Trigger(GEM_CHECKED_NUMBER) {}

COfflnEdit::~COfflnEdit() = default;

void COfflnEdit::DoDataExchange(CDataExchange* dx) {
    CPropPageTemplate::DoDataExchange(dx);
    DDX_Control(dx, IDC_OFE_PRICE, m_Price);
    DDX_Control(dx, IDC_OFE_PRICE_DECIMALS, m_PriceDecimals);
    DDX_Control(dx, IDC_OFE_TRIGGER, m_Trigger);
}

std::string COfflnEdit::Text(int id) const { return ItemText(*this, id); }

void COfflnEdit::SetStatus(const std::string& text) { SetDlgItemText(IDC_OFE_STATUS, text); }

// Shows why the order is refused and moves the focus to the field at fault, unless a rule has
// disabled it, in which case only the text appears.
void COfflnEdit::Refuse(const std::string& text, int focusId) {
    SetStatus(text);
    if (CWidgetWnd* c = GetDlgItem(focusId); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

// Starts the page for one order. A negative `line` means a new order, which waits for a contract;
// otherwise `order` is the record shown, and `line` goes back to the sheet with the accepted
// order. Any market other than 0 is taken as 1, since the number indexes the per-market sessions.
void COfflnEdit::SetLine(ORDER_INFO order, int line, int market) {
    m_Order = order;
    m_nLine = line;
    m_nMarket = market == 0 ? 0 : 1;
    // The reset comes first because it fills the lists from which ShowRecord selects.
    InitControls();
    if (line < 0) {
        // The request is posted, so the page does not wait for the other window. With no window to
        // ask, the page stays empty and the pending flag waits for the first contract handed over
        // later.
        if (HWND source = ContractSource()) ::PostMessage(source, WM_ORDER_FROM_WATCH, 0, 0);
        m_bPrefillPending = 1;
    } else {
        ShowRecord();
        m_bPrefillPending = 0;
    }
    SetStatus("");
}

// Brings every field to its starting state for the market. It does not call OnBookChange: RL is
// the first book, and the fields below are set by hand to what RL needs, with disclosed quantity
// open and trigger, MF/AON and minimum fill closed.
void COfflnEdit::InitControls() {
    // Forgetting the last account makes the first lookup on the reset page count as new, even for
    // the account used before.
    m_strLastAccount.clear();
    // RD exists only in market 0 and MT only in market 1. ShowRecord's test for a known book
    // follows the same split and has to change together with these lists.
    if (m_nMarket == 0)
        Fill(*this, IDC_OFE_BOOK, {{"RL", kBookRL}, {"ST", kBookST}, {"SL", kBookSL}, {"RD", kBookRD}});
    else
        Fill(*this, IDC_OFE_BOOK, {{"RL", kBookRL}, {"ST", kBookST}, {"SL", kBookSL}, {"MT", kBookMT}});
    Combo(*this, IDC_OFE_BOOK)->SetCurSel(0);
    auto* symbol = dynamic_cast<CEdit*>(GetDlgItem(IDC_CS_SYMBOL));
    auto* series = dynamic_cast<CEdit*>(GetDlgItem(IDC_CS_SERIES));
    auto* strike = dynamic_cast<CEdit*>(GetDlgItem(IDC_CS_STRIKE));
    auto* remark = dynamic_cast<CEdit*>(GetDlgItem(IDC_OFE_REMARK));
    for (int id : {IDC_CS_SYMBOL, IDC_CS_SERIES, IDC_CS_EXPIRY, IDC_CS_STRIKE, IDC_OFE_PRICE, IDC_OFE_PRICE_DECIMALS,
                   IDC_OFE_REMARK, IDC_OFE_OPEN_CLOSE, IDC_OFE_COVER})
        SetDlgItemText(id, "");
    symbol->LimitText(10);
    CComboBox* options = Combo(*this, IDC_CS_OPTION_TYPE);
    options->ResetContent();
    // In market 0 a contract is a symbol and a series, so expiry, strike and option type are
    // closed. In market 1 it is the other way round: the series is closed and the rest identifies
    // the contract.
    if (m_nMarket == 0) {
        FillInstrumentCombo(CSF_CASH);
        Combo(*this, IDC_CS_INSTRUMENT)->SelectString(-1, "EQUITY");
        series->EnableWindow(TRUE);
        series->LimitText(2);
        GetDlgItem(IDC_CS_EXPIRY)->EnableWindow(FALSE);
        strike->EnableWindow(FALSE);
        strike->LimitText(10);
        options->EnableWindow(FALSE);
        m_Price.LimitText(9);
        remark->EnableWindow(FALSE);
        m_Trigger.LimitText(9);
    } else {
        FillInstrumentCombo(CSF_FUTURES | CSF_OPTIONS);
        CComboBox* marketType = Combo(*this, IDC_CS_MARKET_TYPE);
        marketType->ResetContent();
        FillMarketTypeCombo(0);
        marketType->SetCurSel(0);
        series->EnableWindow(FALSE);
        GetDlgItem(IDC_CS_EXPIRY)->EnableWindow(TRUE);
        strike->EnableWindow(TRUE);
        strike->LimitText(11);
        for (const char* t : {"ALL", "CA", "CE", "PA", "PE"}) options->AddString(t);
        options->SetCurSel(-1);
        EnableContractFields();
        SetDlgItemText(IDC_OFE_OPEN_CLOSE, "O");
        SetDlgItemText(IDC_OFE_COVER, "U");
        m_Price.EnableWindow(TRUE);
        m_PriceDecimals.EnableWindow(TRUE);
        // The whole part takes no decimals here because market 1 has a second box for them.
        m_Price.SetDecimalDigits(7, 0);
        m_Price.LimitText(8);
        m_PriceDecimals.LimitText(2);
        CheckDlgButton(IDC_OFE_COL, BST_UNCHECKED);
        remark->LimitText(24);
        remark->EnableWindow(FALSE);
        m_Trigger.LimitText(11);
    }
    CheckRadioButton(IDC_OFE_LIMIT_PRICE, IDC_OFE_MARKET_PRICE, IDC_OFE_LIMIT_PRICE);
    Fill(*this, IDC_OFE_SIDE, {{"BUY", 1}, {"SELL", 2}});
    Combo(*this, IDC_OFE_SIDE)->SetCurSel(0);
    Fill(*this, IDC_OFE_PRO_CLI, {{"PRO", kPro}, {"CLI", kCli}});
    Combo(*this, IDC_OFE_PRO_CLI)->SetCurSel(0);
    FillAccounts(*this, IDC_OFE_ACCOUNT);
    SetDlgItemText(IDC_OFE_QUANTITY, "");
    dynamic_cast<CEdit*>(GetDlgItem(IDC_OFE_QUANTITY))->LimitText(9);
    // The three longer durations are offered only when the session allows orders to stand beyond
    // the day; a maximum of 0 leaves DAY and IOC.
    if (Session(m_nMarket).MaxGoodTillDays() != 0)
        Fill(*this, IDC_OFE_DURATION,
             {{"DAY", kDay}, {"IOC", kIoc}, {"GTC", kGtc}, {"GTD", kGtd}, {"GTDAYS", kGtdays}});
    else
        Fill(*this, IDC_OFE_DURATION, {{"DAY", kDay}, {"IOC", kIoc}});
    Combo(*this, IDC_OFE_DURATION)->SetCurSel(0);
    auto limited = [this](int id, int limit, bool enabled) {
        SetDlgItemText(id, "");
        auto* e = dynamic_cast<CEdit*>(GetDlgItem(id));
        e->LimitText(limit);
        e->EnableWindow(enabled ? TRUE : FALSE);
    };
    // Closed because the starting duration is DAY; OnDurationChange opens it for GTD and GTDAYS.
    limited(IDC_OFE_GOOD_TILL, 11, false);
    limited(IDC_OFE_PARTICIPANT, 12, true);
    limited(IDC_OFE_DISCLOSED, 9, true);
    SetDlgItemText(IDC_OFE_TRIGGER, "");
    m_Trigger.EnableWindow(FALSE);
    Fill(*this, IDC_OFE_MF_AON, {{"MF", kMf}, {"AON", kAon}});
    Combo(*this, IDC_OFE_MF_AON)->SetCurSel(-1);
    GetDlgItem(IDC_OFE_MF_AON)->EnableWindow(FALSE);
    limited(IDC_OFE_MF_QUANTITY, 9, false);
    // PRO was selected above, so this closes the account and fills in the member as participant.
    // It runs last because the loop and the calls above would empty or reopen those fields.
    OnProCliChange();
}

// Back to a limit price with both boxes open, whatever the radio buttons said before, and the
// price split over the boxes.
void COfflnEdit::SetPriceFields(const std::string& price) {
    CheckRadioButton(IDC_OFE_LIMIT_PRICE, IDC_OFE_MARKET_PRICE, IDC_OFE_LIMIT_PRICE);
    m_Price.EnableWindow(TRUE);
    m_PriceDecimals.EnableWindow(TRUE);
    ShowPriceParts(m_Price, m_PriceDecimals, price, ::LoadString(65287));
}

// Shows a stored record over freshly reset controls. The order of steps matters: the rule methods
// empty the fields they govern, so a choice is selected first, then its rule runs, then the
// dependent text is written. An unknown code leaves its combo without a selection, and for side,
// duration and Pro/Cli OnOK then insists on a choice.
void COfflnEdit::ShowRecord() {
    const ORDER_INFO& o = m_Order;
    const std::string instrument = ldbtext::Text(o.cInstrumentName);
    if (m_nMarket == 1) CheckRadioButton(IDC_OFE_LIMIT_PRICE, IDC_OFE_MARKET_PRICE, IDC_OFE_LIMIT_PRICE);
    const bool knownBook = o.iBookType == kBookRL || o.iBookType == kBookST || o.iBookType == kBookSL ||
                           o.iBookType == (m_nMarket == 1 ? kBookMT : kBookRD);
    if (knownBook)
        SelectData(*this, IDC_OFE_BOOK, o.iBookType);
    else
        Combo(*this, IDC_OFE_BOOK)->SetCurSel(-1);
    // This has to come before the duration is selected further down, because in market 1 it takes
    // IOC out of the list or puts it back and may reset the duration to DAY.
    OnBookChange();
    if (m_nMarket == 1) {
        const int code = InstrumentCode(instrument);
        if (code == 0 || !SelectData(*this, IDC_CS_INSTRUMENT, code)) Combo(*this, IDC_CS_INSTRUMENT)->SetCurSel(-1);
        // The instrument's rule runs before the record's contract texts are written, so those
        // texts are what stands at the end.
        OnSelChangeInstrument();
        SetDlgItemText(IDC_CS_SYMBOL, ldbtext::Text(o.cSymbol));
        SetDlgItemText(IDC_CS_EXPIRY, ldbtext::Text(o.cExpiryDate));
        // Names beginning with FUT are futures, which have no strike to show.
        if (instrument.rfind("FUT", 0) != 0) SetDlgItemText(IDC_CS_STRIKE, ldbtext::Text(o.cStrikePrice));
        const std::string option = ldbtext::Text(o.cOptionType);
        CComboBox* options = Combo(*this, IDC_CS_OPTION_TYPE);
        options->SetCurSel(-1);
        for (const char* t : {"CA", "CE", "PA", "PE"})
            if (IsTextNoCase(option, t)) options->SetCurSel(options->FindStringExact(-1, t));
    } else {
        SetDlgItemText(IDC_CS_SYMBOL, ldbtext::Text(o.cSymbol));
        SetDlgItemText(IDC_CS_SERIES, ldbtext::Text(o.cSeries));
    }
    if (o.iBuySell == 1 || o.iBuySell == 2)
        SelectData(*this, IDC_OFE_SIDE, o.iBuySell);
    else
        Combo(*this, IDC_OFE_SIDE)->SetCurSel(-1);
    if (o.iProClient == kPro || o.iProClient == kCli)
        SelectData(*this, IDC_OFE_PRO_CLI, o.iProClient);
    else
        Combo(*this, IDC_OFE_PRO_CLI)->SetCurSel(-1);
    // Runs before the account and the participant are written, since for PRO it empties the one
    // and replaces the other.
    OnProCliChange();
    SetDlgItemText(IDC_OFE_ACCOUNT, ldbtext::Text(o.cAccountNumber));
    SetDlgItemText(IDC_OFE_QUANTITY, ldbtext::Text(o.cQuantity));
    const std::string price = ldbtext::Text(o.cPrice);
    if (m_nMarket == 1) {
        // Market 1 marks a market price by the radio button and closed boxes. Market 0 keeps the
        // whole price in one box and shows the word MKT there instead.
        if (IsTextNoCase(price, "MARKET")) {
            CheckRadioButton(IDC_OFE_LIMIT_PRICE, IDC_OFE_MARKET_PRICE, IDC_OFE_MARKET_PRICE);
            m_Price.EnableWindow(FALSE);
            m_PriceDecimals.EnableWindow(FALSE);
        } else {
            SetPriceFields(price);
        }
    } else {
        SetDlgItemText(IDC_OFE_PRICE, IsTextNoCase(price, "MARKET") ? "MKT" : price);
        SetDlgItemText(IDC_OFE_REMARK, "");
    }
    static const char* const kDurations[] = {"", "DAY", "IOC", "GTC", "GTD", "GTDAYS"};
    // iValidity indexes the table, so it is checked for 1 to 5 first. Anything else gives an empty
    // text and no selected duration.
    std::string duration = o.iValidity >= 1 && o.iValidity <= 5 ? kDurations[o.iValidity] : "";
    if (m_nMarket == 1) {
        // A close-out line's flag: no duration of this list.
        if (o.iOrderTypeFlags == 2 || o.iOrderTypeFlags == 3) duration = ::LoadString(65412);
        CheckDlgButton(IDC_OFE_COL, o.iOrderTypeFlags == 1 || o.iOrderTypeFlags == 3 ? BST_CHECKED : BST_UNCHECKED);
    }
    CComboBox* durations = Combo(*this, IDC_OFE_DURATION);
    durations->SetCurSel(duration.empty() ? -1 : durations->FindStringExact(-1, duration));
    OnDurationChange();
    if (o.iValidity == kGtd) SetDlgItemText(IDC_OFE_GOOD_TILL, ldbtext::Text(o.cGoodTillDate));
    if (o.iValidity == kGtdays) SetDlgItemText(IDC_OFE_GOOD_TILL, ldbtext::Text(o.cGoodTillDays));
    SetDlgItemText(IDC_OFE_PARTICIPANT, ldbtext::Text(o.cParticipant));
    SetDlgItemText(IDC_OFE_TRIGGER, ldbtext::Text(o.cTriggerPrice));
    SetDlgItemText(IDC_OFE_MF_QUANTITY, ldbtext::Text(o.cMinFillQty));
    const std::string disclosed = ldbtext::Text(o.cDisclosedVol);
    // The word DISCLOSED in the record is a filler and not a quantity, so the box is left empty
    // for it.
    if (!IsTextNoCase(disclosed, "DISCLOSED")) SetDlgItemText(IDC_OFE_DISCLOSED, disclosed);
    if (o.iTermsFlag == kAon || o.iTermsFlag == kMf)
        SelectData(*this, IDC_OFE_MF_AON, o.iTermsFlag);
    else
        Combo(*this, IDC_OFE_MF_AON)->SetCurSel(-1);
    OnMfAonChange();
    // The rules above empty what they disable: the record's own values stay on top.
    SetDlgItemText(IDC_OFE_MF_QUANTITY, ldbtext::Text(o.cMinFillQty));
}

// Takes over a contract from the market watch or the option chain. The first one after SetLine on
// a new order also sets side, account and quantity; later ones leave those as the user has them
// and change the contract, the price, the market 1 check box and, for RL or RD, the book.
void COfflnEdit::Prefill(const ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return;
    const ORDER_ACTION_REQUEST& r = *request;
    const int code = InstrumentCode(ldbtext::Text(r.cInstrument));
    // Codes from 201 up belong to market 1, lower ones to market 0. A contract of the other market
    // is dropped whole, before any control is touched, and the pending flag stays set for the next
    // one. An unknown instrument has code 0 and so is dropped in market 1.
    if ((m_nMarket == 1 && code < 201) || (m_nMarket == 0 && code >= 201)) return;
    const std::string book = ldbtext::Text(r.cBook);
    const int bookData = book == "RL" ? kBookRL : book == "RD" ? kBookRD : 0;
    if (bookData != 0 && SelectData(*this, IDC_OFE_BOOK, bookData)) OnBookChange();
    if (SelectData(*this, IDC_CS_INSTRUMENT, code)) OnSelChangeInstrument();
    SetDlgItemText(IDC_CS_SYMBOL, ldbtext::Text(r.cSymbol));
    SetDlgItemText(IDC_CS_SERIES, ldbtext::Text(r.cSeries));
    SetDlgItemText(IDC_CS_EXPIRY, ldbtext::Text(r.cExpiryDate));
    SetDlgItemText(IDC_CS_STRIKE, ldbtext::Text(r.cStrikePrice));
    CheckRadioButton(IDC_OFE_LIMIT_PRICE, IDC_OFE_MARKET_PRICE, IDC_OFE_LIMIT_PRICE);
    m_Price.EnableWindow(TRUE);
    m_PriceDecimals.EnableWindow(TRUE);
    CComboBox* options = Combo(*this, IDC_CS_OPTION_TYPE);
    options->SetCurSel(options->FindStringExact(-1, ldbtext::Text(r.cOptionType)));
    if (m_bPrefillPending != 0) {
        if (r.nSide == 1 || r.nSide == 2) SelectData(*this, IDC_OFE_SIDE, r.nSide);
        if (r.nAccountKind == kPro || r.nAccountKind == kCli) SelectData(*this, IDC_OFE_PRO_CLI, r.nAccountKind);
        // Besides opening or closing the account, this forgets the last account, so the lookup
        // below returns 1 for a known client and the participant gets filled.
        OnProCliChange();
        if (r.nAccountKind == kPro) {
            SetDlgItemText(IDC_OFE_ACCOUNT, "");
        } else {
            const std::string account = ldbtext::Text(r.cAccount);
            SetDlgItemText(IDC_OFE_ACCOUNT, account);
            std::string participant;
            // The 0 keeps the question about adding a client away, as the user has typed nothing
            // yet.
            if (LookUpClient(account, participant, 0) == 1) SetDlgItemText(IDC_OFE_PARTICIPANT, participant);
        }
        SetDlgItemText(IDC_OFE_QUANTITY, ldbtext::Text(r.cQuantity));
        SetDlgItemText(IDC_OFE_REMARK, "");
    }
    m_bPrefillPending = 0;
    // Remembered so that leaving the account field unchanged does not fill the participant again
    // over the user's edits.
    m_strLastAccount = Text(IDC_OFE_ACCOUNT);
    // Reads the contract back from the controls, so it must follow the writing of the contract
    // fields above. While they do not parse, two decimals are allowed.
    const int decimals = ContractDecimals();
    m_PriceDecimals.LimitText(decimals < 0 ? 2 : decimals);
    SetPriceFields(ldbtext::Text(r.cPrice));
    if (m_nMarket == 1) CheckDlgButton(IDC_OFE_COL, r.lColFlag == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// ---- the rules ----

void COfflnEdit::OnBookChange() {
    const int book = SelectedData(*this, IDC_OFE_BOOK);
    if (book != kBookRL && book != kBookST && book != kBookSL && book != kBookRD && book != kBookMT) return;
    SetDlgItemText(IDC_OFE_DISCLOSED, "");
    SetDlgItemText(IDC_OFE_TRIGGER, "");
    // This is only the book's say. OnDurationChange, called at the end, decides finally, since IOC
    // and AON also rule out a disclosed quantity.
    GetDlgItem(IDC_OFE_DISCLOSED)->EnableWindow(book == kBookRL || book == kBookST ? TRUE : FALSE);
    m_Trigger.EnableWindow(book == kBookSL || book == kBookMT ? TRUE : FALSE);
    CComboBox* terms = Combo(*this, IDC_OFE_MF_AON);
    if (book == kBookRL || book == kBookRD) {
        terms->SetCurSel(-1);
        terms->EnableWindow(FALSE);
    } else {
        // The other books start from MF, which makes OnMfAonChange below open the minimum fill
        // quantity.
        SelectData(*this, IDC_OFE_MF_AON, kMf);
        terms->EnableWindow(TRUE);
    }
    if (m_nMarket == 1) {
        // IOC is no duration of the MT book.
        CComboBox* durations = Combo(*this, IDC_OFE_DURATION);
        const int ioc = durations->FindStringExact(-1, "IOC");
        // The list is altered only when IOC is present and must go, or is absent and must return,
        // and the duration then falls back to DAY. Switching from RL to SL finds IOC in place and
        // keeps the chosen duration.
        if (book == kBookMT && ioc >= 0) {
            durations->DeleteString(ioc);
            SelectData(*this, IDC_OFE_DURATION, kDay);
        } else if (book != kBookMT && ioc < 0) {
            const int i = durations->AddString("IOC");
            durations->SetItemData(i, kIoc);
            SelectData(*this, IDC_OFE_DURATION, kDay);
        }
    }
    OnMfAonChange();
    // OnMfAonChange runs the duration rule only when MF or AON is selected. RL and RD select
    // neither, so the rule needs this call of its own.
    OnDurationChange();
}

// Each run empties the good-till field, because a date typed for GTD means nothing as a number of
// days. It also settles the disclosed quantity from book, terms and duration together: RL with DAY
// leaves it open, while RL with IOC empties and closes it.
void COfflnEdit::OnDurationChange() {
    const int duration = SelectedData(*this, IDC_OFE_DURATION);
    SetDlgItemText(IDC_OFE_GOOD_TILL, "");
    GetDlgItem(IDC_OFE_GOOD_TILL)->EnableWindow(duration == kGtd || duration == kGtdays ? TRUE : FALSE);
    const int book = SelectedData(*this, IDC_OFE_BOOK);
    const bool noDisclosed = book == kBookSL || book == kBookRD || book == kBookMT ||
                             SelectedData(*this, IDC_OFE_MF_AON) == kAon || duration == kIoc;
    if (noDisclosed) SetDlgItemText(IDC_OFE_DISCLOSED, "");
    GetDlgItem(IDC_OFE_DISCLOSED)->EnableWindow(noDisclosed ? FALSE : TRUE);
}

// The minimum fill quantity belongs to MF alone and is emptied on each change. The duration rule
// follows because AON closes the disclosed quantity and going back to MF may open it again.
void COfflnEdit::OnMfAonChange() {
    const int terms = SelectedData(*this, IDC_OFE_MF_AON);
    SetDlgItemText(IDC_OFE_MF_QUANTITY, "");
    GetDlgItem(IDC_OFE_MF_QUANTITY)->EnableWindow(terms == kMf ? TRUE : FALSE);
    if (terms == kMf || terms == kAon) OnDurationChange();
}

// A PRO order has no client account and takes the session's member as participant, which can be
// edited only in market 0. CLI reopens the account at its first entry and leaves the participant's
// text alone until a lookup fills it.
void COfflnEdit::OnProCliChange() {
    const int kind = SelectedData(*this, IDC_OFE_PRO_CLI);
    CComboBox* account = Combo(*this, IDC_OFE_ACCOUNT);
    if (kind == kPro) {
        account->SetCurSel(-1);
        account->SetWindowText("");
        account->EnableWindow(FALSE);
        SetDlgItemText(IDC_OFE_PARTICIPANT, Session(m_nMarket).m_strMember);
        GetDlgItem(IDC_OFE_PARTICIPANT)->EnableWindow(m_nMarket == 0 ? TRUE : FALSE);
    } else if (kind == kCli) {
        account->EnableWindow(TRUE);
        account->SetCurSel(0);
        GetDlgItem(IDC_OFE_PARTICIPANT)->EnableWindow(TRUE);
    }
    // Forgotten for either choice, so the next lookup fills the participant even for the account
    // used before the switch.
    m_strLastAccount.clear();
}

// ---- the input filters ----

void COfflnEdit::FilterGoodTillText() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_OFE_GOOD_TILL));
    if (edit == nullptr || m_bFiltering) return;
    m_bFiltering = true;
    std::string text = edit->GetWindowTextString();
    int p = 0, end = 0;
    edit->GetSel(p, end);
    const int n = static_cast<int>(text.size());
    const int duration = SelectedData(*this, IDC_OFE_DURATION);
    // Writing the text back can raise the edit notification again; m_bFiltering, set above, makes
    // that nested call return at once. The caret ends where the refused character stood.
    auto refuse = [&] {
        text.erase(static_cast<size_t>(p - 1), 1);
        edit->SetWindowText(text);
        edit->SetSel(p - 1, p - 1);
    };
    if (duration == kGtd) {
        if (p > 0 && p <= n) {
            const auto c = static_cast<unsigned char>(text[static_cast<size_t>(p - 1)]);
            // A GTD date is built up from left to right as two digits, three letters and four
            // digits, such as 01JAN2030. The length is tested along with the position: in "0A" the
            // A is second of two and no digit, so it goes, while in "01J" the J is third of three
            // and stays.
            const bool digitPlace = (p < 3 && n < 3) || (p >= 6 && p <= 9 && n >= 6 && n <= 9);
            const bool letterPlace = p >= 3 && p <= 5 && n <= 5;
            if (n > 9 || (digitPlace && !std::isdigit(c)) || (letterPlace && !std::isalpha(c)) ||
                (!digitPlace && !letterPlace))
                refuse();
        }
    } else if (duration == kGtdays) {
        if (p > 0 && p <= n) {
            const auto c = static_cast<unsigned char>(text[static_cast<size_t>(p - 1)]);
            // A number of days has at most two digits, so the third is refused.
            if (!std::isdigit(c) || n > 2) refuse();
        }
    } else if (!text.empty()) {
        // The other durations have no good-till value, so any text is cleared.
        edit->SetWindowText("");
    }
    m_bFiltering = false;
}

// Keeps the trigger and the strike a well-formed number: digits, one point and, in market 1, a
// leading minus. The decimals allowed are two in market 0 and the symbol's precision in market 1,
// so the symbol has to be entered first.
void COfflnEdit::FilterPriceText(int id) {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id));
    if (edit == nullptr || m_bFiltering) return;
    m_bFiltering = true;
    std::string text = edit->GetWindowTextString();
    int p = 0, end = 0;
    edit->GetSel(p, end);
    const int decimals = m_nMarket == 0 ? 2 : gApp.m_Utility.GetSymbolPrecision(TrimmedText(Text(IDC_CS_SYMBOL)));
    // Removes each refused character, from the caret back.
    for (int guard = 0; guard < 32; ++guard) {
        const size_t point = text.find('.');
        bool ok = true;
        int bad = -1;
        for (size_t i = 0; i < text.size() && ok; ++i) {
            const char c = text[i];
            const bool minus = c == '-' && i == 0 && m_nMarket == 1;
            if (std::isdigit(static_cast<unsigned char>(c)) || minus || (c == '.' && i == point)) continue;
            ok = false;
            bad = static_cast<int>(i);
        }
        // Too many decimals cost the last character, wherever the caret is: with two allowed,
        // "12.345" has three after the point and becomes "12.34".
        if (ok && point != std::string::npos && static_cast<int>(text.size() - point - 1) > decimals) {
            ok = false;
            bad = static_cast<int>(text.size()) - 1;
        }
        // Seven digits are allowed before a point is typed, and a leading minus adds one place. An
        // eighth digit typed at the end has the caret at 8, so index 7, the new digit, is removed.
        const int wholeLimit = (!text.empty() && text[0] == '-') ? 8 : 7;
        if (ok && point == std::string::npos && static_cast<int>(text.size()) > wholeLimit) {
            ok = false;
            bad = std::max(0, p - 1);
        }
        if (ok) break;
        text.erase(static_cast<size_t>(bad), 1);
        // The caret follows the text only when the removed character stood before it.
        if (p > bad) --p;
        edit->SetWindowText(text);
        edit->SetSel(p, p);
    }
    m_bFiltering = false;
}

void COfflnEdit::FilterAccountText() { FilterAccount(*this, IDC_OFE_ACCOUNT, m_bFiltering); }

// ---- focus ----

int COfflnEdit::ContractDecimals() const {
    return offlnedit::ContractDecimals(*this, IDC_CS_INSTRUMENT, IDC_CS_SYMBOL, IDC_CS_EXPIRY, IDC_CS_STRIKE,
                                       IDC_CS_OPTION_TYPE);
}

// The limit is set on entering the field because it depends on the contract, which may have
// changed since the last visit.
void COfflnEdit::OnPriceDecimalsFocus() {
    const int decimals = ContractDecimals();
    m_PriceDecimals.LimitText(decimals < 0 ? 2 : decimals);
}

void COfflnEdit::OnTriggerFocus() {
    const int d = gApp.m_Utility.GetSymbolPrecision(TrimmedText(Text(IDC_CS_SYMBOL)));
    // Seven whole digits, the symbol's decimals, and two places for the point and a leading minus:
    // with d = 2 the limit is 11.
    m_Trigger.LimitText(7 + d + 2);
    m_Trigger.SetDecimalDigits(7, d);
}

// Fills the participant for a newly entered known client. For an unknown one the returned text is
// a message and goes to the status line, and for an unchanged one the participant stays as it is.
// The status is cleared first so that an earlier message does not linger.
void COfflnEdit::OnAccountKillFocus() {
    SetStatus("");
    std::string participant;
    if (LookUpClient(Text(IDC_OFE_ACCOUNT), participant, 0) == 1)
        SetDlgItemText(IDC_OFE_PARTICIPANT, participant);
    else if (!participant.empty())
        SetStatus(participant);
}

// ---- the record and the checks ----

ORDER_INFO COfflnEdit::BuildOrderRecord() {
    ORDER_INFO o{};
    o.nAction = 5;
    const std::string symbol = Text(IDC_CS_SYMBOL);
    Put(o.cSymbol, symbol);
    if (m_nMarket == 1) {
        Put(o.cInstrumentName, Text(IDC_CS_INSTRUMENT));
        // Contract fields the market does not use get fixed texts instead of staying empty, here
        // the series and in market 0 the expiry, strike and option type.
        Put(o.cSeries, "XX");
        Put(o.cExpiryDate, Text(IDC_CS_EXPIRY));
        // A futures contract's closed strike and option type read as a line's conversion gives them.
        Put(o.cStrikePrice, GetUpperText(IDC_CS_STRIKE));
        const std::string option = GetUpperText(IDC_CS_OPTION_TYPE);
        Put(o.cOptionType, option == "-1" || option.empty() ? "XX" : option);
    } else {
        // In market 0 the instrument's name comes from the database by symbol and series, not from
        // the combo. Without a database it stays empty.
        char name[16] = {};
        ldb_symbol_series_key key{};
        ldbtext::SetField(key.cSymbol, symbol);
        ldbtext::SetField(key.cSeries, Text(IDC_CS_SERIES));
        if (gApp.m_pDB != nullptr) gApp.m_pDB->GetInstrument(key, name);
        Put(o.cInstrumentName, name);
        Put(o.cSeries, Text(IDC_CS_SERIES));
        Put(o.cExpiryDate, "-1");
        Put(o.cStrikePrice, "-1");
        Put(o.cOptionType, "XX");
    }
    Put(o.cQuantity, Text(IDC_OFE_QUANTITY));
    if (IsDlgButtonChecked(IDC_OFE_MARKET_PRICE) == BST_CHECKED) {
        SetDlgItemText(IDC_OFE_PRICE, "");
        SetDlgItemText(IDC_OFE_PRICE_DECIMALS, "");
        Put(o.cPrice, ::LoadString(61667));
    } else if (m_nMarket == 0) {
        Put(o.cPrice, Text(IDC_OFE_PRICE));
    } else {
        std::string whole = Text(IDC_OFE_PRICE);
        if (whole.empty()) whole = "0";
        std::string decimals = Text(IDC_OFE_PRICE_DECIMALS);
        const int places = ContractDecimals();
        // Decimals are padded with zeros or cut to the contract's precision. With two places,
        // "100" and "5" give "100.50", and "100" and "125" give "100.12"; with none the price is
        // just "100". If the contract does not parse, cPrice stays empty in the record.
        if (places >= 0) {
            while (static_cast<int>(decimals.size()) < places) decimals += '0';
            decimals.resize(static_cast<size_t>(places));
            m_PriceDecimals.LimitText(places);
            Put(o.cPrice, places > 0 ? whole + "." + decimals : whole);
        } else {
            m_PriceDecimals.LimitText(2);
        }
    }
    Put(o.cAccountNumber, Text(IDC_OFE_ACCOUNT));
    const std::string disclosed = Text(IDC_OFE_DISCLOSED);
    // An empty disclosed quantity is stored as a resource text, not as an empty field.
    Put(o.cDisclosedVol, disclosed.empty() ? ::LoadString(61656) : disclosed);
    Put(o.cMinFillQty, Text(IDC_OFE_MF_QUANTITY));
    Put(o.cTriggerPrice, Text(IDC_OFE_TRIGGER));
    const int duration = SelectedData(*this, IDC_OFE_DURATION);
    // One box on the page serves two fields of the record; the duration tells which one it fills,
    // and for the other durations both stay empty.
    if (duration == kGtd) Put(o.cGoodTillDate, Text(IDC_OFE_GOOD_TILL));
    if (duration == kGtdays) Put(o.cGoodTillDays, Text(IDC_OFE_GOOD_TILL));
    Put(o.cParticipant, Text(IDC_OFE_PARTICIPANT));
    Put(o.cOERemarks, Text(IDC_OFE_REMARK));
    if (m_nMarket == 1) {
        o.cOpenClose = 'O';
        o.cCoverUncover = 'U';
    }
    // A combo without a selection is stored as -1. OnOK has ruled that out for side, duration and
    // Pro/Cli, but the terms are -1 whenever RL or RD is the book.
    o.iBuySell = static_cast<int16_t>(SelectedData(*this, IDC_OFE_SIDE));
    o.iBookType = static_cast<int16_t>(SelectedData(*this, IDC_OFE_BOOK));
    o.iTermsFlag = static_cast<int16_t>(SelectedData(*this, IDC_OFE_MF_AON));
    o.iProClient = static_cast<int16_t>(SelectedData(*this, IDC_OFE_PRO_CLI));
    o.iValidity = static_cast<int16_t>(duration);
    // Derived from the book alone: SL gives 4, MT gives 3 and every other book -1.
    o.iStopLossKind = o.iBookType == kBookSL ? 4 : o.iBookType == kBookMT ? 3 : -1;
    o.iOrderTypeFlags = IsDlgButtonChecked(IDC_OFE_COL) == BST_CHECKED ? 1 : 0;
    return o;
}

int COfflnEdit::LookUpClient(const std::string& account, std::string& participant, int offer) {
    return offlnedit::LookUpClient(m_nMarket, m_strLastAccount, account, participant, offer);
}

// Translates the field number reported by the order model into the control to correct. Several
// numbers share a control, as 13, 14 and 17 all lead to the duration. An unlisted number or a
// disabled control leaves the focus where it is.
void COfflnEdit::FocusErrorField(int field) {
    int id = 0;
    switch (field) {
    case 1: id = IDC_OFE_BOOK; break;
    case 2: id = IDC_CS_INSTRUMENT; break;
    case 3: id = IDC_CS_SYMBOL; break;
    case 4: id = IDC_CS_SERIES; break;
    case 5: id = IDC_CS_EXPIRY; break;
    case 6: id = IDC_CS_STRIKE; break;
    case 7: id = IDC_CS_OPTION_TYPE; break;
    case 8: id = IDC_OFE_QUANTITY; break;
    case 10: id = IDC_OFE_PRICE_DECIMALS; break;
    case 11: id = IDC_OFE_PRO_CLI; break;
    case 12: id = IDC_OFE_ACCOUNT; break;
    case 13:
    case 14:
    case 17: id = IDC_OFE_DURATION; break;
    case 15:
    case 16: id = IDC_OFE_GOOD_TILL; break;
    case 18: id = IDC_OFE_DISCLOSED; break;
    case 19: id = IDC_OFE_PARTICIPANT; break;
    case 20: id = IDC_OFE_REMARK; break;
    case 21: id = IDC_OFE_MF_QUANTITY; break;
    case 23: id = IDC_OFE_TRIGGER; break;
    case 26: id = IDC_OFE_MF_AON; break;
    default: return;
    }
    if (CWidgetWnd* c = GetDlgItem(id); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

// Accepts in stages, each ending with a message and the page still open: choices missing in the
// combos, the order model's checks, then client and PAN. The missing choices come first because
// the record would otherwise carry their -1 into validation.
void COfflnEdit::OnOK() {
    if (SelectedData(*this, IDC_OFE_SIDE) < 0) return Refuse("Invalid Buy/Sell", IDC_OFE_SIDE);
    if (SelectedData(*this, IDC_OFE_DURATION) < 0) return Refuse("Invalid Duration", IDC_OFE_DURATION);
    // Client checks apply to orders that are not PRO, and only when the order entry default for
    // this market is 1.
    const bool clientChecks =
        SelectedText(*this, IDC_OFE_PRO_CLI) != "PRO" && gApp.m_nOrderEntryDefault2[static_cast<size_t>(m_nMarket)] == 1;
    if (SelectedData(*this, IDC_OFE_PRO_CLI) < 0) return Refuse("Invalid Pro/Cli", IDC_OFE_PRO_CLI);
    // An MF/AON choice is demanded only while the combo is open; RL and RD close it and need none.
    if (GetDlgItem(IDC_OFE_MF_AON)->IsWindowEnabled() && SelectedData(*this, IDC_OFE_MF_AON) < 0)
        return Refuse("Invalid MF/AON", IDC_OFE_MF_AON);
    const ORDER_INFO record = BuildOrderRecord();
    {
        // The order model of this Accept only.
        auto model = std::make_unique<COrderFO>();
        if (model->ValidateOrder(record) == 0) {
            std::string text;
            int field = 0;
            model->GetErrorText(text, &field);
            SetStatus(text);
            FocusErrorField(field);
            return;
        }
    }
    const std::string account = ldbtext::Text(record.cAccountNumber);
    if (clientChecks) {
        std::string participant;
        // With 1 passed, an unknown client brings up the offer to add it through the client
        // master.
        if (LookUpClient(account, participant, 1) == 1) SetDlgItemText(IDC_OFE_PARTICIPANT, participant);
    }
    if (record.iProClient == kPro && TrimmedText(gApp.m_strProPan).empty()) return Refuse(kNoPan, IDC_OFE_PRO_CLI);
    if (clientChecks && COfflnOrdHelperFO::AccountLacksPan(TrimmedText(account)) == 1) {
        // Puts back the participant the record was built with, over what the lookup above may have
        // written.
        SetDlgItemText(IDC_OFE_PARTICIPANT, ldbtext::Text(record.cParticipant));
        return Refuse(kNoPan, IDC_OFE_ACCOUNT);
    }
    SetStatus("Order OK");
    // m_nLine is negative for a new order, which lets the sheet tell it from a changed one. When
    // the page is not inside a COfflnOrd, nothing is handed over.
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->AcceptOrder(record, m_nLine);
}

void COfflnEdit::OnCancel() {
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->ShowListPage();
}

// Routes the controls' notifications to the rules and filters. Those fully handled here return
// TRUE; the focus notifications and everything unknown go on to the base class.
BOOL COfflnEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (code) {
    case BN_CLICKED:
        if (id == IDC_OFE_EXIT) {
            OnCancel();
            return TRUE;
        }
        if (id == IDC_OFE_LIMIT_PRICE) {
            // Choosing limit price again puts the default texts in both boxes, so an earlier price
            // has to be typed anew.
            SetPriceEntry(m_Price, m_PriceDecimals, true, ::LoadString(61651), ::LoadString(65287));
            return TRUE;
        }
        if (id == IDC_OFE_MARKET_PRICE) {
            SetPriceEntry(m_Price, m_PriceDecimals, false, "", "");
            return TRUE;
        }
        break;
    case EN_SETFOCUS:
        if (id == IDC_OFE_PRICE_DECIMALS) OnPriceDecimalsFocus();
        if (id == IDC_OFE_TRIGGER) OnTriggerFocus();
        break;
    case EN_UPDATE:
        // The trigger and the strike share one filter. Filtering at EN_UPDATE takes a refused
        // character out before the edit control redraws itself.
        if (id == IDC_OFE_TRIGGER || id == IDC_CS_STRIKE) {
            FilterPriceText(id);
            return TRUE;
        }
        if (id == IDC_OFE_GOOD_TILL) {
            FilterGoodTillText();
            return TRUE;
        }
        break;
    case CBN_SELCHANGE:
        switch (id) {
        case IDC_OFE_BOOK: OnBookChange(); return TRUE;
        case IDC_OFE_DURATION: OnDurationChange(); return TRUE;
        case IDC_OFE_MF_AON: OnMfAonChange(); return TRUE;
        case IDC_OFE_PRO_CLI: OnProCliChange(); return TRUE;
        default: break;
        }
        break;
    case CBN_EDITUPDATE:
        if (id == IDC_OFE_ACCOUNT) {
            FilterAccountText();
            return TRUE;
        }
        break;
    case CBN_KILLFOCUS:
        if (id == IDC_OFE_ACCOUNT) {
            OnAccountKillFocus();
            return TRUE;
        }
        break;
    default: break;
    }
    return CPropPageTemplate::OnCommand(wParam, lParam);
}
