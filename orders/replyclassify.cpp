// The host's direct answers to the order windows' requests, sorted by transaction and error code:
// whether the request was taken, the status-line text, and the records the inquiry answers fill.
//
// An answer that carries a trade, an order or an auction (1701, 1711, 1721, 1723, 1725, 1741) is
// used only when it answers an inquiry this terminal has outstanding; any other such answer changes
// nothing and is logged, so that a stray or replayed answer cannot put an order or a trade nobody
// asked for in a window.
#include <cstdio>
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/hosttexts.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

constexpr int kMarketFO = 1;
constexpr int16_t kQuickCancelAction = 6;

constexpr unsigned kIdsOrderNumber = 61682;        // "Order Number"
constexpr unsigned kIdsInvalidOrderNumber = 61683; // "Invalid order number received from host."
constexpr unsigned kIdsInvalidTransCode = 61684;        // "Invalid Trans Code %d received from Host. Contact Support"
constexpr unsigned kIdsCancelRequested = 61693;    // "Cancel Orders Requested."
constexpr unsigned kIdsNothingToCancel = 61694;    // "You have NO ORDERS TO CANCEL for this request."
constexpr unsigned kIdsOrdersToCancel = 65052;     // "orders available to cancel. Press Confirm to Cancel"
constexpr unsigned kIdsTradeNumber = 61767;        // "Trade Number"
constexpr unsigned kIdsBadTradeDetails = 61762;    // "Invalid Trade confirmation details ..."
constexpr unsigned kIdsBadTradeNumber = 61763;     // "Warning - Invalid Trade Number ..."
constexpr unsigned kIdsTradeRequested = 61766;     // " requested."
constexpr unsigned kIdsFreezeQuantity = 61689;     // "Quantity is greater than freeze quantity."
constexpr const char* kSpreadNotAllowed = "Spread order entry not allowed.";
constexpr const char* kRequested = " Requested.";

// The reply status of the quick-cancel preview's answer by the user type of the session.
constexpr int16_t kStatusCorporateManager = 27;
constexpr int16_t kStatusBranchManager = 104;
constexpr int16_t kStatusDealer = 105;
constexpr int16_t kStatusHostError = 2;
constexpr int16_t kStatusNothingToCancel = 100;

std::string FormatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool Listed(int16_t code, std::initializer_list<int16_t> codes) {
    for (int16_t c : codes)
        if (c == code) return true;
    return false;
}

void LogUnmatched(int16_t code, const char* what) {
    CUtility::LogApplicationError("Host reply " + std::to_string(code) + " answers no outstanding " + what +
                                  "; nothing changed");
}

}  // namespace

int COTHostHelperFO::ClassifyHostReply(const uint8_t* msg, ORDER_INFO* record, void* auxiliary, int* code,
                                       std::string& text, size_t received) {
    const size_t length = AnswerLength(msg, received);
    if (length == 0) {
        if (code != nullptr) *code = 0;
        CUtility::LogApplicationError("Host reply without a whole header refused");
        return 0;
    }
    const int16_t transaction = HostI16(msg, 10);
    const int16_t error = HostI16(msg, 12);
    if (code != nullptr) *code = transaction;

    // A refused auction order is explained by the host's own text, whatever the code.
    if (record != nullptr && record->nAction != kActionModify && record->nAction != kActionCancel &&
        record->nAction != kQuickCancelAction && (record->iBuySell == 1 || record->iBuySell == 2) &&
        record->iBookType == kBookAuction && error != 0) {
        text = GetResponseErrorText(msg, 1, length);
        return 0;
    }

    COutstandingInquiries& inquiries = GetOutstandingInquiries();
    switch (transaction) {
    case 1151:
        return HandleOrderResponseB(msg, length, record, text);
    case 1711:
    case 1721: {
        if (error != 0) {
            inquiries.DropOldest(transaction);
            return HandleOrderResponseB(msg, length, record, text);
        }
        if (!AnswerHolds(msg, length, kOrderAnswerLength, "ClassifyHostReply")) {
            text = kIncompleteReplyText;
            return 0;
        }
        if (!inquiries.Match(transaction, WireDouble(msg, 98))) {
            LogUnmatched(transaction, "order inquiry");
            return 0;
        }
        return HandleOrderResponseB(msg, length, record, text);
    }
    case 1701: {
        // The trade number at 72 names the trade the answer carries.
        if (error != 0) {
            inquiries.DropOldest(transaction);
            return HandleOrderResponseA(msg, length, record, text);
        }
        if (!AnswerHolds(msg, length, 76, "ClassifyHostReply")) {
            text = kIncompleteReplyText;
            return 0;
        }
        if (!inquiries.Match(transaction, WireI32(msg, 72))) {
            LogUnmatched(transaction, "trade inquiry");
            return 0;
        }
        return HandleOrderResponseA(msg, length, record, text);
    }
    case 1723:
    case 1725: {
        if (error != 0) {
            inquiries.DropOldest(transaction);
            text = GetResponseErrorText(msg, 1, length);
            return 0;
        }
        if (!AnswerHolds(msg, length, kSpreadAnswerLength, "ClassifyHostReply")) {
            text = kIncompleteReplyText;
            return 0;
        }
        if (!inquiries.Match(transaction, WireDouble(msg, 98))) {
            LogUnmatched(transaction, "order inquiry");
            return 0;
        }
        return FillMultiLegOrderRec(msg, length, static_cast<MULTILEG_ORDER_REC*>(auxiliary)) ? 1 : 0;
    }
    case 1731:
        return OnQuickCancelPreviewReply(msg, length, text);
    case 1741: {
        // An error answer carries no auction to fill: the host's text, and the inquiry is given up.
        if (error != 0) {
            inquiries.DropOldest(transaction);
            text = GetResponseErrorText(msg, 1, length);
            return 0;
        }
        if (!AnswerHolds(msg, length, kAuctionAnswerLength, "ClassifyHostReply")) {
            text = kIncompleteReplyText;
            return 0;
        }
        // By the auction number: the side at 42 is the auction's, not the asking order's.
        if (!inquiries.Match(transaction, WireI16(msg, 40))) {
            LogUnmatched(transaction, "auction inquiry");
            return 0;
        }
        return FillOrderInfoFromAuctionInquiry(msg, length, record) ? 1 : 0;
    }
    case 2061:
        return OnQuickCancelReply(msg, length, text);
    default:
        break;
    }
    if (Listed(transaction, {2001, 2003, 2005, 2007, 2011, 2021, 2023, 2025, 2027, 2029, 2031, 2033, 2035, 2041, 2044,
                             2071, 2081}))
        return OnOrderRequestReply(msg, length, text);
    if (Listed(transaction, {2101, 2103, 2105, 2154, 2155, 2156})) {
        FormatSpreadReplyText(msg, length, text);
        return 0;
    }
    if (Listed(transaction, {5439, 5441, 5446, 5561, 5566, 5570})) return OnTradeRequestReply(msg, length, text);
    if (transaction == 5581 || transaction == 5583) return 1;

    char invalid[160];
    std::snprintf(invalid, sizeof invalid, LoadString(kIdsInvalidTransCode).c_str(), transaction);
    text = invalid;
    CUtility::LogApplicationError("Host reply " + std::to_string(transaction) + " is not one an order window takes");
    return 0;
}

