// The multi-leg window's validation and sending: the form into the order record leg by leg, the
// legs and the order checked in a fixed order (the order model's leg checks, the interest-rate
// future legs' price modes, the account, the debarred clients, the PAN), then the window waits
// for the Confirm key and the confirmed order goes through the order model's last checks to the
// host. Also the fetched order back into the form for a modification or cancellation.
//
// Pro/client is counted differently by each record it passes through: the form's record says 0 PRO
// and 1 CLI, a fetched row 2 PRO and 1 CLI, the request 2 pro and 1 client (the request builder's
// own conversion), the last-order record 1 PRO and 2 CLI. Each boundary converts here by name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "orderentry/multilegorderwindow.h"
#include "orders/ordertext.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"

using ordertext::Put;
using ordertext::SameIgnoringCase;
using ordertext::Text;
using ordertext::Trimmed;

namespace {

constexpr UINT kIdsPro = 61480;
constexpr UINT kIdsClient = 61481;
constexpr UINT kIdsBuy = 61488;
constexpr UINT kIdsSell = 61489;
constexpr UINT kIdsMarket = 61667;
constexpr UINT kIdsNoData = 61231;
constexpr UINT kIdsFaceValue = 65386;
constexpr UINT kIdsDebarred = 65320;
constexpr UINT kIdsNoPan = 65422;
constexpr UINT kIdsAll = 61753;
// The texts an empty field shows.
constexpr UINT kIdsSymbol = 61646;
constexpr UINT kIdsExpiry = 61647;
constexpr UINT kIdsStrike = 61649;
constexpr UINT kIdsQuantity = 61650;
constexpr UINT kIdsOrderPrice = 65339;

constexpr const char* kPriceNotValid = "Price not valid";
constexpr const char* kOffTick = "Price is not in multiple of ticksize";
constexpr const char* kQuantityInvalid = "Quantity Entered is Invalid";
constexpr const char* kDebarredUnreadable = "The debarred clients could not be read. Please try again.";
constexpr const char* kFutIrt = "FUTIRT";
constexpr const char* kCaptions[3] = {"QUOTE PRC", "YIELD", "VAL PRC"};

constexpr int kKindSpreadBuy = 0;
constexpr int kKindSpreadSell = 1;
constexpr int kKindTwoLeg = 2;
constexpr int kKindThreeLeg = 3;
constexpr int kMarketCO = 1;

// Error codes that name a field (FocusFieldForError's table).
constexpr int kCodeInstrument = 2;
constexpr int kCodeQuantity = 8;
constexpr int kCodePrice = 10;
constexpr int kCodeProClient = 11;
constexpr int kCodeAccount = 12;
constexpr int kCodeLeg2Price = 43;
constexpr int kCodeLeg3Price = 44;

// The fields of one leg row.
struct LEG_ROW {
    int side, openClose, instrument, symbol, expiry, strike, optionType, quantity, price;
    int firstLabel;  // quote, yield, value
};
constexpr LEG_ROW kRows[3] = {
    {FLD_BUYSELL, FLD_OPENCLOSE, FLD_INSTRUMENT, FLD_SYMBOL, FLD_EXPIRY, FLD_STRIKE, FLD_OPTTYPE, FLD_QUANTITY,
     FLD_PRICE, LBL_LEG1_QUOTEPRC},
    {FLD_LEG2_BUYSELL, FLD_LEG2_OPENCLOSE, FLD_LEG2_INSTRUMENT, FLD_LEG2_SYMBOL, FLD_LEG2_EXPIRY, FLD_LEG2_STRIKE,
     FLD_LEG2_OPTTYPE, FLD_LEG2_QUANTITY, FLD_LEG2_PRICE, LBL_LEG2_QUOTEPRC},
    {FLD_LEG3_BUYSELL, FLD_LEG3_OPENCLOSE, FLD_LEG3_INSTRUMENT, FLD_LEG3_SYMBOL, FLD_LEG3_EXPIRY, FLD_LEG3_STRIKE,
     FLD_LEG3_OPTTYPE, FLD_LEG3_QUANTITY, FLD_LEG3_PRICE, LBL_LEG3_QUOTEPRC},
};

int LegOfPriceField(int field) {
    for (int leg = 0; leg < 3; ++leg)
        if (kRows[leg].price == field) return leg;
    return -1;
}

// ---- pro/client at each boundary ----

// The form's list text into the order record.
int32_t RecordProClientOfForm(const std::string& text) { return text == ::LoadString(kIdsClient) ? 1 : 0; }
// A fetched row's value into the form's list text; empty for a value the form does not know.
std::string FormProClientOfFetched(int32_t value) {
    if (value == 2) return ::LoadString(kIdsPro);
    if (value == 1) return ::LoadString(kIdsClient);
    return std::string();
}
// The order record's value into the session's last-order record.
int16_t LastOrderProClientOfRecord(int32_t value) { return value == 1 ? 2 : 1; }

std::string Fixed4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4lf", value);
    return text;
}

