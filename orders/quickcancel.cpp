// Quick order cancellation: the dealer's selection is checked, a selection of all instruments is
// confirmed, and the order helper asks the host to cancel by criteria.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/securityfields.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr int kMarketFO = 1;

// The texts a cancellation window leaves in a field the dealer did not fill.
constexpr UINT kIdsInstrumentField = 61701;  // "INSTR"
constexpr UINT kIdsSymbolField = 61691;      // "SYMBOL"
constexpr UINT kIdsExpiryField = 61647;      // "DDMMMYYYY"
constexpr UINT kIdsStrikeField = 61703;      // "STRIKE"
constexpr UINT kIdsOptionField = 61704;      // "OP"
constexpr UINT kIdsBranchField = 61711;      // "BrId"
constexpr UINT kIdsUserField = 61714;        // "USER"
constexpr const char* kNoAccount = "ACCOUNT";

constexpr int32_t kErrBranchRequired = 61716;
constexpr int32_t kErrUserRequired = 61715;
constexpr int32_t kErrContract = 10060;
constexpr int32_t kErrNotInNormalMarket = 10027;
constexpr int32_t kErrNotInOddLotMarket = 61724;
constexpr int32_t kErrMarketNotOpen = 61718;
constexpr UINT kIdsCommunicationsFailed = 61722;
constexpr int32_t kSendingToHost = 61723;
constexpr int32_t kAnsweredNo = kQuickCancelAnsweredNo;
constexpr UINT kIdsAllBuy = 61719;
constexpr UINT kIdsAllSell = 61720;
constexpr UINT kIdsAll = 61721;

constexpr int16_t kUserCorporateManager = 4;
constexpr int16_t kUserBranchManager = 5;

bool Is(const char* field, UINT placeholder) { return LoadString(placeholder) == field; }

template <size_t N>
void SetText(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

template <size_t N, size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
    const size_t n = std::min(N - 1, strnlen(from, M));
    std::memcpy(to, from, n);
}

// Instrument numbers of the futures instruments.
bool IsFuturesInstrument(int16_t number) { return number < 101 || (number >= 201 && number <= 1000); }

const char* BookLine(int16_t book) {
    switch (book) {
    case kBookAllBooks: return "\n Normal orders. \n Spread orders. \n Auction Orders. \nDo you want to continue?";
    case kBookStopLoss: return "\n Stop loss orders. \nDo you want to continue?";
    case kBookRegularLot: return "\n Regular Lot orders. \nDo you want to continue?";
    case kBookAuction: return "\n Auction orders. \nDo you want to continue?";
    default: return nullptr;
    }
}

std::string OutstandingOrdersQuestion(const ORDER_INFO& s) {
    const char* side = s.iBuySell == 1 ? "Buy" : s.iBuySell == 2 ? "Sell" : nullptr;
    if (side != nullptr) {
        if (s.iBookType == kBookAllBooks)
            return std::string("All RL/SL/MIT & Spread ") + side + " orders across all instruments will be cancelled";
        return std::string("All ") + side + " orders across all instruments will be cancelled";
    }
    // A book with no line of its own still asks a question the dealer can read: never an empty
    // Yes/No before a mass cancellation.
    const char* book = BookLine(s.iBookType);
    if (book == nullptr) book = "\nDo you want to continue?";
    std::string first;
    if (s.iProClient == 2 && std::strcmp(s.cSelectionAccount, kNoAccount) == 0)
        first = "All the following client orders will be cancelled";
    else if (s.iProClient == 2)
        first = std::string("All the following orders of client ") + " " + s.cSelectionAccount + " " + "will be cancelled";
    else if (s.iProClient == 1)
        first = "All the following pro orders will be cancelled";
    else
        first = "All the following orders will be cancelled";
    return first + " " + book;
}

std::string SpreadDetailsQuestion(const ORDER_INFO& s) {
    if (s.iBuySell == 1) return "All Spread & Normal Buy orders across all instruments will be cancelled";
    if (s.iBuySell == 2) return "All Spread & Normal Sell orders across all instruments will be cancelled";
    const char* rest = " \n Normal orders. \n Spread orders. \nDo you want to continue?";
    if (s.iProClient == 2 && std::strcmp(s.cSelectionAccount, kNoAccount) == 0)
        return std::string("All the following client orders will be cancelled") + rest;
    if (s.iProClient == 2)
        return std::string("All the following orders of client ") + " " + s.cSelectionAccount + " " + "will be cancelled" +
               rest;
    if (s.iProClient == 1) return std::string("All the following PRO orders will be cancelled") + rest;
    return std::string("All the following orders will be cancelled") + rest;
}

