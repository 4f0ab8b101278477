// The previous trades inquiry window: creation, showing it, the filter bar and its fields, Enter,
// the page keys, the keys handed to the trade window, clicks on trades, Escape, focus and frame.
#include "trades/previoustradesinq.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/windowcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "trades/tradewindow.h"

namespace {

// These ids go to the status line or a message box. Two of them, 10023 and 10060, are also
// compared with the message id the model leaves, to choose the field that gets the focus.
constexpr UINT kPtqStrInvalidInstrument = 61219;
constexpr UINT kPtqStrNoInstruments = 61439;
constexpr UINT kPtqStrLogInMarket = 65121;
constexpr UINT kPtqStrAuctionMissing = 10023;
constexpr UINT kPtqStrNotAValidContract = 10060;
constexpr int kPtqNumericIdBase = 33000;
constexpr int kPtqFilterFont = 8;
constexpr int kPtqTimeFont = 6;
constexpr int kPtqGridTop = 27;

const char* const kPtqCaptions[8] = {"TM", " Branch", "Dealer", "For", "Pos", "Type", "St.Time", "End.Time"};

// Reads a fixed-width field that may lack a terminator: the text ends at the first zero byte or at
// the field's full width, whichever comes first.
std::string PtqText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

template <size_t N>
void PtqPut(char (&to)[N], const std::string& text) {
    // The zero fill and the N - 1 limit leave the result terminated. A char[3] takes "CE" whole,
    // while a longer text such as "ABC" is cut to "AB".
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// A fixed-width field filled to its width (no terminator needed by its reader).
template <size_t N>
void PtqPutWide(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N));
}

float PtqScale() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
// The fraction is dropped, not rounded: 90 at a factor of 1.25 gives 112.
int PtqScaled(int v) { return static_cast<int>(static_cast<float>(v) * PtqScale()); }

// The codes of the terminal's own controls (keys, a static's click); the window layer's lie above.
bool PtqIsControlCode(UINT code) { return code <= 0xFF || code == 513; }

// Only the first six characters of the name count. Callers compare the number with limits: above
// 200 the contract belongs to market 1, and above 1000 it also has a strike price and an option
// type.
int PtqInstrumentCode(const std::string& name) { return CUtility::GetInstrumentNumber(name.substr(0, 6).c_str()); }

// Today's exchange seconds at a typed "HH:MM"; 0 for none.
int32_t PtqTimeOfToday(const std::string& typed) {
    // The placeholder that ResetFilterBar puts into the time fields counts as no time, just like
    // an empty field.
    if (typed.empty() || typed == "HH:MM") return 0;
    char date[16] = {};
    CUtility::SecondsToDateText(0, date);
    int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    return CUtility::DateTimeTextToSeconds(&y, &mo, &d, date, &h, &mi, &s, typed.c_str());
}

}  // namespace

// ---- class ----

void CPreviousTradesInq::Register() {
    CAppFactory::RegisterViewClass("CPreviousTradesInq",
                                   [] { return static_cast<CMDIChildView*>(new CPreviousTradesInq()); });
}

CPreviousTradesInq::CPreviousTradesInq()
    : CComInquiryWnd(WT_PREVIOUS_TRADES_INQUIRY, kPtqFieldCount, kPtqLabelCount - kPtqFieldCount),
      m_Grids(true, kPtqGridTop) {
    // The filter points into this same object, so the pointer must be set again whenever m_Filter
    // is overwritten, as ReadFilter does.
    m_Filter.pSelection = &m_Selection;
}

// The model goes first, while the members it may refer to, such as the filter and the selection,
// still exist.
CPreviousTradesInq::~CPreviousTradesInq() { m_pModel.reset(); }

void CPreviousTradesInq::SetFocusOnShow(uint8_t value) {
    if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(value);
}

// ---- creation ----

int CPreviousTradesInq::OnCreate(CREATESTRUCT* cs) {
    if (CComInquiryWnd::OnCreate(cs) == -1) return -1;
    CreateFilterBar();
    // The grids take their colours from the base's colour block, so they are created after the
    // base's OnCreate. A -1 from here makes the creation of the window fail.
    if (!m_Grids.Create(this, m_Colours.c[1], m_Colours.c[0], 0)) return -1;
    // Starts in the form state: this call also sets m_bResultShown to 0, which the key and focus
    // handlers test.
    ShowResultGrids(false);
    if (CGEdit* symbol = Entry(IC_SYMBOL)) symbol->SetKillFocusNotify(0);
    return 0;
}

void CPreviousTradesInq::CreateFilterBar() {
    struct FIELD {
        int mode;
        int limit;
        DWORD style;
        int font;
    };
    // Row i describes control kPtqMemberField + i, and its caption is kPtqCaptions[i] with label
    // kPtqFirstFilterLabel + i. The three sequences must keep the same order. A limit of 0 means
    // that no text limit is set here.
    const FIELD fields[8] = {
        {GEM_ALNUM, 5, ES_UPPERCASE, kPtqFilterFont},
        {GEM_DIGITS, 3, 0, kPtqFilterFont},
        {GEM_DIGITS, 0, 0, kPtqFilterFont},
        {GEM_ITEMLIST, 10, ES_UPPERCASE | ES_READONLY, kPtqFilterFont},
        {GEM_ITEMLIST, 0, ES_READONLY, kPtqFilterFont},
        {GEM_ITEMLIST, 0, ES_READONLY, kPtqTimeFont},
        {GEM_TIME, 5, 0, kPtqTimeFont},
        {GEM_TIME, 5, 0, kPtqTimeFont},
    };
    for (int i = 0; i < 8; ++i) {
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | fields[i].style;
        c.parent = this;
        c.id = static_cast<UINT>(kPtqMemberField + i);
        c.inputMode = fields[i].mode;
        c.keyNotify = 1;
        c.listSubMode = -1;
        // A field that cannot be created is skipped together with its caption, and the rest of the
        // bar is still built. This is why later code looks each control up and tests for null.
        if (!CreateEdit(c)) continue;
        if (CGEdit* edit = Entry(kPtqMemberField + i)) {
            edit->SetInputMode(fields[i].mode);
            if (fields[i].mode == GEM_ITEMLIST) edit->SetListWrap(TRUE);
            if (QFont* font = SessionExists() ? gApp.m_pFont[fields[i].font] : nullptr) edit->SetFont(*font);
        }
        if (fields[i].limit > 0) LimitControlText(kPtqMemberField + i, fields[i].limit);
        const bool centred = i == 0 || i >= 5;
        CreateLabel(kPtqCaptions[i], WS_CHILD | WS_VISIBLE | (centred ? SS_CENTER : 0) | SS_NOPREFIX, RECT{}, this,
                    kPtqFilterFont, m_Colours.c[1], m_Colours.c[0], kPtqFirstFilterLabel + i);
    }
    if (SessionExists()) {
        // Any market number other than 0 is read as session 1, so the index stays inside the two
        // sessions.
        const CMarketSession& s = gApp.m_MarketSession[gApp.m_nMarket.load() == 0 ? 0 : 1];
        FillUserIdFields(s, kPtqMemberField, kPtqBranchField, kPtqDealerField);
    }
    // The account and position lists get their items here. The type list and the two times stay
    // empty until ResetFilterBar fills them when the view opens.
    ClearEditItems(kPtqAccountField);
    int n = 0;
    for (const char* item : {"ALL", "CLIENT A/C", "ALL CLIENTS", "PRO"}) AddEditItem(kPtqAccountField, item, n++);
    SelectEditItem(kPtqAccountField, "ALL", 1, 0);
    ClearEditItems(kPtqPositionField);
    n = 0;
    for (const char* item : {"ALL", "CLOSE", "OPEN"}) AddEditItem(kPtqPositionField, item, n++);
    SelectEditItem(kPtqPositionField, "ALL", 1, 0);
}