// The placeholders the form shows for an empty entry.
bool IsEmptyEntry(const std::string& text, UINT placeholder) { return text.empty() || text == ::LoadString(placeholder); }

int32_t ExpiryOfText(const std::string& text) {
    const std::string date = text.substr(0, 9);
    const int32_t day = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date.c_str(), nullptr, nullptr,
                                                        nullptr, nullptr);
    return CUtility::AddExpiryTimeOfDay(day);
}

}  // namespace

// ---- the record from the form ----

void CMultiLegOrderWindow::BuildLegRecord(int leg) {
    if (leg < 0 || leg > 2) return;
    const LEG_ROW& row = kRows[leg];
    MULTILEG_WINDOW_LEG& l = m_OrderRecord.Legs[leg];
    Put(l.cInstrumentName, FieldText(row.instrument).substr(0, 6));
    Put(l.cSymbol, FieldText(row.symbol).substr(0, 10));
    l.lExpiryDate = ExpiryOfText(FieldText(row.expiry));
    const std::string strike = FieldText(row.strike);
    l.lStrikePrice = IsEmptyEntry(strike, kIdsStrike) ? -1 : static_cast<int32_t>(std::atof(strike.c_str()) * 1000 / 10);
    const std::string optionType = FieldText(row.optionType).substr(0, 2);
    Put(l.cOptionType, optionType.empty() ? "XX" : optionType);
    const std::string side = FieldText(row.side);
    l.lBuySell = side == ::LoadString(kIdsBuy) ? 1 : side == ::LoadString(kIdsSell) ? 2 : 0;
    Put(l.cPrice, FieldText(row.price).substr(0, 11));
    l.lQuantity = std::atoi(FieldText(row.quantity).substr(0, 9).c_str());
    const std::string position = FieldText(row.openClose);
    l.cMarks[0] = position.empty() ? '\0' : position[0];
    l.cMarks[1] = 'U';

    const std::string kind = FieldText(FLD_MLKIND);
    int32_t kindNumber = 0;
    for (int k = 0; k < 4; ++k)
        if (kind == ::LoadString(m_nKindStringIds[static_cast<size_t>(k)])) kindNumber = k;
    m_OrderRecord.lSpreadKind = kindNumber;
    const int lastLeg = kindNumber == kKindThreeLeg ? 2 : 1;
    if (leg != lastLeg) return;

    MULTILEG_ORDER_REC& r = m_OrderRecord;
    r.lAction = m_nOrderMode;
    r.lAonMark = IsChecked(FLD_AON) ? 1 : 0;
    r.lIocMark = IsChecked(FLD_IOC) ? 1 : 0;
    r.lClientMark = RecordProClientOfForm(FieldText(FLD_PROCLI));
    Put(r.cAccount, FieldText(FLD_ACCOUNT).substr(0, 10));
    Put(r.cParticipant, FieldText(FLD_PARTICIPANT).substr(0, 12));
    std::string remarks = FieldText(FLD_REMARKS).substr(0, 24);
    while (!remarks.empty() && remarks.back() == ' ') remarks.pop_back();
    Put(r.cRemarks, remarks);
    const MULTILEG_ORDER_REC* fetched = m_bFetched == 1 ? m_pFetchedRow.get() : nullptr;
    if (fetched != nullptr) {
        r.dOrderNumber = fetched->dOrderNumber;
        r.lEntryDateTime = fetched->lEntryDateTime;
        r.lLastModified = fetched->lLastModified;
        r.lVolFilledToday = fetched->lVolFilledToday;
        r.iHostFlagMark = fetched->iHostFlagMark;
    } else {
        r.lEntryDateTime = 0;
    }
    r.iOrderFlagWord = IsChecked(FLD_COL) ? 1 : 0;
}