// Yes to the question of the window type; any other window asks nothing and counts as No.
bool ConfirmAllInstruments(const ORDER_INFO& s, int windowType) {
    std::string question;
    switch (windowType) {
    case WT_ORDER_WINDOW:
        question = LoadString(s.iBuySell == 1 ? kIdsAllBuy : s.iBuySell == 2 ? kIdsAllSell : kIdsAll);
        break;
    case WT_OUTSTANDING_ORDERS_INQUIRY: question = OutstandingOrdersQuestion(s); break;
    case WT_SPREAD_OUTSTANDING_DETAILS: question = SpreadDetailsQuestion(s); break;
    default: return false;
    }
    return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Fills the selection's token and level from the one contract it names. The refusal's id with its
// field in *field, or 0.
int32_t SelectContract(ORDER_INFO& s, int32_t* field) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_instrument_info instrument{};
    *field = 2;
    if (db == nullptr || db->GetInstrumentInfo(s.cInstrumentName, &instrument) != 0) return kErrContract;
    const bool auction = s.iBookType == kBookAuction;
    ldb_contract_key key{};
    CopyField(key.cInstrumentName, s.cInstrumentName);
    CopyField(key.cSymbol, s.cSymbol);
    if (auction) CopyField(key.cSeries, s.cSeries);
    else SetText(key.cSeries, "XX");
    // An auction runs on one security of the symbol and series: no expiry, strike or option type
    // of its own, as the auction order's own check keys it, whatever the instrument's kind.
    if (auction || IsFuturesInstrument(instrument.iInstrumentNumber)) {
        SetText(s.cStrikePrice, "-1");
        SetText(s.cOptionType, "XX");
        key.lStrikePrice = -1;
        SetText(key.cOptionType, "XX");
    } else {
        std::string strike = s.cStrikePrice;
        CUtility::PriceTextToDigits(strike);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(strike.c_str(), nullptr, 10));
        CopyField(key.cOptionType, s.cOptionType);
    }
    key.lExpiryDate = auction ? -1 : CUtility::ExpiryTextToSeconds(s.cExpiryDate);
    // The contract at its greatest corporate-action level.
    key.iCALevel = 99;
    ldb_security_info contract{};
    if (db->GetSecurityByContract(key, &contract, -1) != 0) {
        *field = 1;
        return kErrContract;
    }
    s.lToken = contract.lToken;
    s.iCALevel = contract.iCALevel;
    switch (s.iBookType) {
    case kBookRegularLot: case kBookSpecialTerms: case kBookStopLoss: case kBookNegotiated: case kBookAllBooks:
    case kBookMarketIfTouched:
        if (secfield::Eligibility(contract, secfield::kNormal) == '0') return kErrNotInNormalMarket;
        if (const int16_t st = secfield::Status(contract, secfield::kNormal); st != 2 && st != 3) return kErrMarketNotOpen;
        return 0;
    case kBookOddLot:
        if (secfield::Eligibility(contract, secfield::kOddLot) == '0') return kErrNotInOddLotMarket;
        if (const int16_t st = secfield::Status(contract, secfield::kOddLot); st != 2 && st != 3) return kErrMarketNotOpen;
        return 0;
    default: return 0;
    }
}

}  // namespace

int COrderFO::QuickCancelAll(ORDER_INFO selection, int windowType) {
    const CMarketSession& co = gApp.m_MarketSession[kMarketFO];
    const int16_t userType = co.m_nUserType;
    if (userType == kUserCorporateManager &&
        CUtility::IsEmptyOrPlaceholder(selection.cBranchId, sizeof selection.cBranchId, kIdsBranchField))
        return Refuse(kErrBranchRequired, 104);
    if ((userType == kUserCorporateManager || userType == kUserBranchManager) &&
        CUtility::IsEmptyOrPlaceholder(selection.cTraderId, sizeof selection.cTraderId, kIdsUserField))
        return Refuse(kErrUserRequired, 105);

    const bool auction = selection.iBookType == kBookAuction;
    const bool allInstruments = Is(selection.cInstrumentName, kIdsInstrumentField);
    if (allInstruments) {
        if (!Is(selection.cSymbol, kIdsSymbolField) || (!auction && !Is(selection.cExpiryDate, kIdsExpiryField)) ||
            !Is(selection.cStrikePrice, kIdsStrikeField) || !Is(selection.cOptionType, kIdsOptionField))
            return Refuse(kErrContract, 2);
    } else if (Is(selection.cSymbol, kIdsSymbolField) || (!auction && Is(selection.cExpiryDate, kIdsExpiryField))) {
        return Refuse(kErrContract, 2);
    }
    if (selection.iBookType == kBookOddLot && co.GetShared().nNormalStatus[2] != 1) return Refuse(kErrMarketNotOpen, 1);

    COTHostHelperFO* helper = COTHostHelperFO::Get();
    int sent = 0;
    if (allInstruments) {
        selection.lToken = -1;
        if (!ConfirmAllInstruments(selection, windowType)) return Refuse(kAnsweredNo, 3);
        sent = helper != nullptr ? helper->SendQuickCancelRequest(selection) : 0;
    } else {
        int32_t field = 0;
        if (const int32_t refused = SelectContract(selection, &field); refused != 0) return Refuse(refused, field);
        if (helper == nullptr) {
            sent = 0;
        } else if (gApp.m_bQuickCancel != 0 && windowType == WT_OUTSTANDING_ORDERS_INQUIRY) {
            // The outstanding orders window takes no preview's answer: its own question is the
            // dealer's confirmation, and the request goes at once.
            if (!ConfirmAllInstruments(selection, windowType)) return Refuse(kAnsweredNo, 3);
            sent = helper->SendQuickCancelRequest(selection);
        } else if (!helper->IsQuickCancelPreviewOutstanding()) {
            sent = helper->SendQuickCancelPreview(selection);
        } else {
            sent = helper->SendQuickCancelRequest(selection);
        }
    }
    if (sent == 0) {
        AfxMessageBox(LoadString(kIdsCommunicationsFailed), MB_OK);
        return 0;
    }
    // The selection as it went (its token filled) stays the record: its answers are told by it.
    m_Order = selection;
    m_nErrorId = kSendingToHost;
    m_nErrorField = 2;
    return 1;
}