int COTHostHelperFO::OnOrderRequestReply(const uint8_t* msg, size_t length, std::string& text) {
    // A refused request is explained by the host's own text: "Order Number" alone would read as taken.
    if (HostI16(msg, 12) != 0) {
        text = GetResponseErrorText(msg, 1, length);
        return 0;
    }
    text = LoadString(kIdsOrderNumber);
    if (!AnswerHolds(msg, length, 106, "OnOrderRequestReply")) {
        text = kIncompleteReplyText;
        return 0;
    }
    const double number = WireDouble(msg, 98);
    if (number == 0) text = LoadString(kIdsInvalidOrderNumber);
    else text += FormatNumber("  %.0f ", number);
    return 1;
}

int COTHostHelperFO::OnQuickCancelReply(const uint8_t* msg, size_t length, std::string& text) {
    if (HostI16(msg, 12) == 0) {
        text = LoadString(kIdsCancelRequested);
        return 1;
    }
    text = GetResponseErrorText(msg, 1, length);
    return 0;
}

int COTHostHelperFO::OnQuickCancelPreviewReply(const uint8_t* msg, size_t length, std::string& text) {
    const int16_t userType = gApp.m_MarketSession[kMarketFO].m_nUserType;
    m_nReplyStatus = userType == 4 ? kStatusCorporateManager : userType == 5 ? kStatusBranchManager : kStatusDealer;
    auto endPreview = [] { gApp.m_nQuickCxlPreview = 0; };
    if (HostI16(msg, 12) != 0) {
        m_nReplyStatus = kStatusHostError;
        text = GetResponseErrorText(msg, 1, length);
        endPreview();
        return 0;
    }
    if (!AnswerHolds(msg, length, 76, "OnQuickCancelPreviewReply")) {
        m_nReplyStatus = kStatusHostError;
        text = kIncompleteReplyText;
        endPreview();
        return 0;
    }
    // Summed in 32 bits: two large counts must not wrap to "nothing to cancel".
    const int32_t sum = int32_t{WireI16(msg, 72)} + int32_t{WireI16(msg, 74)};
    if (sum == 0) {
        m_nReplyStatus = kStatusNothingToCancel;
        text = LoadString(kIdsNothingToCancel);
        endPreview();
        return 0;
    }
    if (sum > 0) text = std::to_string(sum) + " " + LoadString(kIdsOrdersToCancel);
    return 1;
}

int COTHostHelperFO::OnTradeRequestReply(const uint8_t* msg, size_t length, std::string& text) {
    // A refused cancellation or modification is told in the host's words, never as requested. The
    // echo is the request's layout with the error code: the code's text, else any text it carries.
    if (const int16_t error = HostI16(msg, 12); error != 0) {
        text = DerivativesErrorText(error);
        if (text.empty()) text = GetResponseErrorText(msg, 1, length);
        return 0;
    }
    text = LoadString(kIdsTradeNumber);
    if (!AnswerHolds(msg, length, 76, "OnTradeRequestReply")) {
        text = kIncompleteReplyText;
        return 0;
    }
    const int32_t trade = WireI32(msg, 72);
    if (trade == 0) {
        AfxMessageBox(LoadString(kIdsBadTradeNumber), MB_OK);
        return 1;
    }
    text += "  " + std::to_string(trade) + " ";
    if (text.size() > 140) {
        AfxMessageBox(LoadString(kIdsBadTradeDetails), MB_OK);
        return 1;
    }
    text += LoadString(kIdsTradeRequested);
    return 1;
}

void COTHostHelperFO::FormatSpreadReplyText(const uint8_t* msg, size_t length, std::string& text) {
    const int16_t error = HostI16(msg, 12);
    if (HostI16(msg, 10) == 2154 && error == 16606) {
        text = LoadString(kIdsFreezeQuantity);
        return;
    }
    if (HostI16(msg, 10) == 2154 && error == 16607) {
        text = kSpreadNotAllowed;
        return;
    }
    text = LoadString(kIdsOrderNumber);
    if (!AnswerHolds(msg, length, 106, "FormatSpreadReplyText")) return;
    text += FormatNumber("  %.0f ", WireDouble(msg, 98)) + kRequested;
}