// ---- the validation ----

void CMultiLegOrderWindow::Refuse(const std::string& text, int code) {
    m_nState = 2;
    ShowMessage(text, code);
}

void CMultiLegOrderWindow::ShowOrderModelRefusal(int result) {
    std::string text;
    int field = -1;
    if (m_pOrder != nullptr) m_pOrder->GetErrorText(text, &field);
    Refuse(text, field >= 0 ? field : result);
}

int CMultiLegOrderWindow::ValidateAndSend() {
    // Only the form being edited is validated: an order under validation, waiting for the Confirm
    // key, going or complete is not (that would save the locked fields' states as the ones to
    // restore, or replace the order object under the validation that still runs).
    if (m_nValidating != 0 || !IsEditing()) return 0;
    // A modification or cancellation goes only for the order fetched for it, under its number.
    if (m_nOrderMode != kMultiLegModeNew && (m_bFetched != 1 || m_pFetchedRow == nullptr)) {
        CUtility::LogApplicationError("Multi-leg order window: no fetched order to change; nothing validated");
        return 0;
    }
    const ValidationScope scope(m_nValidating);
    m_nState = 1;
    UpdateStatusLine();
    for (int field = 0; field < static_cast<int>(m_nEnableFlags.size()); ++field) SaveEnableFlags(field);
    m_OrderRecord = MULTILEG_ORDER_REC{};
    for (int leg = 0; leg < 3; ++leg) BuildLegRecord(leg);
    m_pOrder = std::make_unique<COrderFO>();

    if (m_nOrderMode == kMultiLegModeModify && m_pFetchedRow != nullptr &&
        m_pOrder->IsModificationUnchanged(m_pFetchedRow.get(), &m_OrderRecord) == 1) {
        ShowOrderModelRefusal(0);
        return 0;
    }

    const std::string kind = FieldText(FLD_MLKIND);
    if (!ConvertCombinationLegPrice(0, kind, kCodePrice)) return 0;
    const int leg1 = m_pOrder->ValidateMultiLegAtLeg1(&m_OrderRecord);
    // The reference-price question's loop may have let a queued Escape hide the form.
    if (!StillValidating(1)) return 0;
    if (const int code = leg1; code != 0) {
        ResetLegsForRefusal(code);
        ShowOrderModelRefusal(code);
        return 0;
    }
    if (IsValidQuantityText(FieldText(FLD_QUANTITY)) == 0) {
        Refuse(kQuantityInvalid, kCodeQuantity);
        return 0;
    }

    const bool client = m_OrderRecord.lClientMark == 1;
    if (client) {
        const std::string account = FieldText(FLD_ACCOUNT);
        if (m_OrderRecord.lAction != kMultiLegModeCancel) {
            // The table as it is now: a bar added after the logon counts, and a table that cannot
            // be read is checked (and refuses) rather than skipped.
            CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
            if (db != nullptr && db->IsDebarredCliDBEmpty() == 0 && CheckDebarredAccount(account) == 0) return 0;
            CheckAccount(gApp.m_nOrderEntryDefault2[kMarketCO] == 1 ? 1 : 0,
                         m_OrderRecord.lAction == kMultiLegModeNew ? 1 : 0);
            if (!StillValidating(1)) return 0;
        }
        const std::string participant = FieldText(FLD_PARTICIPANT);
        if (participant != Text(m_OrderRecord.cParticipant)) Put(m_OrderRecord.cParticipant, participant.substr(0, 12));
    }

    if (!ConvertCombinationLegPrice(1, kind, kCodeLeg2Price)) return 0;
    const int leg2 = m_pOrder->ValidateMultiLegAtLeg2(&m_OrderRecord);
    if (!StillValidating(1)) return 0;
    if (const int code = leg2; code != 0) {
        ShowOrderModelRefusal(code);
        return 0;
    }
    if ((m_OrderRecord.lSpreadKind == kKindSpreadBuy || m_OrderRecord.lSpreadKind == kKindSpreadSell) &&
        !CheckSpreadOrder())
        return 0;
    if (!TakeOrderPan()) return 0;
    if (m_nOrderMode != kMultiLegModeNew && m_pFetchedRow != nullptr) {
        m_OrderRecord.lExtraValue = m_pFetchedRow->lExtraValue;
        m_OrderRecord.iExtraFlag = m_pFetchedRow->iExtraFlag;
        std::memcpy(m_OrderRecord.lHostEcho, m_pFetchedRow->lHostEcho, sizeof m_OrderRecord.lHostEcho);
    }
    if (m_OrderRecord.lSpreadKind == kKindThreeLeg) {
        if (!ConvertCombinationLegPrice(2, kind, kCodeLeg3Price)) return 0;
        const int leg3 = m_pOrder->ValidateMultiLegAtLeg3(&m_OrderRecord);
        if (!StillValidating(1)) return 0;
        if (const int code = leg3; code != 0) {
            ShowOrderModelRefusal(code);
            return 0;
        }
    }

    m_nState = 4;
    UpdateStatusLine();
    DisableFields();
    // Without confirmation the validated order goes at once, through the same path as the key.
    if (!SessionExists() || gApp.m_bOrderConfirmation == 0) SendConfirmedOrder();
    return 1;
}

