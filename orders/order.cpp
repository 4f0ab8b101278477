// The order request's record and state: construction, the error text, the confirmation prompt.
#include "orders/order.h"

#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

// Holds the order request's state that the checks share. A check stores its refusal through
// Refuse, and GetErrorText later turns the stored id into text for the window, filling in a
// session number or the symbol where the message needs one. An id of -1 means no refusal, so a new
// check sequence has to reset it or an older refusal would be reported. GetConfirmPrompt chooses
// its text from the separate confirmation state and changes nothing.
constexpr int kMarketCO = 1;

constexpr UINT kIdsConfirmOrder = 10068;
constexpr UINT kIdsFreezeWarning = 10069;
constexpr UINT kIdsFreezeOnTrigger = 10078;
constexpr int32_t kIdsMaxGoodTillDays = 10012;
constexpr int32_t kIdsDisclosedPercent = 10049;
constexpr int32_t kIdsDebarred = 65320;

// A string-table text with one number in it ("%d", "%%" as the table writes them).
std::string FormatWithNumber(UINT id, int value) {
    // The loaded text serves as the format, so it must hold exactly one integer conversion; "%d
    // days" with 7 gives "7 days". A text that is not found gives an empty result.
    const std::string format = LoadString(id);
    if (format.empty()) return {};
    char text[256] = {};
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

}  // namespace

// Zero bytes throughout, padding too (braces leave it unset under some compilers): the records
// are copied whole into the windows' messages.
COrder::COrder() {
    std::memset(&m_Order, 0, sizeof m_Order);
    std::memset(&m_OrigOrder, 0, sizeof m_OrigOrder);
}

COrder::~COrder() = default;

int COrder::FetchOrderForAction(const char*, ORDER_INFO*, MULTILEG_ORDER_REC*) { return 1; }

int COrder::FetchRegularOrder(const char*, ORDER_INFO*) { return 1; }

int COrder::GetConfirmPrompt(std::string& text) const {
    if (m_nConfirmState == kConfirmExplicit) {
        text = LoadString(kIdsConfirmOrder);
        return kConfirmExplicit;
    }
    if (m_nConfirmState == kConfirmFreeze) {
        // For books 3 and 10 the freeze warning has a wording of its own.
        const bool onTrigger = m_Order.iBookType == kBookStopLoss || m_Order.iBookType == kBookMarketIfTouched;
        text = LoadString(onTrigger ? kIdsFreezeOnTrigger : kIdsFreezeWarning);
        return kConfirmFreeze;
    }
    text.clear();
    return 0;
}

void COrder::CopyParticipant(const ORDER_INFO* from) {
    if (from == nullptr) return;
    std::memcpy(m_Order.cParticipant, from->cParticipant, sizeof m_Order.cParticipant);
    // Ends the text even when the source field is full and has no zero byte.
    m_Order.cParticipant[sizeof m_Order.cParticipant - 1] = '\0';
}

void COrder::CopyPan(const ORDER_INFO* from) {
    if (from == nullptr) return;
    std::memcpy(m_Order.cPan, from->cPan, sizeof m_Order.cPan);
    m_Order.cPan[sizeof m_Order.cPan - 1] = '\0';
}

// Keeps just the latest refusal; a second call overwrites the first.
int COrder::Refuse(int32_t errorId, int32_t field) {
    m_nErrorId = errorId;
    m_nErrorField = field;
    return 0;
}

int COrder::NotBuilt(const char* operation) {
    CUtility::LogApplicationError(std::string("Order request: ") + operation + " is not built yet");
    return Refuse(10071, 1);
}

// The original-order record starts zeroed too: IsAccountChanged and a send read it before any
// lookup may have filled it.
COrderFO::COrderFO() = default;

COrderFO::~COrderFO() = default;

int COrderFO::GetErrorText(std::string& text, int* field) {
    // Without a refusal the field is set to -1 too, whatever m_nErrorField still holds.
    if (m_nErrorId == -1) {
        text.clear();
        if (field != nullptr) *field = -1;
        return -1;
    }
    if (field != nullptr) *field = m_nErrorField;
    const CMarketSession& session = gApp.m_MarketSession[kMarketCO];
    switch (m_nErrorId) {
    case kIdsMaxGoodTillDays:
        text = FormatWithNumber(kIdsMaxGoodTillDays, session.MaxGoodTillDays());
        break;
    case kIdsDisclosedPercent:
        text = FormatWithNumber(kIdsDisclosedPercent, session.DisclosedQtyPercent());
        break;
    case kIdsDebarred: {
        // One byte longer than the field, so the symbol is ended even when it fills the field.
        char symbol[sizeof m_Order.cSymbol + 1] = {};
        std::memcpy(symbol, m_Order.cSymbol, sizeof m_Order.cSymbol);
        text = LoadString(kIdsDebarred) + symbol + " Symbol";
        break;
    }
    default:
        text = LoadString(static_cast<UINT>(m_nErrorId));
        break;
    }
    return m_nErrorId;
}

int COrderFO::IsAccountChanged(const char* account) {
    char original[sizeof m_OrigOrder.cAccountNumber + 1] = {};
    std::memcpy(original, m_OrigOrder.cAccountNumber, sizeof m_OrigOrder.cAccountNumber);
    // A null account counts as empty. The comparison is exact, so a difference in case or trailing
    // blanks is a change.
    return std::strcmp(account != nullptr ? account : "", original) != 0 ? 1 : 0;
}