void CPreviousTradesInq::OnSize(UINT type, int cx, int cy) {
    CComInquiryWnd::OnSize(type, cx, cy);
    // The status line takes the bottom 16 pixels, and the limit of 0 keeps it from moving above
    // the window when that is lower than 16.
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) status->MoveWindow(0, std::max(cy - 16, 0), cx, 16);
    // The filter bar: a caption over each field, in one line under the header.
    for (int i = 0; i < 8; ++i) {
        // Fields stand 90 apart and are 80 wide before scaling: at a factor of 1, field 3 runs
        // from 280 to 360 and field 4 starts at 370. Only the horizontal measures are scaled.
        const int left = PtqScaled(10 + 90 * i);
        if (CWidgetWnd* label = GetLabel(kPtqFirstFilterLabel + i)) label->MoveWindow(left, 90, PtqScaled(80), 16);
        if (CWidgetWnd* field = GetControl(kPtqMemberField + i)) field->MoveWindow(left, 117, PtqScaled(80), 16);
    }
    PlaceGrids();
}

void CPreviousTradesInq::PlaceGrids() {
    RECT client{};
    GetClientRect(&client);
    m_Grids.Place(client.left, client.right);
}

// ---- showing the window ----

BOOL CPreviousTradesInq::OpenView(WPARAM wParam, LPARAM lParam) {
    if (!SessionExists()) return CComInquiryWnd::OpenView(wParam, lParam);
    // 1-2. The header for the kind, the filter form.
    ShowResultGrids(false);
    // The inquiry kind is fixed here, so once a session exists the caller's wParam has no effect.
    const BOOL shown = CComInquiryWnd::OpenView(INQ_PREVIOUS_TRADES, lParam);
    if (!shown) return shown;
    // Must follow the base's OpenView, and the book type is hidden after it, because this window
    // shows a form without that field.
    ShowInputFields(true);
    if (CMDIChild* frame = GetFrame()) frame->SetWindowText("Previous Trades");
    // 3. Book type hidden; the auction number at the right.
    ShowEntry(IC_BOOKTYPE, false);
    ShowCaption(IC_BOOKTYPE, false);
    ShowEntry(IC_AUCTION, true);
    ShowCaption(IC_AUCTION, true);
    if (CWidgetWnd* l = GetLabel(kPtqFirstFilterLabel + 3)) l->SetWindowText("For");
    // 4.
    ResetFilterBar();
    // 5. The instruments (the header filled its list); none is a broken master.
    if (Entry(IC_INSTRUMENT) != nullptr && Entry(IC_INSTRUMENT)->GetItemCount() == 0) AfxMessageBox(::LoadString(kPtqStrNoInstruments), MB_OK | MB_ICONWARNING);
    // 6.
    EnableFilterFields(m_nMarket);
    // 7.
    OnSelectionChange(IC_MARKET);
    // 8. The contract to start from.
    CONTRACT_SELECTION proposed{};
    // The proposal is only a starting point. When it is blank, SetupFieldsForInstrument falls back
    // to the default instrument of the current market.
    TakeSelectedContract(&proposed);
    std::string letter = PtqText(proposed.cMarketLetter, sizeof proposed.cMarketLetter);
    // A contract carrying the letter of market type 5 is not taken over. Blanking the whole
    // structure makes the code below treat it as no proposal.
    if (letter == CUtility::GetMarketTypeLetter(5)) proposed = CONTRACT_SELECTION{};
    const std::string instrument = PtqText(proposed.cInstrumentName, sizeof proposed.cInstrumentName);
    const std::string symbol = PtqText(proposed.cSymbol, sizeof proposed.cSymbol);
    // While this flag is set, SetupFieldsForInstrument selects the instrument and prepares the
    // fields; without it, the method only works out m_nMarket. It must be cleared afterwards, or a
    // later choice by the dealer would run through the filling path.
    m_bFillingFromSelection = 1;
    SetupFieldsForInstrument(instrument);
    SetupMarketLists(m_nMarket);
    m_bFillingFromSelection = 0;
    // The contract fields are filled by kind: a code of 201 gets symbol and expiry, a code of 1001
    // gets strike price and option type as well.
    if (!instrument.empty() && PtqInstrumentCode(instrument) > 200) {
        SetEntry(IC_SYMBOL, symbol);
        SetEntry(IC_EXPIRY, PtqText(proposed.cExpiryDate, sizeof proposed.cExpiryDate));
        if (PtqInstrumentCode(instrument) > 1000) {
            SetEntry(IC_STRIKE, PtqText(proposed.cStrikePrice, sizeof proposed.cStrikePrice));
            SelectEditItem(IC_OPTTYPE, PtqText(proposed.cOptionType, sizeof proposed.cOptionType), 1, 0);
        }
    }
    // 9.
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) title->SetWindowText("Previous Trades");
    // 10. The watch's contract at once, on the market it belongs to.
    if (gApp.m_bDisablePrimary == 1 && !symbol.empty() && symbol != "SYMBOL") {
        const int code = PtqInstrumentCode(instrument);
        const bool cash = code >= 0 && code <= 200;
        if ((cash && gApp.m_MarketSession[0].m_bActive.Load() == 1) ||
            (!cash && gApp.m_MarketSession[1].m_bActive.Load() == 1)) {
            OnDefaultAction();
            // Returns before the focus is set on the instrument field, which would take the
            // keyboard from the result grids when a page is already shown.
            return 1;
        }
    }
    FocusEntry(IC_INSTRUMENT);
    if (CGEdit* edit = Entry(IC_INSTRUMENT)) edit->SetSel(0, -1);
    Invalidate();
    return 1;
}