bool CMultiLegOrderWindow::ConvertCombinationLegPrice(int leg, const std::string& kind, int failureCode) {
    const bool combination = kind == ::LoadString(m_nKindStringIds[kKindTwoLeg]) ||
                             kind == ::LoadString(m_nKindStringIds[kKindThreeLeg]);
    const LEG_ROW& row = kRows[leg];
    if (!combination || FieldText(row.instrument) != kFutIrt) return true;
    MULTILEG_WINDOW_LEG& l = m_OrderRecord.Legs[leg];
    auto captions = [&] {
        for (int i = 0; i < 3; ++i)
            if (CWidgetWnd* label = GetLabel(row.firstLabel + i)) label->SetWindowText(kCaptions[i]);
    };
    if (SameIgnoringCase(Text(l.cPrice), ::LoadString(kIdsMarket))) {
        captions();
        return true;
    }
    std::string message;
    if (ConvertLegPrice(row.price, message) == 1) {
        const CWidgetWnd* quote = GetLabel(row.firstLabel);
        Put(l.cPrice, (quote != nullptr ? quote->GetWindowTextString() : std::string()).substr(0, 11));
        return true;
    }
    const int code = leg == 0 && message == ::LoadString(kIdsNoData) ? kCodeInstrument : failureCode;
    captions();
    Refuse(message, code);
    return false;
}

void CMultiLegOrderWindow::ResetLegsForRefusal(int code) {
    // A text into a field whatever the field's input mode (a price field would refuse a placeholder).
    auto write = [this](int field, UINT text) {
        const CGEdit* edit = Field(field);
        const int mode = edit != nullptr ? edit->GetInputMode() : GEM_FREE;
        SetEditInputMode(field, GEM_FREE);
        SetFieldText(field, ::LoadString(text));
        SetEditInputMode(field, mode);
    };
    auto resetContract = [&](const LEG_ROW& row) {
        write(row.symbol, kIdsSymbol);
        write(row.expiry, kIdsExpiry);
        SelectEditItem(row.instrument, "FUTBLN", 1, 0);
        ClearEditItems(row.optionType);
        FillOptionTypeList(row.optionType);
        for (int field : {row.optionType, row.strike}) {
            OpenField(field, false);
            ShowField(field, true);
        }
        SetFieldText(row.strike, std::string());
    };
    switch (code) {
    case 39:
        write(FLD_LEG2_QUANTITY, kIdsQuantity);
        write(FLD_LEG2_PRICE, kIdsOrderPrice);
        [[fallthrough]];
    case 29: resetContract(kRows[1]); break;
    case 40:
    case 41:
        write(FLD_LEG3_QUANTITY, kIdsQuantity);
        write(FLD_LEG3_PRICE, kIdsOrderPrice);
        resetContract(kRows[2]);
        break;
    default: break;
    }
}

