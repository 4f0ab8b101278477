// The order window as a form of criteria for a quick cancellation (request action 6): the dealer
// picks the market, side, book, contract, account type and account, and (as the user type allows)
// the branch and the user whose orders go together. The lists offered follow the market chosen;
// the branch and user fields only offer a scope, the request takes it from the market session.
#include <cstdio>
#include <string>
#include <vector>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

constexpr UINT kStrCm = 61758;
constexpr UINT kStrCo = 61759;
constexpr UINT kStrInstrPlaceholder = 61752;
constexpr UINT kStrSymbol = 61646;
constexpr UINT kStrStrike = 61649;
constexpr UINT kStrAccount = 61659;
constexpr int kUserTextLimit = 5;
constexpr int kBranchTextLimit = 5;
constexpr const char* kUnderlying = "UNDIRD";

std::string Str(UINT id) { return ::LoadString(id); }

// The names of the two markets on the form, by market index.
std::string MarketText(int market) { return Str(market == 0 ? kStrCm : kStrCo); }

// "CM" 0, "CO" 1, anything else -1 (the session index the form's market text names).
int MarketOfText(const std::string& text) {
    if (text == MarketText(0)) return 0;
    if (text == MarketText(1)) return 1;
    return -1;
}

bool ValidMarket(int market) { return SessionExists() && (market == 0 || market == 1); }

// The instrument names of market m in the database's order (CM below 201, CO from 201 on); none
// for any other m.
std::vector<std::string> InstrumentsOfMarket(int market) {
    std::vector<std::string> names;
    if (!ValidMarket(market) || gApp.m_pDB == nullptr) return names;
    LdbInstrumentList instruments;
    gApp.m_pDB->GetAllInstruments(instruments);
    for (auto& record : instruments) {
        if ((record->iInstrumentNumber <= controls::kLastCashCode) == (market == 0))
            names.push_back(ordertext::Text(record->cInstrumentName));
        record.reset();
    }
    return names;
}

}  // namespace

// ---- the form ----

int COrderWindow::PrepareQuickCancelForm() {
    for (int label : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC})
        if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(SW_HIDE);
    ResetForm();
    OpenField(FLD_MARKET, true);
    ShowField(FLD_MARKET, true);

    const int market = m_pRequest != nullptr ? m_pRequest->nMarket : (SessionExists() ? gApp.m_nMarket.load() : -1);
    if (CGEdit* user = Field(FLD_USER)) user->ResetTextLimit();
    LimitControlText(FLD_USER, kUserTextLimit);
    // A 16-bit branch number has up to five digits, and "BRID" four: the entry form's three would
    // cut both.
    if (CGEdit* branch = Field(FLD_BRANCH)) branch->ResetTextLimit();
    LimitControlText(FLD_BRANCH, kBranchTextLimit);

    ShowQuickCancelScope(market);
    FillQuickCancelMarketList(market);
    FillQuickCancelBookList(market);
    FillQuickCancelInstrumentList(market);
    FillQuickCancelAccountTypeList(market);

    if (FillFormFromRequest() == 0) {
        OnEscape();
        return 0;
    }

    if (IsAuctionBook()) ApplyQuickCancelAuctionBook();

    if (CWidgetWnd* title = GetLabel(LBL_QUICKCANCEL)) {
        title->SetWindowText("Quick Order Cancellation");
        title->EnableWindow(TRUE);
        title->ShowWindow(SW_SHOW);
    }
    OpenField(FLD_BUYSELL, true);

    SelectEditItem(FLD_PROCLI, Str(CAppSession::kAccountTypes[0]), 1, 0);
    LockQuickCancelAccount(FLD_PROCLI);

    for (int field = FLD_QUANTITY; field <= FLD_TIME2; ++field) ShowField(field, false);
    for (int field : {FLD_PARTICIPANT, FLD_REMARKS, FLD_ORDERNO}) ShowField(field, false);
    for (int label : {LBL_TITLE, LBL_MARKET, LBL_ORDERNO, LBL_PRICEPOINT, LBL_TRIGGERPOINT})
        if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(SW_HIDE);
    return 1;
}

// ---- branch and user by user type ----

void COrderWindow::ShowQuickCancelScope(int market) {
    if (!ValidMarket(market)) return;
    const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    auto open = [this](int field, const std::string& text) {
        SetFieldText(field, text);
        OpenField(field, true);
        ShowField(field, true);
    };
    auto locked = [this](int field, long value) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", value);
        SetFieldText(field, text);
        OpenField(field, false);
        ShowField(field, true);
    };
    switch (session.m_nUserType) {
    case kUserTypeCorpManager:
        open(FLD_BRANCH, "BRID");
        open(FLD_USER, "USER");
        break;
    case kUserTypeBranchManager:
        locked(FLD_BRANCH, session.GetShared().nBranchNumber);
        open(FLD_USER, "USER");
        break;
    default:
        locked(FLD_BRANCH, session.GetShared().nBranchNumber);
        locked(FLD_USER, session.m_nUserId.Load());
        break;
    }
}