void CPreviousTradesInq::ResetFilterBar() {
    // Only type, times, branch and dealer are reset here. Member, account and position are not
    // touched, so returning from the results does not clear them through this method.
    ClearEditItems(kPtqTypeField);
    int n = 0;
    for (const char* item : {"ALL", "COVER", "UNCOVER"}) AddEditItem(kPtqTypeField, item, n++);
    SelectEditItem(kPtqTypeField, "ALL", 1, 0);
    SetEntry(kPtqStartField, "HH:MM");
    SetEntry(kPtqEndField, "HH:MM");
    if (!SessionExists()) return;
    // The branch and dealer of the market the instrument belongs to, when it is logged on.
    const int code = PtqInstrumentCode(EntryText(IC_INSTRUMENT));
    int market = code > 200 ? 1 : 0;
    // When the instrument's own market is not logged on, the ids come from the current market
    // instead. With code 250 and session 1 inactive, for example, the current market 0 supplies
    // them.
    if (gApp.m_MarketSession[market].m_bActive.Load() != 1) market = gApp.m_nMarket.load() == 0 ? 0 : 1;
    const CMarketSession& s = gApp.m_MarketSession[market];
    SetEntry(kPtqBranchField, std::to_string(s.GetShared().nBranchNumber));
    // In a logon on behalf of a dealer the field shows that dealer's id and not the id of the user
    // who logged on.
    SetEntry(kPtqDealerField, std::to_string(s.m_bOnBehalf != 0 ? s.m_nDealerId : s.m_nUserId.Load()));
}

void CPreviousTradesInq::EnableFilterFields(int market) {
    // The parameter decides only whether the position falls back to "ALL". The rights to the
    // member, branch and dealer fields depend on the current market's session, which may be
    // another market than the one passed in.
    EnableEntry(kPtqPositionField, true);
    EnableEntry(kPtqTypeField, true);
    if (market == 1) SelectEditItem(kPtqPositionField, "ALL", 1, 0);
    if (!SessionExists()) return;
    // Who may ask for whom, by the user type of the current market; a logon on behalf of a dealer
    // names whom it asks for, as the header's own user fields allow.
    const CMarketSession& s = gApp.m_MarketSession[gApp.m_nMarket.load() == 0 ? 0 : 1];
    // Starts from full rights, and each case takes some away: type 5 keeps only the dealer field,
    // types 4 and 6 keep branch and dealer, and types 0 and 3 keep none. A logon on behalf is
    // judged as kUserTypeControl0, whatever its user type.
    bool member = true, branch = true, dealer = true;
    switch (s.m_bOnBehalf != 0 ? kUserTypeControl0 : s.m_nUserType) {
    case 0:
    case 3: member = branch = dealer = false; break;
    case 5: member = branch = false; break;
    case 4:
    case 6: member = false; break;
    default: break;
    }
    EnableUserIdFields(kPtqMemberField, kPtqBranchField, kPtqDealerField, member, branch, dealer);
}

void CPreviousTradesInq::SetupMarketLists(int market) {
    // The market list holds a single entry, "A" for market 0 and "N" for the other.
    // OnSelectionChange later tests for "A" to decide whether an auction number may be typed.
    ClearEditItems(IC_MARKET);
    AddEditItem(IC_MARKET, market == 0 ? "A" : "N", 0);
    SelectEditItem(IC_MARKET, market == 0 ? "A" : "N", 1, 0);
    ClearEditItems(IC_BOOKTYPE);
    if (market == 0) {
        int n = 0;
        for (const char* book : {"Regular Lot", "Odd Lot", "Retail Debt", "Auction", "Negotiated", "Stop Loss"})
            AddEditItem(IC_BOOKTYPE, book, n++);
        // The book comes from the letter in m_Selection, which ReadFilter sets at each inquiry,
        // and not from the market list just refilled. A letter other than O, D or A gives "Regular
        // Lot".
        const std::string letter = PtqText(m_Selection.cMarketLetter, sizeof m_Selection.cMarketLetter);
        SelectEditItem(IC_BOOKTYPE,
                       letter == "O" ? "Odd Lot" : letter == "D" ? "Retail Debt" : letter == "A" ? "Auction" : "Regular Lot",
                       1, 0);
    } else {
        int n = 0;
        for (const char* book : {"Regular Lot", "ALL", "SL/MIT"}) AddEditItem(IC_BOOKTYPE, book, n++);
        SelectEditItem(IC_BOOKTYPE, "Regular Lot", 1, 0);
    }
    SetEditListWrap(IC_BOOKTYPE, 1);
    OnSelectionChange(IC_BOOKTYPE);
    InitUserIdFieldsCO(kPtqMemberField, kPtqBranchField, kPtqDealerField);
    // Refilling the list and selecting "ALL" also drops an account that the client dialog had put
    // into the field.
    ClearEditItems(kPtqAccountField);
    SetEditInputMode(kPtqAccountField, GEM_ITEMLIST);
    int n = 0;
    for (const char* item : {"ALL", "CLIENT A/C", "ALL CLIENTS", "PRO"}) AddEditItem(kPtqAccountField, item, n++);
    SetEditListWrap(kPtqAccountField, 1);
    SelectEditItem(kPtqAccountField, "ALL", 1, 0);
    // Runs after InitUserIdFieldsCO, so that the rights worked out here decide the final state of
    // the three user fields.
    EnableFilterFields(market);
}