bool CMultiLegOrderWindow::CheckSpreadOrder() {
    const MULTILEG_ORDER_REC& r = m_OrderRecord;
    if (r.lIocMark == 1) {
        for (int leg = 0; leg < 2; ++leg) {
            const MULTILEG_WINDOW_LEG& l = r.Legs[leg];
            ldb_contract_key key{};
            Put(key.cInstrumentName, Text(l.cInstrumentName));
            Put(key.cSymbol, Text(l.cSymbol));
            Put(key.cSeries, "XX");
            key.lExpiryDate = l.lExpiryDate;
            const int number = CUtility::GetSymbolIndex(Text(l.cInstrumentName));
            if (number >= 1001) {
                key.lStrikePrice = l.lStrikePrice;
                Put(key.cOptionType, Text(l.cOptionType).substr(0, 2));
            } else if (number >= 201) {
                key.lStrikePrice = -1;
                Put(key.cOptionType, "XX");
            }
            key.iCALevel = -1;
            if (const int result = m_pOrder->CheckLegAllowedInNormalMarket(key, leg + 1); result != 0) {
                ShowOrderModelRefusal(result);
                return false;
            }
        }
        return true;
    }
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    LdbSpreadContractList spreads;
    const std::string instrument = Text(r.Legs[0].cInstrumentName);
    const std::string symbol = Text(r.Legs[0].cSymbol);
    const int found = db != nullptr ? db->GetSpreadCombinations(instrument.c_str(), symbol.c_str(), "",
                                                                r.Legs[0].lExpiryDate, r.Legs[1].lExpiryDate, spreads)
                                    : LDB_ABSENT;
    if (found != LDB_OK || spreads.empty()) {
        // The host has the last word on the price difference.
        CUtility::LogApplicationError("Spread price difference not checked: no spread combination of " + symbol +
                                      " (" + std::to_string(found) + ")");
        return true;
    }
    const double difference = std::atof(Text(r.Legs[0].cPrice).c_str());
    if (const int result = m_pOrder->CheckSpreadPriceDiffRange(spreads.front().get(), difference, 0); result != 0) {
        ShowOrderModelRefusal(result);
        return false;
    }
    return true;
}

bool CMultiLegOrderWindow::TakeOrderPan() {
    const bool fetched = m_nOrderMode != kMultiLegModeNew && m_pFetchedRow != nullptr;
    if (fetched) {
        Put(m_OrderRecord.cPan, Text(m_pFetchedRow->cPan));
        return true;
    }
    if (m_OrderRecord.lClientMark == 0) {
        const std::string pan = SessionExists() ? gApp.m_strProPan : std::string();
        if (pan.empty()) {
            Refuse(::LoadString(kIdsNoPan), kCodeProClient);
            return false;
        }
        // A cut PAN would name another person: refused as the single order window does.
        if (const std::string refusal = LongPanRefusal(pan, true); !refusal.empty()) {
            Refuse(refusal, kCodeProClient);
            return false;
        }
        Put(m_OrderRecord.cPan, pan);
        return true;
    }
    if (IsAccountPanMissing() == 1) {
        Refuse(::LoadString(kIdsNoPan), kCodeAccount);
        return false;
    }
    const std::string pan = GetAccountPan();
    if (const std::string refusal = LongPanRefusal(pan, false); !refusal.empty()) {
        Refuse(refusal, kCodeAccount);
        return false;
    }
    Put(m_OrderRecord.cPan, pan);
    return true;
}

// ---- interest-rate future legs ----

