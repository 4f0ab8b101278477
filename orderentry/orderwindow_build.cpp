// The order record from the form: the texts of the fields copied and translated into ORDER_INFO,
// for a new order or a modification, and the selection criteria of a quick cancellation. Nothing
// here checks a value; the order model does.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/resource.h"

namespace {

using ordertext::Put;

constexpr const char* kQuoteCaption = "QUOTE PRC";

// A field's text cut to k characters into a record field (k below the field's size).
template <size_t N>
void PutCut(char (&field)[N], const std::string& text, size_t k) {
    Put(field, text.substr(0, k));
}

// The book names in the order they are compared; "ALL" only selects in a quick cancellation.
struct BOOK_NAME {
    const char* text;
    int16_t book;
};
constexpr BOOK_NAME kBooks[] = {{"RL", 1}, {"RD", 6}, {"ST", 2}, {"SL", 3}, {"NT", 4}, {"OL", 5}, {"AU", 7}, {"MT", 10}};
constexpr int16_t kBookAll = 8;

int16_t BookOf(const std::string& text) {
    for (const BOOK_NAME& b : kBooks)
        if (text == b.text) return b.book;
    return 0;
}

// Leading decimal digits, 0 when there are none.
int16_t LeadingNumber(const std::string& text) { return static_cast<int16_t>(std::atoi(text.c_str())); }

}  // namespace

void COrderWindow::BuildOrderInfo(ORDER_INFO* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    ORDER_INFO& o = *info;
    o.nAction = m_pRequest ? m_pRequest->nAction : 0;

    const std::string instrument = FieldText(FLD_INSTRUMENT).substr(0, 6);
    Put(o.cInstrumentName, instrument);
    // A text without an instrument record counts as number 0: the series contract of the cash market.
    const int number = InstrumentNumber(instrument);
    if (number < 201) {
        PutCut(o.cSeries, FieldText(FLD_SERIES), 2);
        Put(o.cExpiryDate, "-1");
        Put(o.cStrikePrice, "-1");
        Put(o.cOptionType, "XX");
    } else {
        Put(o.cSeries, "XX");
        PutCut(o.cExpiryDate, FieldText(FLD_EXPIRY), 11);
        if (number <= 1000) {
            Put(o.cStrikePrice, "-1");
            Put(o.cOptionType, "XX");
        } else {
            PutCut(o.cStrikePrice, FieldText(FLD_STRIKE), 10);
            PutCut(o.cOptionType, FieldText(FLD_OPTTYPE), 2);
        }
    }
    PutCut(o.cSymbol, FieldText(FLD_SYMBOL), 10);

    const std::string bookText = FieldText(FLD_BOOKTYPE);
    o.iBookType = BookOf(bookText);
    const bool auction = o.iBookType == 7;
    switch (o.iBookType) {
    case 1:
    case 6:
    case 2: PutCut(o.cDisclosedVol, FieldText(FLD_DISCLOSED), 9); break;
    case 3:
    case 10: {
        // Both trigger books take the decimals typed: the order builder reads the joined text.
        std::string trigger;
        CUtility::JoinAtPoint(FieldText(FLD_TRIGGER), FieldText(FLD_TRIGGERDEC), trigger);
        PutCut(o.cTriggerPrice, trigger, 11);
        if (o.iBookType == 3) o.iStopLossKind = 4;
        break;
    }
    case 4: PutCut(o.cOpBrokerId, FieldText(FLD_CPID), 5); break;
    case 7:
        PutCut(o.cAuctionNumber, FieldText(FLD_AUCTIONNO), 6);
        PutCut(o.cAuctionStartTime, FieldText(FLD_TIME1), 5);
        o.iAuctionField = LeadingNumber(FieldText(FLD_SETTLEMENT));
        PutCut(o.cAuctionEndTime, FieldText(FLD_TIME2), 5);
        break;
    default: break;
    }

    PutCut(o.cQuantity, FieldText(FLD_QUANTITY), 9);

    const std::string market = ::LoadString(61667);
    if (FieldText(FLD_PRICEDEC) == market) {
        Put(o.cPrice, market);
    } else {
        std::string price;
        CUtility::JoinAtPoint(FieldText(FLD_PRICE), FieldText(FLD_PRICEDEC), price);
        PutCut(o.cPrice, price, 11);
    }
    // A regular-lot interest-rate future priced as yield or value goes at the quote price the
    // labels show; without one the price is left empty for the order model to refuse. The label
    // writes the quote seven wide: its leading blanks are no part of the price.
    if (instrument == "FUTIRT" && o.iBookType == 1 && m_bMarketPrice == 0) {
        m_bQuoteKnown = 0;
        RefreshPriceModeLabels(0.0);
        const CWidgetWnd* quote = GetLabel(LBL_QUOTEPRC);
        const std::string shown = quote ? quote->GetWindowTextString() : std::string();
        if (shown != kQuoteCaption) {
            PutCut(o.cPrice, ordertext::Trimmed(shown), 11);
        } else {
            const std::string mode = FieldText(FLD_PRICEMODE);
            if (mode == "YD" || mode == "VP") std::memset(o.cPrice, 0, sizeof o.cPrice);
        }
    }

    PutCut(o.cAccountNumber, FieldText(FLD_ACCOUNT), 10);
    PutCut(o.cParticipant, FieldText(FLD_PARTICIPANT), 12);
    if (!auction) PutCut(o.cOERemarks, FieldText(FLD_REMARKS), 25);

    if (auction) {
        o.cOpenClose = '0';
    } else {
        const std::string position = FieldText(FLD_OPENCLOSE);
        o.cOpenClose = position.empty() ? '\0' : position[0];
    }
    o.cCoverUncover = 'U';

    const std::string side = FieldText(FLD_BUYSELL);
    if (side == ::LoadString(61488)) o.iBuySell = 1;
    else if (side == ::LoadString(61489)) o.iBuySell = 2;

    const std::string validity = FieldText(FLD_VALIDITY);
    if (auction) {
        o.iValidity = 1;
    } else if (validity == "DAY" || validity == "BOC") {
        o.iValidity = 1;
    } else if (validity == "IOC") {
        o.iValidity = 2;
    } else if (validity == "GTC") {
        o.iValidity = 3;
    } else if (validity == "GTDT") {
        o.iValidity = 4;
        PutCut(o.cGoodTillDate, FieldText(FLD_GTDATE), 11);
    } else if (validity == "GTD") {
        o.iValidity = 5;
        PutCut(o.cGoodTillDays, FieldText(FLD_GTDAYS), 2);
    }

    if (!auction) {
        const std::string terms = FieldText(FLD_MFAON);
        if (terms == ::LoadString(61639)) {
            o.iTermsFlag = 2;
            PutCut(o.cMinFillQty, FieldText(FLD_MFQTY), 9);
        } else if (terms == ::LoadString(61640)) {
            o.iTermsFlag = 1;
        }
    }

    const std::string kind = FieldText(FLD_PROCLI);
    if (kind == ::LoadString(61480)) o.iProClient = 1;
    else if (kind == ::LoadString(61481)) o.iProClient = 2;

    o.iOrderTypeFlags = static_cast<int16_t>((FieldText(FLD_ORDERTYPE) == "COL" ? 1 : 0) | (validity == "BOC" ? 2 : 0));
}