void CPreviousTradesInq::SetupFieldsForInstrument(const std::string& instrument) {
    // This is the path for a choice made in the form: the list already shows the instrument, so
    // only the market is derived from it. Code 150 gives market 0, code 250 gives market 1.
    if (!m_bFillingFromSelection) {
        m_nMarket = PtqInstrumentCode(instrument) > 200 ? 1 : 0;
        return;
    }
    if (!instrument.empty()) {
        const int market = PtqInstrumentCode(instrument) > 200 ? 1 : 0;
        if (SessionExists() && gApp.m_MarketSession[market].m_bActive.Load() == 1) {
            m_nMarket = market;
            // An instrument missing from the list is added with its number as the item's value and
            // then selected, so a proposed contract does not depend on what the header filled in.
            if (!SelectEditItem(IC_INSTRUMENT, instrument, 1, 0)) {
                AddEditItem(IC_INSTRUMENT, instrument, PtqInstrumentCode(instrument));
                SelectEditItem(IC_INSTRUMENT, instrument, 1, 0);
            }
            ApplyInstrumentRule(IC_INSTRUMENT, false);
            LimitControlText(kPtqDealerField, 5);
            return;
        }
        // The market of the proposed instrument is not logged on, so the form gets the default
        // instrument, and the message follows. The empty name skips this branch, so the recursion
        // is one level deep.
        SetupFieldsForInstrument(std::string());
        ShowStatusMessage(kPtqStrLogInMarket);
        return;
    }
    // Market 0 is chosen only when a session exists and its current market is 0; without a session
    // the form is set up for futures.
    m_nMarket = SessionExists() && gApp.m_nMarket.load() == 0 ? 0 : 1;
    if (m_nMarket == 0) {
        SelectEditItem(IC_INSTRUMENT, "EQUITY", 1, 0);
        SetupFieldsForCash(IC_INSTRUMENT);
    } else {
        SelectEditItem(IC_INSTRUMENT, "FUTCUR", 1, 0);
        SetupFieldsForFutures(IC_INSTRUMENT);
    }
    // This text marks a symbol not yet chosen. OpenView compares against it before it starts an
    // inquiry by itself.
    SetEntry(IC_SYMBOL, "SYMBOL");
    LimitControlText(kPtqDealerField, 5);
}

void CPreviousTradesInq::OnSelectionChange(UINT id) {
    const int control = static_cast<int>(id);
    // Switching the auction field either way also empties it, so a number typed for one market
    // does not stay behind for the next.
    auto auction = [this](bool on) { SetEntryState(IC_AUCTION, "", on); };
    SetEditInputMode(kPtqAccountField, GEM_ITEMLIST);
    const bool derivative = PtqInstrumentCode(EntryText(IC_INSTRUMENT)) > 200;
    // A derivative instrument turns the auction number off whichever control changed; the branches
    // below can turn it on only for market letter "A".
    if (derivative) auction(false);
    if (control == IC_MARKET) {
        CComInquiryWnd::OnSelectionChange(id);
        auction(!derivative && EntryText(IC_MARKET) == "A");
        return;
    }
    if (control == IC_INSTRUMENT) {
        const std::string name = EntryText(IC_INSTRUMENT).substr(0, 6);
        ldb_instrument_info info{};
        // An unknown name, such as one still being typed, changes nothing: the check comes before
        // the base class and the lists are touched.
        if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->ValidateInstrument(name, &info) != 0) return;
        CComInquiryWnd::OnSelectionChange(id);
        // The order matters: this call sets m_nMarket, which SetupMarketLists and the auction test
        // below then use.
        SetupFieldsForInstrument(name);
        SetupMarketLists(m_nMarket);
        auction(m_nMarket == 0 && EntryText(IC_MARKET) == "A");
        return;
    }
    // Other controls go straight to the base. SetupMarketLists calls back into this method with
    // the book type and ends here, so the two do not loop.
    CComInquiryWnd::OnSelectionChange(id);
}

// ---- Enter ----

void CPreviousTradesInq::ReadFilter() {
    // Starting from a blank filter keeps values of the last inquiry out of this one, but it also
    // wipes the pointer to the selection, which is why the next line sets it again.
    m_Filter = PREVTRD_FILTER{};
    m_Filter.pSelection = &m_Selection;
    PtqPut(m_Filter.cBrokerId, EntryText(kPtqMemberField).substr(0, 6));
    // Branch and dealer pass through a number and back to text, so "007" is sent as "7" and an
    // empty field as "0".
    const int branch = std::atoi(EntryText(kPtqBranchField).substr(0, 10).c_str());
    const int dealer = std::atoi(EntryText(kPtqDealerField).substr(0, 10).c_str());
    char number[16];
    std::snprintf(number, sizeof number, "%d", branch);
    PtqPut(m_Filter.cBranch, number);
    std::snprintf(number, sizeof number, "%d", dealer);
    PtqPut(m_Filter.cUserId, number);
    // The header's contract, with the market letter of its first field.
    m_Selection = GetLeg(1);
    // The letter must be written after the whole leg has been copied, or the copy would overwrite
    // it.
    PtqPut(m_Selection.cMarketLetter, EntryText(IC_MARKET).substr(0, 1));
    // The text has fixed offsets: letter at 0, instrument at 2, symbol at 9, series at 31, expiry
    // at 34, strike at 46, option type at 57 and corporate action level at 60. The zero fill
    // leaves at least one zero byte after each part, so each can be read as a string of its own.
    std::memset(m_ContractText, 0, sizeof m_ContractText);
    const INQUIRY_CONTRACT& s = m_Selection;
    auto copy = [this](size_t at, const char* text, size_t width) {
        std::memcpy(m_ContractText + at, text, strnlen(text, width));
    };
    copy(0, s.cMarketLetter, 1);
    copy(2, s.cInstrumentName, 6);
    copy(9, s.cSymbol, 10);
    copy(31, s.cSeries, 2);
    copy(34, s.cExpiryDate, 11);
    copy(46, s.cStrikePrice, 10);
    copy(57, s.cOptionType, 2);
    copy(60, s.cCorpActionLevel, 2);
    // "ALL CLIENTS" is asked as its first ten characters.
    PtqPutWide(m_Filter.cAccount, EntryText(kPtqAccountField).substr(0, 10));
    const std::string position = EntryText(kPtqPositionField);
    // An empty field counts as "ALL" and gives 'A'. The same holds for the type below, where
    // "COVER" becomes 'V' and "UNCOVER" becomes 'U'.
    m_Filter.cOpenClose = position == "ALL" || position.empty() ? 'A' : position == "OPEN" ? 'O' : 'C';
    const std::string type = EntryText(kPtqTypeField);
    m_Filter.cCoverUncover = type == "ALL" || type.empty() ? 'A' : type == "COVER" ? 'V' : 'U';
    m_Filter.lStartTime = PtqTimeOfToday(EntryText(kPtqStartField));
    m_Filter.lEndTime = PtqTimeOfToday(EntryText(kPtqEndField));
}