int CMultiLegOrderWindow::ConvertLegPrice(int priceField, std::string& message) {
    message.clear();
    const int leg = LegOfPriceField(priceField);
    if (leg < 0) return 0;
    int32_t tick = 0;
    int decimals = 0;
    if (GetLegContractInfo(priceField, &tick, &decimals) == 0) {
        message = ::LoadString(kIdsNoData);
        return 0;
    }
    const std::string mode = FieldText(FLD_MLPRICEMODE);
    const std::string text = FieldText(priceField);
    const double x = std::atof(text.c_str());
    double quote = 0;
    double yield = 0;
    double value = 0;
    if (mode == "QP") {
        switch (CheckLegQuotePrice(text, tick)) {
        case 1: break;
        case 2: message = kPriceNotValid; return 0;
        case 3: message = ::LoadString(kIdsFaceValue); return 0;
        case 4: message = kOffTick; return 0;
        default: return 0;
        }
        quote = x;
        yield = CUtility::RoundTo4Decimals(CUtility::TBillQuoteToYield(x));
        value = CUtility::RoundTo4Decimals(CUtility::TBillQuoteToPrice(x));
    } else {
        if (text.empty() || x == 0) {
            message = kPriceNotValid;
            return 0;
        }
        if (mode == "YD") {
            quote = CUtility::RoundToTickHundredths(CUtility::TBillYieldToQuote(x), tick);
            value = CUtility::RoundTo4Decimals(CUtility::TBillYieldToPrice(x));
            yield = x;
        } else {
            quote = CUtility::RoundToTickHundredths(CUtility::TBillPriceToQuote(x), tick);
            yield = CUtility::RoundTo4Decimals(CUtility::TBillPriceToYield(x));
            value = x;
        }
    }
    const std::string texts[3] = {
        quote > 0 && quote < 100 ? Fixed4(quote) : kCaptions[0],
        yield > 0 ? Fixed4(yield) : kCaptions[1],
        value > 0 && value < 100 ? Fixed4(value) : kCaptions[2],
    };
    for (int i = 0; i < 3; ++i)
        if (CWidgetWnd* label = GetLabel(kRows[leg].firstLabel + i)) label->SetWindowText(texts[i]);
    return 1;
}

int CMultiLegOrderWindow::CheckLegQuotePrice(const std::string& text, int32_t tickSize) {
    const double value = std::atof(text.c_str());
    if (text.empty() || value == 0) return 2;
    if (value >= 100) return 3;
    std::string digits = text;
    CUtility::PriceTextToDigits(digits);
    const long hundredths = std::strtol(digits.c_str(), nullptr, 10);
    // A contract without a tick of its own has no multiple to keep.
    if (tickSize > 0 && hundredths % tickSize != 0) return 4;
    return 1;
}

int CMultiLegOrderWindow::GetLegContractInfo(int priceField, int32_t* tickSize, int* decimals) const {
    if (tickSize != nullptr) *tickSize = 0;
    if (decimals != nullptr) *decimals = 0;
    const int leg = LegOfPriceField(priceField);
    if (leg < 0) return 0;
    const LEG_ROW& row = kRows[leg];
    ldb_contract_key key{};
    Put(key.cInstrumentName, FieldText(row.instrument).substr(0, 6));
    Put(key.cSymbol, FieldText(row.symbol).substr(0, 10));
    Put(key.cSeries, "XX");
    key.lExpiryDate = ExpiryOfText(FieldText(row.expiry));
    key.iCALevel = 99;
    ldb_instrument_info instrument{};
    GetInstrumentRecord(row.instrument, &instrument);
    if (instrument.iInstrumentNumber >= 1001) {
        std::string strike = FieldText(row.strike);
        CUtility::PriceTextToDigits(strike);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(strike.c_str(), nullptr, 10));
        Put(key.cOptionType, FieldText(row.optionType).substr(0, 2));
    } else {
        key.lStrikePrice = -1;
        Put(key.cOptionType, "XX");
    }
    ldb_security_info security{};
    if (!FindContract(key, &security)) return 0;
    if (tickSize != nullptr) *tickSize = security.lTickSize;
    if (decimals != nullptr) *decimals = gApp.m_Utility.GetSymbolPrecision(FieldText(row.symbol));
    return 1;
}

