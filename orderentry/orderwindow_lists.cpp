// The order entry window's field lists, its form reset, the account of a PRO order, the quick
// cancellation row and the check of a request against the logged-on markets. Every routine reads
// the session configuration afresh, so a log-on or log-off of one market changes the next layout.
#include <cstdio>
#include <string>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

// Instrument numbers up to and including this one are cash contracts and larger ones are
// derivatives. The whole cash or futures decision below rests on this one comparison, and number
// 0, which stands for an empty or unknown instrument, falls on the cash side.
constexpr int kLastCashNumber = controls::kLastCashCode;
constexpr UINT kStrSymbol = 61646;
constexpr UINT kStrExpiry = 61647;
constexpr UINT kStrSeries = 61648;
constexpr UINT kStrStrike = 61649;
constexpr UINT kStrQuantity = 61650;
constexpr UINT kStrPrice = 61651;
constexpr UINT kStrTrigger = 61657;
constexpr UINT kStrPriceDecimals = 65287;
constexpr UINT kStrDisclosed = 61656;
constexpr UINT kStrAccount = 61659;
constexpr UINT kStrYield = 65319;
constexpr UINT kStrNcit = 61668;
constexpr UINT kStrInst = 61669;
constexpr UINT kStrInstrPlaceholder = 61752;
constexpr UINT kStrLoadError = 61439;
constexpr UINT kStrLogIntoCo = 61260;
constexpr UINT kStrLogIntoCm = 61261;

std::string Str(UINT id) { return ::LoadString(id); }

// Market 0 is CM and market 1 is CO. SessionExists() comes first so that gApp is not read when
// there is no session; the market counts as logged on only when the flag is exactly 1.
bool Active(int market) { return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1; }

// Has no check of its own. ContractMarket() gives -1 when neither market is logged on, and the
// cast would turn that into a huge index, so callers first rule out SessionConfig::Neither or test
// SessionExists().
const CMarketSession& Session(int market) { return gApp.m_MarketSession[static_cast<size_t>(market)]; }

// The comparison is exact, so an empty book type matches none of the names and falls through to
// the rules for ordinary books.
bool IsBook(const std::string& book, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (book == n) return true;
    return false;
}

// Limits of the price, trigger and remarks fields for one contract kind; -1 leaves a limit as it is.
struct DIGIT_LIMITS {
    int price;
    // When set, the decimal part is switched on in the price field itself. The limits for futures
    // leave it off and give the separate decimals field two characters instead.
    bool priceDecimalPart;
    int priceDecimals;
    int trigger;
    bool triggerDecimalPart;
    int triggerDecimals;
    int remarks;
};
// Futures take 7 characters for the price plus 2 in the decimals field; cash takes 9 in a single
// field with the decimal part on and leaves the limit of the decimals field alone.
constexpr DIGIT_LIMITS kFuturesLimits{7, false, 2, 7, false, 2, 24};
constexpr DIGIT_LIMITS kCashLimits{9, true, -1, 9, true, -1, 25};

}  // namespace

COrderWindow::SessionConfig COrderWindow::GetSessionConfig() {
    const bool cm = Active(0), co = Active(1);
    if (cm && co) return SessionConfig::Both;
    if (co) return SessionConfig::CoOnly;
    if (cm) return SessionConfig::CmOnly;
    return SessionConfig::Neither;
}

int COrderWindow::InstrumentNumber(const std::string& instrument) {
    if (instrument.empty()) return 0;
    // A text that names no instrument record counts as number 0 (a cash contract).
    const int number = CUtility::GetInstrumentNumber(instrument.c_str());
    return number < 0 ? 0 : number;
}

// Gives 0 for cash, 1 for derivatives and -1 with no market logged on. The form's own fields
// matter only when both markets are active: the book type decides first, then the instrument
// number. With book "RL" and an empty instrument the number is 0, so the result is market 0.
int COrderWindow::ContractMarket() const {
    switch (GetSessionConfig()) {
    case SessionConfig::CmOnly: return 0;
    case SessionConfig::CoOnly: return 1;
    case SessionConfig::Neither: return -1;
    case SessionConfig::Both: break;
    }
    const std::string book = FieldText(FLD_BOOKTYPE);
    if (book == "MT") return 1;
    if (IsBook(book, {"OL", "RD", "AU"})) return 0;
    return InstrumentNumber(FieldText(FLD_INSTRUMENT)) <= kLastCashNumber ? 0 : 1;
}