void CPreviousTradesInq::ClearResult() {
    // These structures are cleared as raw bytes, so they must stay plain data: a member with a
    // constructor, such as a std::string, would be destroyed by this.
    std::memset(m_CMRows, 0, sizeof m_CMRows);
    std::memset(m_FORows, 0, sizeof m_FORows);
    std::memset(&m_Totals, 0, sizeof m_Totals);
    std::memset(&m_StatsCM, 0, sizeof m_StatsCM);
    std::memset(&m_StatsFO, 0, sizeof m_StatsFO);
}

void CPreviousTradesInq::OnDefaultAction() {
    if (!SessionExists()) return;
    // 1. The header's own checks; the model decides on its own.
    CComInquiryWnd::OnDefaultAction();
    ShowStatusMessage(0);
    // 3.
    const std::string instrument = EntryText(IC_INSTRUMENT).substr(0, 7);
    ldb_instrument_info info{};
    // The instrument is checked before ReadFilter and ClearResult, so an invalid name leaves the
    // last filter, rows and model as they were.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->ValidateInstrument(instrument.substr(0, 6), &info) != 0) {
        ShowStatusMessage(kPtqStrInvalidInstrument);
        return;
    }
    // 2, 4.
    ReadFilter();
    // 5.
    ClearResult();
    // 6. Each inquiry its own model; the display window lets go of the last one as it goes.
    m_pModel.reset();
    const int code = PtqInstrumentCode(instrument);
    if (code < 101) {
        m_pModel = std::make_unique<CCMPrevTrd>();
        m_nMarket = 0;
    } else {
        m_pModel = std::make_unique<CFOPrevTrd>();
        m_nMarket = 1;
    }
    // 7.
    m_pModel->StartInquiry(m_Filter, 1);
    const int id = m_pModel->m_nMessageId;
    // The model reports through m_nMessageId: -1 means the host has yet to answer and the form
    // stays up meanwhile, 0 means a page is ready, and another value is the id of a message to
    // show.
    if (id == -1) return;
    if (id != 0) {
        ShowStatusMessage(static_cast<UINT>(id));
        // The two messages that concern one field put the focus there so that the dealer can
        // correct it; this is done for market 0 only.
        if (m_nMarket == 0 && id == static_cast<int>(kPtqStrAuctionMissing)) FocusEntry(IC_AUCTION);
        if (m_nMarket == 0 && id == static_cast<int>(kPtqStrNotAValidContract)) FocusEntry(IC_SYMBOL);
        // The id is cleared once shown, so that ShowModelMessage does not show it a second time.
        m_pModel->m_nMessageId = 0;
        return;
    }
    // The form is hidden before the grids appear, because the two share the window's area. The
    // layout is applied before ShowModelPage writes the rows into it.
    ShowInputFields(false);
    ShowReportTitle();
    m_Grids.ApplyLayoutFO(m_nMarket == 0 ? PrevTrdSummaryTips::CapitalOnCO : PrevTrdSummaryTips::Derivatives);
    ShowModelPage();
    ShowResultGrids(true);
}

void CPreviousTradesInq::ShowModelPage() {
    // The model must exist here: the pointer is used without a test, and the callers above and
    // below make sure of it first. Both markets read the same members of the common base class;
    // only the display routine differs.
    CPrimaryOTInq& m = *m_pModel;
    if (m_nMarket == 0)
        DisplayResultCMOnCO(m.m_ContractText, m.m_Totals, m.m_TradeStats, m.m_FORows, m.m_nSecurityStatus);
    else
        DisplayResultFO(m.m_ContractText, m.m_Totals, m.m_TradeStats, m.m_FORows, m.m_nSecurityStatus);
}

void CPreviousTradesInq::ShowModelMessage() {
    // Neither 0 nor -1 is a message: nothing to say, or an answer still awaited. A message is
    // shown once and then cleared.
    if (!m_pModel || m_pModel->m_nMessageId == 0 || m_pModel->m_nMessageId == -1) return;
    ShowStatusMessage(static_cast<UINT>(m_pModel->m_nMessageId));
    m_pModel->m_nMessageId = 0;
}

// ---- the page keys ----

void CPreviousTradesInq::OnPageKey(UINT key) {
    if (!m_pModel) return;
    switch (key) {
    case VK_HOME: m_pModel->ShowFirstPage(); break;
    case VK_END: m_pModel->ShowLastPage(); break;
    case VK_PRIOR: m_pModel->ShowPreviousPage(); break;
    case VK_NEXT: m_pModel->ShowNextPage(); break;
    // Other keys change nothing and do not redraw the page; OnKeyDown relies on this, since it
    // passes on whatever was pressed.
    default: return;
    }
    const int id = m_pModel->m_nMessageId;
    if (id == -1) return;  // the host's answer shows the page
    if (id != 0) {
        ShowModelMessage();
    } else {
        ShowModelPage();
    }
    // The open trade window follows the selected trade.
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    if (OpenTradeWindow() != nullptr && g != nullptr && g->GetSelectedRow() >= 0) {
        // Read after the new page is in the grid, so the selected row now names a trade of that
        // page. When the page came from the host's answer instead, the return above has skipped
        // this step.
        const int32_t number = TradeNumberAt(g->GetSelectedRow());
        if (number != 0) SendTradeKey(key, number);
    }
}

// ---- the trade window ----

CWnd* CPreviousTradesInq::OpenTradeWindow() { return CUtility::GetTopWindowOfKind(WT_TRADE_WINDOW); }