// ---- small checks and the locked form ----

int CMultiLegOrderWindow::IsValidQuantityText(const std::string& text) {
    int64_t value = 0;
    return ordertext::ReadQuantityText(text, &value) ? 1 : 0;
}

int CMultiLegOrderWindow::CheckDebarredAccount(const std::string& account) {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr) return 1;
    const std::string s1 = FieldText(FLD_SYMBOL);
    const std::string s2 = FieldText(FLD_LEG2_SYMBOL);
    ldb_client_key key{};
    Put(key.cAccountNumber, account.substr(0, 10));
    Put(key.cMemberId, gApp.m_MarketSession[kMarketCO].GetShared().strBrokerId.substr(0, 5));
    // Not knowing is not "not barred": only the two plain answers let the order on.
    bool unreadable = false;
    auto barred = [&](const std::string& symbol) {
        Put(key.cSymbol, symbol.substr(0, 10));
        const int answer = db->GetDebarredClient(key);
        if (answer != LDB_EXISTS && answer != LDB_ABSENT) unreadable = true;
        return answer == LDB_EXISTS;
    };
    const std::string prefix = ::LoadString(kIdsDebarred);
    if (barred(::LoadString(kIdsAll))) {
        Refuse(prefix + (s1 == s2 ? s1 + " Symbol." : s1 + " and " + s2 + " Symbols."), kCodeAccount);
        return 0;
    }
    std::string list;
    auto add = [&](const std::string& symbol) {
        if (!barred(symbol)) return;
        list += (list.empty() ? "" : " and ") + symbol;
    };
    add(s1);
    if (s2 != s1) add(s2);
    // A three-leg order trades its third symbol as well.
    if (m_OrderRecord.lSpreadKind == kKindThreeLeg) {
        const std::string s3 = FieldText(FLD_LEG3_SYMBOL);
        if (s3 != s1 && s3 != s2) add(s3);
    }
    if (unreadable) {
        Refuse(kDebarredUnreadable, kCodeAccount);
        return 0;
    }
    if (list.empty()) return 1;
    Refuse(prefix + list + " Symbol.", kCodeAccount);
    return 0;
}

void CMultiLegOrderWindow::DisableFields() {
    for (int field = 0; field <= FLD_COL; ++field) {
        if (field >= FLD_MARKET && field <= FLD_USER) continue;
        if (CWidgetWnd* c = GetControl(field)) c->EnableWindow(FALSE);
    }
    // The frame takes the focus and hands it to the view, whose keys hold the Confirm: left on
    // the frame, the dealer's keys would reach nothing that reads them.
    if (CMDIChild* frame = GetFrame()) frame->SetFocus();
    SetFocus();
}

void CMultiLegOrderWindow::SaveEnableFlags(int field) {
    if (field < 0 || field >= static_cast<int>(m_nEnableFlags.size())) return;
    const CWidgetWnd* c = GetControl(field);
    m_nEnableFlags[static_cast<size_t>(field)] = c != nullptr && c->IsWindowEnabled() ? 1 : 0;
}

// ---- sending ----

int CMultiLegOrderWindow::SendConfirmedOrder() {
    // One confirmation sends once: the state leaves 4 before anything goes.
    if (m_nState != 4) return -1;
    m_nState = 5;
    UpdateStatusLine();
    if (m_nOrderMode != kMultiLegModeNew && m_pFetchedRow != nullptr) {
        m_OrderRecord.iBranchId = m_pFetchedRow->iBranchId;
        m_OrderRecord.lTraderId = m_pFetchedRow->lTraderId;
    }
    if (m_pOrder == nullptr) m_pOrder = std::make_unique<COrderFO>();
    const int result = m_pOrder->ValidateAndSendMultiLegOrder(&m_OrderRecord);
    if (result == 0) {
        m_nState = 6;
        UpdateStatusLine();
        if (SessionExists()) {
            CLIENT_DETAIL& last = gApp.m_ClientDetail[kMarketCO];
            Put(last.t1, Text(m_OrderRecord.cAccount));
            Put(last.t2, Text(m_OrderRecord.cParticipant));
            last.c = LastOrderProClientOfRecord(m_OrderRecord.lClientMark);
        }
        return 0;
    }
    // The dealer corrects the refused entry on the form as the validation left it.
    for (int field = 0; field < static_cast<int>(m_nEnableFlags.size()); ++field) RestoreEnableFlags(field);
    ShowOrderModelRefusal(result);
    return result;
}