// A field without a control is passed over, so callers need not know which fields the present
// window has. OpenField and the label helper in ResetForm do the same.
void COrderWindow::ShowField(int field, bool shown) {
    if (CWidgetWnd* c = GetControl(field)) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void COrderWindow::OpenField(int field, bool open) {
    if (CWidgetWnd* c = GetControl(field)) c->EnableWindow(open ? TRUE : FALSE);
}

// Keeps one hidden combo per market as the source for symbol completion, creating it on first use
// and refilling it only when the session's list has changed. The window owns the combo, so the
// returned pointer must not be deleted; it is null if the control could not be created.
CComboBox* COrderWindow::SymbolCombo(int market) {
    const size_t which = market == 0 ? 0 : 1;
    std::unique_ptr<CComboBox>& combo = m_pSymbolCombo[which];
    if (!combo) {
        combo = std::make_unique<CComboBox>();
        if (!combo->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFF)) {
            // Dropping the object lets the next call try again; otherwise a combo without a window
            // would be handed out from then on.
            combo.reset();
            return nullptr;
        }
        // A new combo has no items, so the remembered names must be empty too, or the comparison
        // below could take an old copy as proof that the combo is filled.
        m_SymbolComboNames[which].clear();
    }
    // The session's lists are rebuilt after a download or upload: follow them.
    if (SessionExists()) {
        const std::vector<std::string>& now = which == 0 ? gApp.m_SecurityList : gApp.m_SymbolList;
        // The count catches a combo whose items have drifted from the remembered copy; comparing
        // the names catches a list of the same length with different entries.
        if (combo->GetCount() != static_cast<int>(now.size()) || now != m_SymbolComboNames[which]) {
            controls::FillSymbolList(*combo, static_cast<int>(which));
            m_SymbolComboNames[which] = now;
        }
    }
    return combo.get();
}

// ---- the form reset ----

int COrderWindow::ResetForm() {
    // The order of the steps matters because later fillers read earlier fields: the instrument
    // list depends on the book type, and the open/close list, the validity list and the accounts
    // depend on both. A missing request is treated as an ordinary order, not as a quick
    // cancellation.
    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    auto set = [this](int field, const std::string& text, bool open, bool shown) {
        SetFieldText(field, text);
        OpenField(field, open);
        ShowField(field, shown);
    };
    auto showLabel = [this](int label, bool shown) {
        if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };

    FillSideList(FLD_BUYSELL);
    OpenField(FLD_BUYSELL, false);
    ShowField(FLD_BUYSELL, true);

    ClearEditItems(FLD_BOOKTYPE);
    FillBookTypeList(FLD_BOOKTYPE);
    OpenField(FLD_BOOKTYPE, true);
    ShowField(FLD_BOOKTYPE, true);

    if (m_pRequest != nullptr && !quick) {
        ShowField(FLD_OPENCLOSE, true);
        ShowField(FLD_ORDERTYPE, true);
    }

    // Comes after the book type, since FillInstrumentList reads FLD_BOOKTYPE to decide which
    // instruments to offer.
    ClearEditItems(FLD_INSTRUMENT);
    FillInstrumentList(FLD_INSTRUMENT);
    OpenField(FLD_INSTRUMENT, true);
    ShowField(FLD_INSTRUMENT, true);

    // FillOpenCloseList and FillOrderTypeList append without clearing on some of their paths or
    // lock the field on others, so both start here from an empty list, with the book type and
    // instrument already in place.
    ClearEditItems(FLD_OPENCLOSE);
    FillOpenCloseList(FLD_OPENCLOSE);
    ClearEditItems(FLD_ORDERTYPE);
    FillOrderTypeList(FLD_ORDERTYPE);

    set(FLD_SYMBOL, Str(kStrSymbol), true, true);

    // Three layouts follow. With CO logged on, an ordinary order opens the expiry but keeps strike
    // and option type closed, while a quick cancellation opens all three and hides the yield.
    // Without CO the series is the open field, and expiry, strike and option type are closed.
    const bool derivatives = Active(1);
    if (derivatives && !quick) {
        set(FLD_SERIES, std::string(), false, true);
        set(FLD_EXPIRY, Str(kStrExpiry), true, true);
        set(FLD_STRIKE, std::string(), false, true);
        ClearEditItems(FLD_OPTTYPE);
        FillOptionTypeList(FLD_OPTTYPE);
        // Has to follow the filler, because FillOptionTypeList opens the field itself when CO is
        // logged on.
        OpenField(FLD_OPTTYPE, false);
        ShowField(FLD_OPTTYPE, true);
        set(FLD_YIELD, Str(kStrYield), false, true);
        ShowField(FLD_PRICEMODE, true);
        OpenField(FLD_PRICEMODE, true);
        // FillPriceModeList appends its items without clearing and sets m_strPriceMode. Testing
        // the mode first keeps a second reset from listing the items twice and leaves a mode
        // already chosen as it is.
        if (m_strPriceMode.empty()) FillPriceModeList(FLD_PRICEMODE);
    } else if (derivatives) {
        set(FLD_SERIES, std::string(), false, true);
        set(FLD_EXPIRY, Str(kStrExpiry), true, true);
        // The strike placeholder is written in the decimal mode, which takes it as typed text.
        SetEditInputMode(FLD_STRIKE, GEM_PRICE);
        SetFieldText(FLD_STRIKE, Str(kStrStrike));
        SetEditInputMode(FLD_STRIKE, GEM_CHECKED_NUMBER);
        OpenField(FLD_STRIKE, true);
        ShowField(FLD_STRIKE, true);
        ClearEditItems(FLD_OPTTYPE);
        FillOptionTypeList(FLD_OPTTYPE);
        OpenField(FLD_OPTTYPE, true);
        ShowField(FLD_OPTTYPE, true);
        set(FLD_YIELD, std::string(), false, false);
    } else {
        set(FLD_SERIES, Str(kStrSeries), true, true);
        set(FLD_EXPIRY, std::string(), false, true);
        set(FLD_STRIKE, std::string(), false, true);
        ClearEditItems(FLD_OPTTYPE);
        FillOptionTypeList(FLD_OPTTYPE);
        OpenField(FLD_OPTTYPE, false);
        ShowField(FLD_OPTTYPE, true);
    }

    set(FLD_QUANTITY, Str(kStrQuantity), true, true);
    set(FLD_PRICE, Str(kStrPrice), true, true);
    set(FLD_PRICEDEC, Str(kStrPriceDecimals), true, true);
    // The price shows a limit again: a market order before must not turn the next one's typing
    // back into MARKET.
    ShowMarketPrice(false);

    // The validity filler reads both the book type and the instrument, so it can only run once
    // those have been settled above.
    ClearEditItems(FLD_VALIDITY);
    FillValidityList(FLD_VALIDITY);
    OpenField(FLD_VALIDITY, true);
    ShowField(FLD_VALIDITY, true);

    set(FLD_GTDATE, std::string(), false, true);
    set(FLD_GTDAYS, std::string(), false, false);
    set(FLD_AUCTIONNO, std::string(), false, false);
    set(FLD_DISCLOSED, Str(kStrDisclosed), true, true);
    set(FLD_TRIGGER, std::string(), false, false);
    set(FLD_TRIGGERDEC, std::string(), false, false);
    showLabel(LBL_TRIGGERPOINT, false);
    set(FLD_CPID, std::string(), false, false);

    ClearEditItems(FLD_SETTLEMENT);
    FillSettlementList(FLD_SETTLEMENT);
    // FillSettlementList makes the field visible, so closing and hiding it must come after the
    // call, or the field would stay on screen after a reset.
    OpenField(FLD_SETTLEMENT, false);
    ShowField(FLD_SETTLEMENT, false);

    // The list is left empty and closed but visible; FillMfAonList is not called during a reset.
    ClearEditItems(FLD_MFAON);
    OpenField(FLD_MFAON, false);
    ShowField(FLD_MFAON, true);

    set(FLD_TIME1, std::string(), false, false);
    set(FLD_MFQTY, std::string(), false, true);
    set(FLD_TIME2, std::string(), false, false);

    ClearEditItems(FLD_PROCLI);
    FillAccountTypeList(FLD_PROCLI);
    OpenField(FLD_PROCLI, true);
    ShowField(FLD_PROCLI, true);

    if (!quick) {
        // ApplyProAccountType goes first because it writes the participant text, and with both
        // markets active FillParticipantList chooses its market by whether that text was empty.
        ApplyProAccountType(FLD_PROCLI);
        FillParticipantList(FLD_PARTICIPANT);
    } else {
        LockQuickCancelAccount(FLD_PROCLI);
    }

    SetFieldText(FLD_REMARKS, std::string());
    for (int field : {FLD_REMARKS, FLD_MARKET, FLD_ORDERNO, FLD_BRANCH, FLD_USER}) ShowField(field, false);
    for (int label : {LBL_TITLE, LBL_MARKET, LBL_ORDERNO, LBL_QUICKCANCEL}) showLabel(label, false);
    return 1;
}