void COrderWindow::ApplyQuickCancelMarket() {
    int market = ContractMarket();
    // With both markets logged on, every book of every instrument names its market by the
    // market field.
    if (GetSessionConfig() == SessionConfig::Both && FieldText(FLD_BOOKTYPE) == Str(CAppSession::kBookTypeCodes[8]) &&
        FieldText(FLD_INSTRUMENT) == Str(kStrInstrPlaceholder))
        market = MarketOfText(FieldText(FLD_MARKET));
    ShowQuickCancelScope(market);
}

// ---- market and contract after an instrument or market commit ----

int COrderWindow::ApplyQuickCancelInstrument() {
    const std::string instrument = FieldText(FLD_INSTRUMENT);
    const int number = InstrumentNumber(instrument.substr(0, 6));
    const SessionConfig config = GetSessionConfig();
    if (config == SessionConfig::CoOnly) {
        SelectEditItem(FLD_MARKET, MarketText(1), 1, 0);
    } else if (config == SessionConfig::CmOnly) {
        SelectEditItem(FLD_MARKET, MarketText(0), 1, 0);
    } else if (config == SessionConfig::Both) {
        const int market = MarketOfText(FieldText(FLD_MARKET));
        if (market == 0)
            ShowSeriesContract(FLD_INSTRUMENT);
        else if (market == 1 && number < 1001 && instrument != Str(kStrInstrPlaceholder))
            ShowFuturesContract(FLD_INSTRUMENT);
        else if (market == 1)
            ShowOptionContract(FLD_INSTRUMENT);
    }
    if (config != SessionConfig::Neither) {
        if (CGEdit* user = Field(FLD_USER)) user->ResetTextLimit();
        LimitControlText(FLD_USER, kUserTextLimit);
    }
    return 1;
}

// ---- the auction book ----

void COrderWindow::ApplyQuickCancelAuctionBook() {
    if (CGEdit* symbol = Field(FLD_SYMBOL)) symbol->SetAutoCompleteCombo(SymbolCombo(0));
    for (int field : {FLD_EXPIRY, FLD_STRIKE, FLD_OPTTYPE}) ShowField(field, false);
    SetFieldText(FLD_SERIES, "GS");
    OpenField(FLD_SERIES, false);
    ShowField(FLD_SERIES, true);
    FillUnderlyingInstrumentList();
}

void COrderWindow::LeaveQuickCancelAuctionBook() {
    ShowField(FLD_SERIES, false);
    ShowField(FLD_EXPIRY, true);
    OpenField(FLD_EXPIRY, true);
    FillInstrumentListOfMarket(SessionExists() ? gApp.m_nMarket.load() : -1);
    if (CGEdit* symbol = Field(FLD_SYMBOL)) symbol->SetAutoCompleteCombo(SymbolCombo(1));
    SetFieldText(FLD_SYMBOL, m_strSavedSymbol);
    SetFieldText(FLD_INSTRUMENT, m_strSavedInstrument);
    if (CUtility::GetInstrumentNumber(m_strSavedInstrument.c_str()) >= 1001 ||
        m_strSavedInstrument == Str(kStrInstrPlaceholder)) {
        for (int field : {FLD_STRIKE, FLD_OPTTYPE}) {
            OpenField(field, true);
            ShowField(field, true);
        }
    }
    OpenField(FLD_INSTRUMENT, true);
}

void COrderWindow::ApplyQuickCancelClientType(int) {
    SetFieldText(FLD_ACCOUNT, Str(kStrAccount));
    OpenField(FLD_ACCOUNT, true);
    ShowField(FLD_ACCOUNT, true);
    OpenField(FLD_PARTICIPANT, false);
    ShowField(FLD_PARTICIPANT, false);
}

// ---- the criteria lists ----

int COrderWindow::FillQuickCancelBookList(int market) {
    if (market == 0 || market == 1) {
        enum : size_t { kRL = 0, kST, kOL, kRD, kAU, kSL, kNT, kMT, kALL };
        static constexpr size_t kCash[] = {kRL, kST, kSL, kNT, kOL, kRD, kAU, kALL};
        static constexpr size_t kDerivatives[] = {kRL, kST, kSL, kMT, kNT, kAU, kALL};
        ClearEditItems(FLD_BOOKTYPE);
        int number = 0;
        auto add = [&](size_t book) { AddEditItem(FLD_BOOKTYPE, Str(CAppSession::kBookTypeCodes[book]), number++); };
        if (market == 0)
            for (size_t book : kCash) add(book);
        else
            for (size_t book : kDerivatives) add(book);
        SelectEditItem(FLD_BOOKTYPE, Str(CAppSession::kBookTypeCodes[kRL]), 1, 0);
    }
    SetEditListWrap(FLD_BOOKTYPE, 1);
    return 1;
}