// ---- the fetched order into the form ----

void CMultiLegOrderWindow::FillFormFromOrder(const MULTILEG_ORDER_REC& row) {
    // The kept row's prices lose their blanks as the form's do: the check of an unchanged
    // modification compares the two texts.
    if (m_pFetchedRow != nullptr)
        for (MULTILEG_WINDOW_LEG& leg : m_pFetchedRow->Legs) Put(leg.cPrice, Trimmed(Text(leg.cPrice)));
    MULTILEG_ORDER_REC r = row;
    for (MULTILEG_WINDOW_LEG& leg : r.Legs) Put(leg.cPrice, Trimmed(Text(leg.cPrice)));
    if (r.lSpreadKind >= 0 && r.lSpreadKind <= 3) {
        SelectEditItem(FLD_MLKIND, ::LoadString(m_nKindStringIds[static_cast<size_t>(r.lSpreadKind)]), 1, 0);
        ApplyPriceSignRule(r.lSpreadKind == 0 || r.lSpreadKind == 1);
    }
    SetChecked(FLD_AON, r.lAonMark == 1);
    SetChecked(FLD_IOC, r.lIocMark == 1);
    SetChecked(FLD_COL, r.iOrderFlagWord == 1);
    const std::string proClient = FormProClientOfFetched(r.lClientMark);
    if (!proClient.empty()) {
        SelectEditItem(FLD_PROCLI, proClient, 1, 0);
        if (r.lClientMark == 2) ApplyProAccountType(FLD_PROCLI);
        else ApplyClientAccountType(FLD_PROCLI);
    }
    // A client order's account stays the order's: the modification and cancellation carry it.
    if (r.lClientMark == 1) SetFieldText(FLD_ACCOUNT, Text(r.cAccount));
    SetFieldText(FLD_PARTICIPANT, Text(r.cParticipant));

    const int legs = r.lSpreadKind == kKindThreeLeg ? 3 : 2;
    for (int leg = 0; leg < legs; ++leg) {
        const LEG_ROW& row = kRows[leg];
        const MULTILEG_WINDOW_LEG& l = r.Legs[leg];
        if (l.lBuySell == 1 || l.lBuySell == 2)
            SelectEditItem(row.side, ::LoadString(l.lBuySell == 1 ? kIdsBuy : kIdsSell), 1, 0);
        const std::string instrument = Text(l.cInstrumentName);
        SelectEditItem(row.instrument, instrument, 1, 0);
        SetFieldText(row.symbol, Text(l.cSymbol));
        char date[16] = {};
        CUtility::FormatDateTime(l.lExpiryDate, date, nullptr);
        SetFieldText(row.expiry, date);
        if (l.lStrikePrice != -1 && instrument.rfind("FUT", 0) != 0) {
            char strike[32] = {};
            CUtility::FormatPriceField(l.lStrikePrice, strike, gApp.m_Utility.GetSymbolPrecision(Text(l.cSymbol)), 1);
            SetFieldText(row.strike, Trimmed(strike));
        }
        if (Text(l.cOptionType) != "XX") SelectEditItem(row.optionType, Text(l.cOptionType), 1, 0);
        // A spread has one quantity and one price: its first leg's.
        const bool ownPrice = leg == 0 || r.lSpreadKind == kKindTwoLeg || r.lSpreadKind == kKindThreeLeg;
        if (!ownPrice) continue;
        SetFieldText(row.quantity, std::to_string(l.lQuantity));
        const int mode = Field(row.price) != nullptr ? Field(row.price)->GetInputMode() : GEM_FREE;
        SetEditInputMode(row.price, GEM_FREE);
        SetFieldText(row.price, Text(l.cPrice));
        SetEditInputMode(row.price, mode);
    }
}