void CPreviousTradesInq::SendTradeKey(UINT key, int32_t number) {
    // SendMessage returns only after the trade window has handled the key. CloseTradeWindow
    // depends on that when it takes the keyboard back afterwards.
    if (CWnd* trade = OpenTradeWindow()) trade->SendMessage(WM_TRADE_LIST_KEY, key, number);
}

void CPreviousTradesInq::CloseTradeWindow() {
    SendTradeKey(VK_ESCAPE, 0);
    // The trade window gives the keyboard to the default window as it goes; the dealer pressed
    // Escape here, and this window is still open.
    if (CMDIChild* frame = GetFrame(); frame != nullptr && frame->IsWindowVisible()) {
        frame->SetFocusOnShow(2);
        SetFocus();
    }
}

int32_t CPreviousTradesInq::TradeNumberAt(int row) const {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    // A result of 0 stands for no trade: no grid, a row outside it, or a cell without a number,
    // for which atoi also gives 0.
    if (g == nullptr || row < 0 || row >= g->GetRowCount()) return 0;
    return std::atoi(g->GetItemText(row, m_Grids.Column(kPtcTradeNumber)).c_str());
}

int CPreviousTradesInq::LastTradeRow() const {
    // Counts filled rows from the top, four at most. With trades in rows 0 and 1 and row 2 empty
    // the result is 1; a full page gives 3 and an empty one -1, which callers must allow for.
    int row = 0;
    while (row < 4 && TradeNumberAt(row) != 0) ++row;
    return row - 1;
}

LRESULT CPreviousTradesInq::MoveToTrade(UINT key) {
    if (OpenTradeWindow() == nullptr) return 1;
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    // Works out the target row but does not select it. With row 1 selected and row 3 the last,
    // Down sends the trade of row 2; on row 3 it sends the same trade again. No selection counts
    // as row 0, so the first Down goes to row 1.
    int row = std::max(g->GetSelectedRow(), 0);
    if (key == VK_DOWN && row < LastTradeRow()) ++row;
    if (key == VK_UP && row > 0) --row;
    const int32_t number = TradeNumberAt(row);
    if (number == 0) return 0;
    SendTradeKey(key, number);
    return 1;
}

void CPreviousTradesInq::OpenTradeFromGrid(const GRIDNOTIFY* note) {
    // A double click asks for the trade to be fetched at once; a single click passes the number
    // without that flag.
    const bool now = note->hdr.code == GN_LDBLCLK;
    ORDER_ACTION_REQUEST r{};
    r.nAction = kActionTradeCancel;
    r.lTradeNumber = TradeNumberAt(note->row);
    r.nRequester = kRequesterPreviousTrades;
    r.nMarket = static_cast<int16_t>(m_nMarket);
    r.lFetchAtOnce = now ? 1 : 0;
    // The selection is dropped after the trade number has been taken from the clicked row. Until a
    // row is selected again, the page keys send no trade to the trade window.
    Grid(kPrevTrdTradeGrid)->SelectRow(-1, 1, -1, -1);
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
    SetFocusOnShow(2);
}

LRESULT CPreviousTradesInq::OnOrderCommand(WPARAM action) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    // With no row selected the command applies to the first row and selects it, so that the dealer
    // sees which trade is meant.
    const int row = std::max(g->GetSelectedRow(), 0);
    g->SelectRow(row, 1, -1, -1);
    ORDER_ACTION_REQUEST r{};
    r.nAction = static_cast<int16_t>(LOWORD(action));
    r.lTradeNumber = TradeNumberAt(row);
    r.nRequester = kRequesterCommand;
    r.nMarket = static_cast<int16_t>(m_nMarket);
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
    return 1;
}

BOOL CPreviousTradesInq::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    // A missing request is answered with 1 as well, so the return value does not tell whether
    // anything was filled in.
    if (request == nullptr) return 1;
    ORDER_ACTION_REQUEST& r = *request;
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    CGridCtrl* s = Grid(kPrevTrdSummaryGrid);
    const int row = g->GetSelectedRow();
    // An empty row or no selection leaves the caller's trade number as it was.
    if (row >= 0 && row <= LastTradeRow()) r.lTradeNumber = TradeNumberAt(row);
    r.nRequester = 12;
    r.lFetchAtOnce = 0;
    // The summary grid's first row supplies the contract. Trailing blanks are removed because the
    // instrument is looked up by name below.
    auto cell = [s](int c) {
        std::string t = s->GetItemText(0, c);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    PtqPut(r.cBook, cell(0));
    PtqPut(r.cInstrument, cell(1));
    PtqPut(r.cSymbol, cell(2));
    ldb_instrument_info info{};
    const bool known = SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(r.cInstrument, &info) == 0;
    // An instrument that cannot be looked up counts as not cash: expiry, strike and option type
    // are filled, and the market becomes 1.
    const bool cash = known && info.iInstrumentNumber <= 200;
    if (cash) {
        PtqPut(r.cSeries, cell(3));
    } else {
        PtqPut(r.cExpiryDate, cell(4));
        PtqPut(r.cStrikePrice, cell(5));
        PtqPut(r.cOptionType, cell(6));
    }
    r.nMarket = cash ? 0 : 1;
    // The price of the side's best: a sell at the best buy, a buy at the best sell.
    const int32_t token = s->GetRowData(0, 0);
    if (known && token != 0) {
        ldb_watch_info watch{};
        const int16_t type = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(cell(0).c_str()));
        // Only a result of 0 means that a record was read. On failure, or without a token, the
        // price in the request stays untouched.
        if (gApp.m_pDB->GetTokenMarketRecord(token, type, 0, &watch, 0) == 0) {
            int32_t price = 0;
            // Side 2 takes the price at byte 52 of the record, the other side the one at byte 60.
            // Both offsets depend on the layout of ldb_watch_info and must move with it. Copying
            // the bytes avoids reading through a pointer of the wrong type.
            std::memcpy(&price, reinterpret_cast<const uint8_t*>(&watch) + (r.nSide == 2 ? 52 : 60), sizeof price);
            std::string text;
            BuildFloatFormat(text, 0, GetPricePrecision(), FALSE);
            char formatted[32] = {};
            // The price is held in hundredths: 12345 is written as 123.45 when the precision is
            // two decimals.
            std::snprintf(formatted, sizeof formatted, text.c_str(), price / 100.0);
            PtqPut(r.cPrice, formatted);
        }
    }
    return 1;
}