int COrderWindow::FillQuickCancelAccountTypeList(int market) {
    if (market == 0 || market == 1) {
        ClearEditItems(FLD_PROCLI);
        AddEditItem(FLD_PROCLI, Str(CAppSession::kAccountTypes[0]), 0);
        AddEditItem(FLD_PROCLI, Str(CAppSession::kAccountTypes[1]), 1);
        AddEditItem(FLD_PROCLI, Str(CAppSession::kAccountTypes[3]), 2);
        SelectEditItem(FLD_PROCLI, Str(CAppSession::kAccountTypes[0]), 1, 0);
    }
    SetEditListWrap(FLD_PROCLI, 1);
    OpenField(FLD_ACCOUNT, false);
    ShowField(FLD_ACCOUNT, true);
    return 1;
}

int COrderWindow::FillQuickCancelInstrumentList(int market) {
    ClearEditItems(FLD_INSTRUMENT);
    for (const std::string& name : InstrumentsOfMarket(market)) AddEditItem(FLD_INSTRUMENT, name, 0);
    if (market == 0) {
        SelectEditItem(FLD_INSTRUMENT, "EQUITY", 1, 0);
    } else if (market == 1) {
        AddEditItem(FLD_INSTRUMENT, Str(kStrInstrPlaceholder), 0);
        SelectEditItem(FLD_INSTRUMENT, Str(kStrInstrPlaceholder), 1, 0);
        // The strike placeholder is written in the price mode, which takes it as typed text.
        SetEditInputMode(FLD_STRIKE, GEM_PRICE);
        SetFieldText(FLD_STRIKE, Str(kStrStrike));
        SetEditInputMode(FLD_STRIKE, GEM_CHECKED_NUMBER);
        SetFieldText(FLD_OPTTYPE, "OP");
    }
    SetEditListWrap(FLD_INSTRUMENT, 1);
    return 1;
}

int COrderWindow::FillInstrumentListOfMarket(int market) {
    ClearEditItems(FLD_INSTRUMENT);
    for (const std::string& name : InstrumentsOfMarket(market)) AddEditItem(FLD_INSTRUMENT, name, 0);
    AddEditItem(FLD_INSTRUMENT, Str(kStrInstrPlaceholder), 0);
    SetEditListWrap(FLD_INSTRUMENT, 1);
    return 1;
}

int COrderWindow::FillQuickCancelMarketList(int market) {
    ClearEditItems(FLD_MARKET);
    const SessionConfig config = GetSessionConfig();
    if (config == SessionConfig::CmOnly || config == SessionConfig::Both) AddEditItem(FLD_MARKET, MarketText(0), 0);
    if (config == SessionConfig::CoOnly || config == SessionConfig::Both) AddEditItem(FLD_MARKET, MarketText(1), 1);
    if (market == 0 || market == 1) SelectEditItem(FLD_MARKET, MarketText(market), 1, 0);
    SetEditListWrap(FLD_MARKET, 1);
    return 1;
}

int COrderWindow::FillUnderlyingInstrumentList() {
    ClearEditItems(FLD_INSTRUMENT);
    // The auction book's orders name the underlying "UNDIRD" whether or not the local database
    // keeps an instrument of that name (its download drops some instrument codes): it is offered
    // either way, so that an auction's orders can be chosen.
    AddEditItem(FLD_INSTRUMENT, kUnderlying, 0);
    AddEditItem(FLD_INSTRUMENT, Str(kStrInstrPlaceholder), 1);
    SelectEditItem(FLD_INSTRUMENT, kUnderlying, 1, 0);
    SetEditListWrap(FLD_INSTRUMENT, 1);
    return 1;
}

// ---- commit rules while the action is 6 ----

bool COrderWindow::CommitQuickCancelField(int field) {
    switch (field) {
    case FLD_BOOKTYPE: {
        // The contract is kept on the way into the auction too: one chosen after the last book
        // commit is what leaving the auction brings back.
        const std::string instrument = FieldText(FLD_INSTRUMENT);
        if (instrument != kUnderlying) {
            m_strSavedInstrument = instrument;
            m_strSavedSymbol = FieldText(FLD_SYMBOL);
        }
        if (IsAuctionBook()) ApplyQuickCancelAuctionBook();
        else LeaveQuickCancelAuctionBook();
        return true;
    }
    case FLD_PROCLI: {
        const std::string kind = FieldText(FLD_PROCLI);
        if (kind == Str(CAppSession::kAccountTypes[0]) || kind == Str(CAppSession::kAccountTypes[3]))
            LockQuickCancelAccount(field);
        else if (kind == Str(CAppSession::kAccountTypes[1]) || kind == Str(CAppSession::kAccountTypes[2]))
            ApplyQuickCancelClientType(field);
        return true;
    }
    case FLD_MARKET: {
        // A market text that names no session reads none: the lists empty, the scope stays.
        const int market = CAppSession::GetMarketIndex(FieldText(FLD_MARKET));
        if (m_pRequest) m_pRequest->nMarket = static_cast<int16_t>(market);
        FillQuickCancelInstrumentList(market);
        ApplyQuickCancelMarket();
        ApplyQuickCancelInstrument();
        ShowQuickCancelScope(market);
        FillQuickCancelBookList(market);
        FillQuickCancelAccountTypeList(market);
        SetFieldText(FLD_SYMBOL, Str(kStrSymbol));
        return true;
    }
    default: return false;
    }
}