void COrderWindow::BuildQuickCancelCriteria(ORDER_INFO* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    ORDER_INFO& o = *info;
    o.nAction = m_pRequest ? m_pRequest->nAction : 0;

    // Placeholders pass as they are: the request builder takes them for "any".
    PutCut(o.cInstrumentName, FieldText(FLD_INSTRUMENT), 6);
    PutCut(o.cSymbol, FieldText(FLD_SYMBOL), 10);
    PutCut(o.cSeries, FieldText(FLD_SERIES), 2);
    PutCut(o.cExpiryDate, FieldText(FLD_EXPIRY), 11);
    PutCut(o.cStrikePrice, FieldText(FLD_STRIKE), 10);
    PutCut(o.cOptionType, FieldText(FLD_OPTTYPE), 2);

    const std::string book = FieldText(FLD_BOOKTYPE);
    o.iBookType = book == ::LoadString(61750) ? kBookAll : BookOf(book);
    if (o.iBookType == 3) o.iStopLossKind = 4;

    PutCut(o.cSelectionAccount, FieldText(FLD_ACCOUNT), 10);

    const std::string side = FieldText(FLD_BUYSELL);
    if (side == ::LoadString(61488)) o.iBuySell = 1;
    else if (side == ::LoadString(61489)) o.iBuySell = 2;
    else if (side == ::LoadString(61753)) o.iBuySell = 3;

    const std::string kind = FieldText(FLD_PROCLI);
    if (kind == ::LoadString(61480)) o.iProClient = 1;
    else if (kind == ::LoadString(61481)) o.iProClient = 2;
    else if (kind == ::LoadString(61479)) o.iProClient = 4;

    PutCut(o.cBranchId, FieldText(FLD_BRANCH), 4);
    PutCut(o.cTraderId, FieldText(FLD_USER), 5);
    o.cTradeChar1 = o.cOpenClose = o.cCoverUncover = o.cTradeChar2 = '0';
}