// ---- keys and mouse ----

BOOL CPreviousTradesInq::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    // The id range alone does not decide it; the sender's window is checked too before the note is
    // read as a GRIDNOTIFY, which is larger than a plain NMHDR.
    if (id >= kPrevTrdSummaryGrid && id <= kPrevTrdTotalsGrid && m_Grids.IsGrid(id, hdr->hwndFrom)) {
        LRESULT r = 1;
        OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), &r);
        if (result) *result = r;
        return TRUE;
    }
    if (!PtqIsControlCode(hdr->code)) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    const UINT code = hdr->code;
    if (m_bResultShown == 0) {
        if (code == VK_RETURN) {
            OnDefaultAction();
            if (result) *result = 0;
            return TRUE;
        }
        if (code == VK_ESCAPE) {
            // Escape works in steps: an open trade window is closed first, and only the next
            // Escape hides this view.
            if (OpenTradeWindow() != nullptr) CloseTradeWindow();
            else HideView();
            if (result) *result = 0;
            return TRUE;
        }
        if (code == VK_DOWN && (id == IC_MARKET || id == IC_INSTRUMENT)) {
            // The base handles the key first, so that OnSelectionChange reads the entry the list
            // has moved to and not the one it left.
            const BOOL handled = CComInquiryWnd::OnNotify(wParam, lParam, result);
            OnSelectionChange(id);
            return handled;
        }
        return CComInquiryWnd::OnNotify(wParam, lParam, result);
    }
    // Results: a control of the hidden form.
    if (code == VK_ESCAPE) {
        HideView();
    } else if (code == VK_PRIOR || code == VK_NEXT || code == VK_END || code == VK_HOME) {
        OnPageKey(code);
    } else {
        // Any other control code while results are shown drops the selected trade.
        SetFocusOnShow(2);
        Grid(kPrevTrdTradeGrid)->SelectRow(-1, 1, -1, -1);
    }
    if (result) *result = 1;
    return TRUE;
}

BOOL CPreviousTradesInq::OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result) {
    *result = 1;
    // The model outlives the results, since HideView does not destroy it, so the flag is tested as
    // well. Notices that arrive while the form is shown are swallowed.
    if (!m_pModel || m_bResultShown == 0) return TRUE;
    const UINT code = note->hdr.code;
    const bool trades = id == kPrevTrdTradeGrid;
    ShowStatusMessage(0);
    switch (code) {
    case GN_LBUTTONDOWN:
    case GN_LDBLCLK:
        if (trades) OpenTradeFromGrid(note);
        SetFocusOnShow(2);
        return TRUE;
    case GN_RBUTTONDOWN: ShowGridMenu(); return TRUE;
    case GN_TOOLTIP:
        if (trades && note->value == 1) {
            std::string text;
            const bool handled = m_Grids.ColumnTip(note->column, &text);
            // The extra field of a tooltip notice is the address of the caller's string. It is
            // written only when there is a text, while the result says whether the column was
            // handled.
            if (note->extra != 0 && !text.empty()) *reinterpret_cast<std::string*>(note->extra) = text;
            *result = handled ? 1 : 0;
        }
        return TRUE;
    case GN_COLUMNMENU:
        if (trades) m_Grids.ToggleColumn(note->column);
        *result = 0;
        return TRUE;
    case GN_HEADERCLICK: *result = 0; return TRUE;
    default: break;
    }
    if (code != GN_KEYDOWN) return TRUE;
    // In a key notice the extra field carries the key and the value field the key flags; in a
    // tooltip notice the same two fields mean something else.
    const UINT key = static_cast<UINT>(note->extra);
    const UINT flags = static_cast<UINT>(note->value);
    if (key == VK_ESCAPE) {
        if (OpenTradeWindow() != nullptr) CloseTradeWindow();
        else HideView();
        *result = 0;
    } else if (key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME) {
        OnPageKey(key);
        *result = 0;
    } else if (key == VK_UP || key == VK_DOWN) {
        if (trades) *result = MoveToTrade(key);
    } else if (key == VK_RETURN && (flags & 0x1FF) == 0x11C) {
        if (OpenTradeWindow() != nullptr) {
            SetFocusOnShow(1);
            SendTradeKey(VK_RETURN, 0);
            *result = 0;
        }
    }
    return TRUE;
}

void CPreviousTradesInq::OnKeyDown(UINT nChar, UINT, UINT) {
    // Acts only when the window itself has the keyboard; keys pressed in the fields and grids
    // arrive as notifications instead.
    if (CWidgetWnd::GetFocus() != this) return;
    if (nChar == VK_ESCAPE) HideView();
    else if (m_bResultShown == 1) OnPageKey(nChar);
}

void CPreviousTradesInq::OnRButtonDown(UINT flags, CPoint point) {
    if (m_bResultShown == 1) ShowGridMenu();
    else CComInquiryWnd::OnRButtonDown(flags, point);
}

// ---- Escape ----

void CPreviousTradesInq::HideView() {
    // From the form this really hides the view; from the results it only goes back to the form.
    // Leaving the results screen for good therefore takes two calls.
    if (m_bResultShown == 0) {
        // The emptied fields are filled again by ResetFilterBar the next time the view opens.
        for (int c : {kPtqTypeField, kPtqStartField, kPtqEndField}) SetEntry(c, "");
        CComInquiryWnd::HideView();
        return;
    }
    ResetHeader();
    m_Grids.Clear();
    ShowStatusMessage(0);
    ShowResultGrids(false);
    // Must come after ShowResultGrids(false), which writes a title of its own; this call then sets
    // the title and position that the form uses.
    ShowInputFields(true);
    ResetFilterBar();
    FocusEntry(IC_INSTRUMENT);
}