// ---- the small fillers ----

int COrderWindow::FillSideList(int field) {
    // A quick cancellation gets a third entry and has it selected. Otherwise a request with nSide
    // 1 selects the first entry, and a different side or no request at all selects the second.
    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    ClearEditItems(field);
    AddEditItem(field, Str(CAppSession::kSides[0]), 0);
    AddEditItem(field, Str(CAppSession::kSides[1]), 1);
    if (quick) AddEditItem(field, Str(CAppSession::kSides[2]), 2);
    const bool buy = m_pRequest != nullptr && m_pRequest->nSide == 1;
    SelectEditItem(field, Str(CAppSession::kSides[quick ? 2 : buy ? 0 : 1]), 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

int COrderWindow::FillOrderTypeList(int field) {
    const int action = m_pRequest != nullptr ? m_pRequest->nAction : 0;
    // The list exists only for the order type field and only for a new order, a modification or a
    // cancellation. In other cases the field is emptied and closed and the result is 0. On the
    // successful path the list is not cleared, so the caller must do that first.
    if (field != FLD_ORDERTYPE ||
        (action != kActionNewOrder && action != kActionOrderModify && action != kActionOrderCancel)) {
        ClearEditItems(field);
        OpenField(field, false);
        return 0;
    }
    ShowField(field, true);
    OpenField(field, true);
    AddEditItem(field, "OTYPE", 1);
    AddEditItem(field, "COL", 2);
    SelectEditItem(field, "OTYPE", 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

int COrderWindow::FillMfAonList(int field) {
    ClearEditItems(field);
    // The item number is the position in kTerms, so reordering that table changes the numbers
    // stored with the items.
    for (size_t i = 0; i < CAppSession::kTerms.size(); ++i)
        AddEditItem(field, Str(CAppSession::kTerms[i]), static_cast<int>(i));
    SelectEditItem(field, Str(CAppSession::kTerms[0]), 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

int COrderWindow::FillPriceModeList(int field) {
    // Appends without clearing, so a second call on the same field would repeat the three items.
    // ResetForm guards against this through m_strPriceMode.
    AddEditItem(field, "QP", 0);
    AddEditItem(field, "YD", 1);
    AddEditItem(field, "VP", 2);
    SetEditListWrap(field, 1);
    m_strPriceMode = "QP";
    return 1;
}

int COrderWindow::FillAccountTypeList(int field) {
    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    ClearEditItems(field);
    // WHS (table position 2) is never offered.
    AddEditItem(field, Str(CAppSession::kAccountTypes[0]), 0);
    AddEditItem(field, Str(CAppSession::kAccountTypes[1]), 1);
    // The item keeps number 3, its position in the table, although it is the third entry of the
    // list, so item numbers and list positions differ here.
    if (quick) AddEditItem(field, Str(CAppSession::kAccountTypes[3]), 3);
    SelectEditItem(field, Str(CAppSession::kAccountTypes[0]), 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

int COrderWindow::FillOptionTypeList(int field) {
    // With CM alone there are no options to choose, so the list is emptied and closed. In the
    // other configurations, including no log-on, the field is opened and filled; the caller clears
    // it beforehand and closes it afterwards if it should be locked.
    if (GetSessionConfig() == SessionConfig::CmOnly) {
        ClearEditItems(field);
        OpenField(field, false);
        return 0;
    }
    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    OpenField(field, true);
    for (size_t i = 0; i < 4; ++i) AddEditItem(field, Str(CAppSession::kOptionTypes[i]), static_cast<int>(i));
    if (quick) {
        // "OP" is not taken from the table; it gets number 4, the next one after the table
        // positions 0 to 3.
        AddEditItem(field, "OP", 4);
        SelectEditItem(field, "OP", 1, 0);
    }
    SetEditListWrap(field, 1);
    return 1;
}

int COrderWindow::FillParticipantList(int field) {
    const SessionConfig config = GetSessionConfig();
    if (config == SessionConfig::Neither) return 1;
    // Must be read before the list is cleared, because it describes the field as the caller left
    // it.
    const bool wasEmpty = FieldText(field).empty();
    ClearEditItems(field);
    // With both markets active, an empty participant field means market 1 whatever the contract; a
    // filled one follows the contract. For example, book "RD" gives market 1 when the field was
    // empty and market 0 when it held an id.
    const int market = config == SessionConfig::Both && wasEmpty ? 1 : ContractMarket();
    AddEditItem(field, MemberId(market), 0);
    if (market == 0) {
        AddEditItem(field, Str(kStrNcit), 1);
        AddEditItem(field, Str(kStrInst), 2);
    }
    SelectEditItem(field, std::string(), 1, 0);
    // The participant of a fetched order cannot be changed, even in the cash market where the
    // field is otherwise open.
    if (m_nOpeningKind == 1) OpenField(field, false);
    SetEditListWrap(field, 1);
    return 1;
}

int COrderWindow::FillSettlementList(int field) {
    const SessionConfig config = GetSessionConfig();
    // The check keeps ContractMarket()'s -1 away from Session(). With no market logged on, the
    // periods held from before stay in m_nSettlementPeriods and are what gets listed.
    if (config != SessionConfig::Neither) {
        const CMarketSession& session = Session(ContractMarket());
        for (int k = 0; k < 3; ++k) m_nSettlementPeriods[static_cast<size_t>(k)] = session.SettlementPeriod(k);
    }
    ClearEditItems(field);
    ShowField(field, true);
    // With CO alone the list stays empty, although the periods above have been read.
    if (config != SessionConfig::CoOnly) {
        for (int k = 0; k < 3; ++k) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", m_nSettlementPeriods[static_cast<size_t>(k)]);
            AddEditItem(field, text, k);
        }
    }
    // The default "1" takes the first item that contains it (of 10, 1, 7 that is "10").
    SelectEditItem(field, Str(CAppSession::kPair[0]), 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

// ---- book types ----

int COrderWindow::FillBookTypeList(int field) {
    ClearEditItems(field);
    const std::string requestBook = m_pRequest != nullptr ? ordertext::Text(m_pRequest->cBook) : std::string();
    const int requestNumber = m_pRequest != nullptr ? InstrumentNumber(ordertext::Text(m_pRequest->cInstrument)) : 0;
    auto book = [](size_t i) { return Str(CAppSession::kBookTypeCodes[i]); };
    // These are positions in CAppSession::kBookTypeCodes and must keep the order of that table,
    // since both the filter and book() use them as indexes.
    enum : size_t { kRL = 0, kST, kOL, kRD, kAU, kSL, kNT, kMT, kALL };

    if (m_nOpeningKind == 1) {
        // A fetched order may move only between the books of its own group.
        struct ITEM {
            size_t book;
            int number;
        };
        std::vector<ITEM> items;
        // The numbers given here belong to this short list and are not table positions: NT is 6
        // for a cash order but 4 for a derivative one. A book that fits no group, or a missing
        // request, leaves the list empty.
        if (requestNumber <= kLastCashNumber) {
            if (IsBook(requestBook, {"RL", "ST", "SL"})) items = {{kRL, 0}, {kST, 1}, {kSL, 2}};
            else if (requestBook == "RD") items = {{kRD, 3}};
            else if (requestBook == "OL") items = {{kOL, 4}};
            else if (requestBook == "AU") items = {{kAU, 5}};
            else if (requestBook == "NT") items = {{kNT, 6}};
        } else if (IsBook(requestBook, {"RL", "ST", "SL", "MT"})) {
            items = {{kRL, 0}, {kST, 1}, {kSL, 2}, {kMT, 3}};
        } else if (requestBook == "NT") {
            items = {{kNT, 4}};
        }
        for (const ITEM& item : items) AddEditItem(field, book(item.book), item.number);
        SelectEditItem(field, requestBook, 1, 0);
        SetEditListWrap(field, 1);
        return 1;
    }

    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    const SessionConfig config = GetSessionConfig();
    // With both markets active and a derivative request, OL, RD and AU are still offered but moved
    // to the end. They get numbers 9 to 11, which lie past ALL at position 8, so they cannot clash
    // with an entry from the loop.
    const bool lateCashBooks = config == SessionConfig::Both && requestNumber > kLastCashNumber;
    for (size_t i = 0; i < CAppSession::kBookTypeCodes.size(); ++i) {
        if (i == kALL && !quick) continue;
        if (config == SessionConfig::CmOnly && i == kMT) continue;
        // AU stays available with CO alone; CheckRequestMarket makes the matching exception for
        // it.
        if (config == SessionConfig::CoOnly && (i == kOL || i == kRD)) continue;
        if (lateCashBooks && (i == kOL || i == kRD || i == kAU)) continue;
        AddEditItem(field, book(i), static_cast<int>(i));
    }
    if (lateCashBooks) {
        AddEditItem(field, book(kOL), 9);
        AddEditItem(field, book(kRD), 10);
        AddEditItem(field, book(kAU), 11);
    }
    SetEditListWrap(field, 1);
    if (quick) {
        SelectEditItem(field, book(kALL), 1, 0);
    } else {
        SelectEditItem(field, book(kRL), 1, 0);
        ApplyRegularLotBook(FLD_BOOKTYPE);
    }
    return 1;
}

// ---- open/close ----

int COrderWindow::FillOpenCloseList(int field) {
    const SessionConfig config = GetSessionConfig();
    // The permission is taken from market 1 even when the contract is not yet known, which is
    // enough because cash contracts leave through lockEmpty below.
    const bool mayChange = SessionExists() && Session(1).m_nOpenCloseAllowed == 1;
    auto lockEmpty = [&] {
        ClearEditItems(field);
        OpenField(field, false);
        return 0;
    };
    // Open/close has no meaning for cash contracts, so they get an empty, closed field and the
    // result 0. With both markets active, the book types OL, RD and AU count as cash whatever
    // instrument is entered.
    if (config == SessionConfig::CmOnly) return lockEmpty();
    if (config == SessionConfig::Both && (IsBook(FieldText(FLD_BOOKTYPE), {"OL", "RD", "AU"}) ||
                                          InstrumentNumber(FieldText(FLD_INSTRUMENT)) <= kLastCashNumber))
        return lockEmpty();
    if (config != SessionConfig::Neither) {
        ShowField(field, true);
        // If the session does not permit a change, the field still shows its default entry but
        // stays closed.
        OpenField(field, mayChange);
    }
    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    ClearEditItems(field);
    AddEditItem(field, Str(CAppSession::kOpenClose[0]), 0);
    AddEditItem(field, Str(CAppSession::kOpenClose[1]), 1);
    if (quick) AddEditItem(field, Str(CAppSession::kOpenClose[2]), 2);
    SetEditListWrap(field, 1);
    // A quick cancellation selects its additional third entry and then hides the field, undoing
    // the ShowField above.
    if (quick) {
        SelectEditItem(field, Str(CAppSession::kOpenClose[2]), 1, 0);
        ShowField(FLD_OPENCLOSE, false);
    } else {
        SelectEditItem(field, Str(CAppSession::kOpenClose[0]), 1, 0);
        if (mayChange) ShowField(FLD_OPENCLOSE, true);
    }
    return 1;
}

// ---- instruments ----

int COrderWindow::FillInstrumentList(int) {
    const int field = FLD_INSTRUMENT;
    // The choice is saved before the list is cleared and rebuilt, because the second half of the
    // routine uses it both to select the entry again and to tell cash from futures.
    const std::string previous = FieldText(field);
    ClearEditItems(field);
    LdbInstrumentList instruments;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    // No session, no database and no records all end here: the user is told, the list stays empty,
    // the limits are untouched and the result is 0.
    if (instruments.empty()) {
        CUtility::ShowMessageBox(this, static_cast<uint16_t>(kStrLoadError), MB_OK | MB_ICONWARNING, 0);
        return 0;
    }

    const SessionConfig config = GetSessionConfig();
    const bool quick = m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel;
    const std::string book = FieldText(FLD_BOOKTYPE);
    const bool futuresBook = book == "MT";
    const bool cashBook = IsBook(book, {"OL", "RD", "AU"});
    int kept = 0;
    for (auto& record : instruments) {
        const int number = record->iInstrumentNumber;
        bool keep = true;
        // One market alone, or a book tied to one market, narrows the list to that side of
        // kLastCashNumber. With both markets active and a book such as "RL", cash and derivative
        // instruments are listed together.
        if (config == SessionConfig::CoOnly || (config == SessionConfig::Both && futuresBook))
            keep = number > kLastCashNumber;
        else if (config == SessionConfig::CmOnly || (config == SessionConfig::Both && cashBook))
            keep = number <= kLastCashNumber;
        if (keep) {
            AddEditItem(field, ordertext::Text(record->cInstrumentName), number);
            ++kept;
        }
        record.reset();
    }
    // The placeholder's number is the count of instruments listed, not an instrument number.
    // CheckRequestMarket recognises the entry by its text.
    if (quick) AddEditItem(field, Str(kStrInstrPlaceholder), kept);

    auto limit = [this](int f, int n, bool decimalPart) {
        // A negative value returns before anything is reset, so the field keeps its present limit.
        // Otherwise the old limit is lifted first and the new one is set last.
        if (n < 0) return;
        if (CGEdit* edit = Field(f)) {
            edit->ResetTextLimit();
            if (decimalPart) edit->EnableDecimalPart();
        }
        LimitControlText(f, n);
    };
    // Sets the limits and the symbol completion together so that both always match the same
    // contract kind. The symbol field only borrows the combo; the window keeps ownership.
    auto apply = [&](const DIGIT_LIMITS& l, int completionMarket) {
        limit(FLD_PRICE, l.price, l.priceDecimalPart);
        limit(FLD_PRICEDEC, l.priceDecimals, false);
        limit(FLD_TRIGGER, l.trigger, l.triggerDecimalPart);
        limit(FLD_TRIGGERDEC, l.triggerDecimals, false);
        limit(FLD_REMARKS, l.remarks, false);
        if (CGEdit* symbol = Field(FLD_SYMBOL)) symbol->SetAutoCompleteCombo(SymbolCombo(completionMarket));
    };
    auto selectPrevious = [&] { SelectEditItem(field, previous, 1, 0); };
    constexpr DIGIT_LIMITS kRemarksOnly{-1, false, -1, -1, false, -1, 24};

    switch (config) {
    case SessionConfig::CoOnly:
        selectPrevious();
        apply({8, false, 2, 8, true, -1, 24}, 1);
        break;
    case SessionConfig::CmOnly:
        selectPrevious();
        apply(kCashLimits, 0);
        break;
    case SessionConfig::Neither: break;
    case SessionConfig::Both: {
        // An empty previous choice counts as number 0 and so as cash, which is why the empty case
        // is tested first below.
        const bool previousFutures = InstrumentNumber(previous) > kLastCashNumber;
        if (previous.empty()) {
            // Nothing was chosen before, so the request's market supplies the default instrument.
            // Without a request, or with a market other than 0 or 1, no instrument is selected and
            // just the remarks limit and the completion list are set.
            const int requestMarket = m_pRequest != nullptr ? m_pRequest->nMarket : -1;
            if (requestMarket == 0) {
                SelectEditItem(field, "EQUITY", 1, 0);
                ShowSeriesContract(FLD_INSTRUMENT);
                apply({9, false, -1, 9, false, -1, 24}, 1);
            } else if (requestMarket == 1) {
                SelectEditItem(field, "FUTBLN", 1, 0);
                ShowFuturesContract(FLD_INSTRUMENT);
                apply(kFuturesLimits, 1);
            } else {
                apply(kRemarksOnly, 1);
            }
        } else if (futuresBook) {
            if (!previousFutures) {
                // The MT book lists derivatives only, so a cash instrument chosen before is no
                // longer among the entries. It is replaced by a default, and the symbol goes back
                // to its placeholder because it belonged to the old contract.
                SelectEditItem(field, "FUTBLN", 1, 0);
                ShowFuturesContract(FLD_INSTRUMENT);
                SetFieldText(FLD_SYMBOL, Str(kStrSymbol));
                apply({10, true, -1, 10, true, -1, 24}, 1);
            } else {
                selectPrevious();
                apply(kFuturesLimits, 1);
            }
        } else if (cashBook) {
            if (previousFutures) {
                // These books list only cash instruments: a futures instrument does not stay.
                SelectEditItem(field, "FUTBLN", 1, 0);
                ShowSeriesContract(FLD_INSTRUMENT);
                SetFieldText(FLD_SYMBOL, Str(kStrSymbol));
                SetFieldText(FLD_PRICE, Str(kStrPrice));
                SetFieldText(FLD_TRIGGER, Str(kStrTrigger));
                SetFieldText(FLD_PRICEDEC, Str(kStrPriceDecimals));
                SetFieldText(FLD_TRIGGERDEC, Str(kStrPriceDecimals));
                apply({7, false, 2, 7, false, 2, 25}, 0);
            } else {
                selectPrevious();
                // The instrument can stay, but the price and trigger go back to their placeholder
                // texts.
                SetFieldText(FLD_PRICE, Str(kStrPrice));
                SetFieldText(FLD_TRIGGER, Str(kStrTrigger));
                apply(kCashLimits, 0);
            }
        } else if (previousFutures) {
            // The remaining books allow both kinds, so the instrument is kept and its own number
            // decides between futures and cash limits.
            selectPrevious();
            apply(kFuturesLimits, 1);
        } else {
            selectPrevious();
            apply(kCashLimits, 0);
        }
        break;
    }
    }

    if (config == SessionConfig::CoOnly) {
        // While an order is being modified the field is left as the caller set it, rather than
        // being opened here.
        if (m_pRequest == nullptr || m_pRequest->nAction != kActionOrderModify) OpenField(field, true);
        if (IsAuctionBook()) {
            SetFieldText(field, "UNDIRD");
            OpenField(field, false);
            return 1;
        }
    }
    SetEditListWrap(field, 1);
    return 1;
}

// ---- validity ----

int COrderWindow::FillValidityList(int field) {
    ClearEditItems(field);
    const SessionConfig config = GetSessionConfig();
    const std::string book = FieldText(FLD_BOOKTYPE);
    enum : size_t { kDAY = 0, kIOC, kGTDT, kGTD, kGTC, kBOC };
    // A session whose longest good-till period is 0 days offers none of GTDT, GTD and GTC.
    auto noGoodTill = [](int market) { return Session(market).MaxGoodTillDays() == 0; };
    // Marks a cash contract in one of the ordinary books while both markets are active. OL, AU and
    // RD are left out because they have their own branches below.
    const bool bothCash = config == SessionConfig::Both && !IsBook(book, {"OL", "AU", "RD"}) &&
                          InstrumentNumber(FieldText(FLD_INSTRUMENT)) <= kLastCashNumber;
    for (size_t i = 0; i < CAppSession::kValidity.size(); ++i) {
        const bool goodTill = i == kGTDT || i == kGTD || i == kGTC;
        bool skip = false;
        switch (config) {
        // For example, book "NT" drops the three good-till entries and IOC, leaving DAY and BOC.
        // Book "RD" loses the good-till entries but keeps IOC.
        case SessionConfig::CmOnly:
            skip = (goodTill && noGoodTill(0)) || (IsBook(book, {"NT", "AU"}) && (goodTill || i == kIOC)) ||
                   (book == "RD" && goodTill);
            break;
        case SessionConfig::CoOnly:
            // BOC is left out for every book when CO is the only market.
            skip = i == kBOC || (goodTill && noGoodTill(1)) || (book == "MT" && i == kIOC) ||
                   (book == "NT" && (goodTill || i == kIOC));
            break;
        case SessionConfig::Both:
            if (IsBook(book, {"OL", "AU"})) skip = goodTill && noGoodTill(0);
            else if (book == "RD") skip = goodTill;
            else if (bothCash) skip = (goodTill && noGoodTill(0)) || (book == "NT" && (goodTill || i == kIOC));
            else
                skip = (goodTill && noGoodTill(1)) || (IsBook(book, {"SL", "MT"}) && i == kIOC) ||
                       (book == "NT" && (goodTill || i == kIOC));
            break;
        case SessionConfig::Neither: break;
        }
        // Repeats the IOC rule for AU after the switch, because the branches for CO alone and for
        // both markets do not cover it.
        if (book == "AU" && i == kIOC) skip = true;
        if (skip) continue;
        if (bothCash) ApplyValidity(FLD_VALIDITY);
        AddEditItem(field, Str(CAppSession::kValidity[i]), static_cast<int>(i));
    }
    // None of the rules above drops DAY, so this default is in the list for every book and
    // configuration.
    SelectEditItem(field, Str(CAppSession::kValidity[kDAY]), 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

// ---- accounts ----

void COrderWindow::ApplyProAccountType(int) {
    // With no market logged on there is no member id to look up, so both texts stay as they are
    // and only the account field is closed and shown.
    if (GetSessionConfig() != SessionConfig::Neither) {
        const int market = ContractMarket();
        const std::string id = MemberId(market);
        SetFieldText(FLD_ACCOUNT, id);
        SetFieldText(FLD_PARTICIPANT, id);
        // In the cash market the participant may be changed, which fits the two further entries
        // FillParticipantList offers there. In the derivatives market it is fixed to the member's
        // own id.
        OpenField(FLD_PARTICIPANT, market == 0);
        ShowField(FLD_PARTICIPANT, true);
    }
    OpenField(FLD_ACCOUNT, false);
    ShowField(FLD_ACCOUNT, true);
    // Comes after the rule above so that a fetched order stays closed even in the cash market.
    if (m_nOpeningKind == 1) OpenField(FLD_PARTICIPANT, false);
    // Read back at the end so that the remembered values are the texts the fields now hold,
    // including those kept when no market was logged on.
    m_strLastAccount = FieldText(FLD_ACCOUNT);
    m_strLastParticipant = FieldText(FLD_PARTICIPANT);
}

void COrderWindow::LockQuickCancelAccount(int) {
    // A quick cancellation names no single account, so the field shows its placeholder text,
    // closed, and the participant is hidden.
    SetFieldText(FLD_ACCOUNT, Str(kStrAccount));
    OpenField(FLD_ACCOUNT, false);
    ShowField(FLD_ACCOUNT, true);
    OpenField(FLD_PARTICIPANT, false);
    ShowField(FLD_PARTICIPANT, false);
}

// ---- quick cancellation row ----

void COrderWindow::LayoutQuickCancelRow() {
    struct PLACE {
        int field;
        int left;
        int right;
    };
    // Left and right edges before scaling. Series and expiry deliberately have the same place, 488
    // to 563, so moving one without the other would break the row.
    static constexpr PLACE kRow[] = {
        {FLD_MARKET, 12, 42},      {FLD_BOOKTYPE, 54, 74},    {FLD_PROCLI, 190, 220},     {FLD_ACCOUNT, 232, 302},
        {FLD_INSTRUMENT, 314, 374}, {FLD_SYMBOL, 386, 476},   {FLD_SERIES, 488, 563},     {FLD_EXPIRY, 488, 563},
        {FLD_STRIKE, 575, 635},    {FLD_OPTTYPE, 647, 667},   {FLD_BUYSELL, 679, 705},    {FLD_OPENCLOSE, 717, 732},
        {FLD_ORDERTYPE, 744, 774},
    };
    const float u = SessionExists() ? gApp.m_fXFactor : 1.0f;
    for (const PLACE& p : kRow) {
        // Only the horizontal edges are scaled, and fractions are cut off: at a factor of 1.5 the
        // side field's 679 to 705 becomes 1018 to 1057. Top and bottom stay at 23 and 36.
        const RECT r{static_cast<int>(static_cast<float>(p.left) * u), 23, static_cast<int>(static_cast<float>(p.right) * u),
                     36};
        if (CWidgetWnd* c = GetControl(p.field)) c->MoveWindow(&r, TRUE);
    }
}

// ---- the request against the logged-on markets ----

int COrderWindow::CheckRequestMarket() {
    // Returns 1 when the request can be handled and 0 after telling the user which market to log
    // into. With both markets or neither logged on, none of the tests applies and the result is 1.
    const SessionConfig config = GetSessionConfig();
    const std::string requestInstrument = m_pRequest != nullptr ? ordertext::Text(m_pRequest->cInstrument) : std::string();
    const std::string requestBook = m_pRequest != nullptr ? ordertext::Text(m_pRequest->cBook) : std::string();
    // The placeholder entry names no real instrument and would count as cash number 0, so it is
    // exempted from the two instrument tests. The book type tests still apply to it.
    const bool placeholder = requestInstrument == Str(kStrInstrPlaceholder);
    const std::string instrument =
        !requestInstrument.empty() ? requestInstrument : config == SessionConfig::CmOnly ? "EQUITY" : "FUTBLN";
    const int number = InstrumentNumber(instrument);
    auto refuse = [this](UINT id) {
        CUtility::ShowMessageBox(this, static_cast<uint16_t>(id), MB_OK | MB_ICONWARNING, 0);
        return 0;
    };
    // A derivative instrument needs CO. For a request without an instrument the default was chosen
    // to suit the logged-on market, so a missing name is not a reason to refuse.
    if (config == SessionConfig::CmOnly && !placeholder && number > kLastCashNumber) return refuse(kStrLogIntoCo);
    if (config == SessionConfig::CoOnly && !placeholder && number <= kLastCashNumber && requestBook != "AU")
        return refuse(kStrLogIntoCm);
    // An empty book type is read as "RL", which neither of the tests below refuses.
    const std::string book = requestBook.empty() ? "RL" : requestBook;
    if (config == SessionConfig::CmOnly && book == "MT") return refuse(kStrLogIntoCo);
    if (config == SessionConfig::CoOnly && (book == "OL" || book == "RD")) return refuse(kStrLogIntoCm);
    return 1;
}