void CPreviousTradesInq::ShowInputFields(bool show) {
    const int sw = show ? SW_SHOW : SW_HIDE;
    for (int i = 0; i <= IC_AUCTION; ++i) {
        // OpenView hides the book type for this window, so showing the form again must not bring
        // it back.
        if (i == IC_BOOKTYPE) continue;
        if (CWidgetWnd* c = GetControl(i)) c->ShowWindow(sw);
        if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(sw);
    }
    for (int i = kPtqMemberField; i < kPtqFieldCount; ++i)
        if (CWidgetWnd* c = GetControl(i)) c->ShowWindow(sw);
    for (int i = kPtqFirstFilterLabel; i < kPtqFirstFilterLabel + 8; ++i)
        if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(sw);
    // This flag decides how keys, focus and grid notices are handled, so it has to change together
    // with what is visible.
    m_bResultShown = show ? 0 : 1;
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) {
        title->SetWindowText(show ? "Previous Trades" : "");
        if (show) title->MoveWindow(PtqScaled(250), 10, PtqScaled(300), 30);
    }
    if (show)
        if (CMDIChild* frame = GetFrame()) frame->SetDefaultFocusOnShow(2);
}

void CPreviousTradesInq::ShowResultGrids(bool show) {
    OnColoursChanged();
    CGridCtrl* trades = Grid(kPrevTrdTradeGrid);
    // Must be read before the grids are shown, because afterwards the style has the visible bit in
    // any case and the first appearance could not be told from a later page.
    const bool appearing = show && trades != nullptr && (trades->GetStyle() & WS_VISIBLE) == 0;
    m_Grids.Show(show);
    if (show) {
        m_bResultShown = 1;
        PlaceGrids();
        // The results keep the keyboard, so that the page keys, the arrows and Escape reach them
        // (handed to the watch, its Page Down scrolled the watch). A later page of the host's
        // leaves the keyboard where the dealer has it meanwhile.
        if (CMDIChild* frame = GetFrame()) frame->SetDefaultFocusOnShow(2);
        if (appearing) trades->SetFocus();
    } else {
        m_bResultShown = 0;
        m_Grids.Clear();
        if (CWidgetWnd* title = GetLabel(IL_TITLE)) title->SetWindowText("PREVIOUS TRADES");
    }
}

// ---- focus and colours ----

void CPreviousTradesInq::OnSetFocus(CWidgetWnd* oldWnd) {
    if (m_bResultShown != 1) {
        CComInquiryWnd::OnSetFocus(oldWnd);
        FocusEntry(IC_INSTRUMENT);
        return;
    }
    // Calls CWidgetWnd directly and passes over the inquiry base's handler, which the form branch
    // above uses; the keyboard then goes to the trades grid.
    CWidgetWnd::OnSetFocus(oldWnd);
    Grid(kPrevTrdTradeGrid)->SetFocus();
    SetFocusOnShow(2);
}

void CPreviousTradesInq::OnColoursChanged() {
    // Of the window's colour block the grids take the background and the text.
    m_Grids.SetColours(m_Colours.c[1], m_Colours.c[0], 0, 0);
    Invalidate();
}

// ---- the pick-a-client dialog ----

BOOL CPreviousTradesInq::PreTranslateMessage(MSG* msg) {
    // Ctrl+Down in the "For" field opens the client list and nothing else: the field's own list
    // would first step to its next item.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_DOWN && m_bResultShown == 0 &&
        GetKeyState(VK_CONTROL) < 0) {
        CWidgetWnd* account = GetControl(kPtqAccountField);
        // The key is taken only when it was aimed at the account field. It is then consumed even
        // if no client dialog is available, so the field's list does not step.
        if (account != nullptr && msg->hwnd == account->GetSafeHwnd()) {
            if (IClientDialogs* dialogs = GetClientDialogs())
                dialogs->ShowClientDetails(WT_PREVIOUS_TRADES_INQUIRY, gApp.m_nMarket.load() == 0 ? 0 : 1, GetSafeHwnd());
            return TRUE;
        }
    }
    return CComInquiryWnd::PreTranslateMessage(msg);
}

void CPreviousTradesInq::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    if (wParam != 1 && lParam != 0) {
        const void* data = nullptr;
        // The choice arrives in a pooled message, and its text is copied into a string before the
        // message is released below.
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
            const size_t length = HIWORD(wParam);
            // The high word of wParam gives the length, and 0 stands for 10. The text need not be
            // terminated, so the search for its end is bounded. "ABC" padded with blanks to ten
            // characters becomes "ABC".
            std::string account(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length ? length : 10));
            account = account.substr(0, 10);
            while (!account.empty() && account.back() == ' ') account.pop_back();
            if (!account.empty()) SetEntry(kPtqAccountField, account);
        }
    }
    // Released on every path that received a message, including wParam 1 and a failed lock, or the
    // pool would lose the node.
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (CGEdit* edit = Entry(kPtqAccountField)) edit->SetSel(0, -1);
    FocusEntry(kPtqAccountField);
}

// ---- frame ----

void CPreviousTradesInq::SetFrameState() {
    // Only part of the second measure is scaled: at a factor of 1 the two are 193 and 356, at 1.25
    // they are 241 and 406.
    const float x = PtqScale();
    CPrevTrdGrids::SetFrameLayout(this, static_cast<int>(193.0f * x), static_cast<int>(201.0f * x + 150.0f + 5.0f), 30, 0);
}

int CPreviousTradesInq::GetNumericId() {
    // With two such windows counted the id is 33002; without a session it is the base number.
    return kPtqNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_PREVIOUS_TRADES_INQUIRY) : 0);
}

// ---- messages ----

LRESULT CPreviousTradesInq::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_HIDE_INQUIRY: CComInquiryWnd::ResetHeader(); return 1;
    case WM_COLOURS_CHANGED:
        // The base runs first, so that a change it makes to m_Colours is in place when
        // OnColoursChanged hands the colours to the grids.
        CComInquiryWnd::WindowProc(msg, wParam, lParam);
        OnColoursChanged();
        return 1;
    case WM_ORDER_COMMAND: return OnOrderCommand(wParam);
    case WM_CLIENT_DETAILS_CLOSED: OnClientDetailsClosed(wParam, lParam); return 1;
    case WM_COMMAND:
        // A zero lParam and a zero high word mark a menu command, as against a control's
        // notification or an accelerator. Only ids in the grid menu's range are taken, and the
        // rest goes to the base.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kPrevTrdCmdHeader && LOWORD(wParam) <= kPrevTrdCmdLastColumn) {
            OnGridMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CComInquiryWnd::WindowProc(msg, wParam, lParam);
}
