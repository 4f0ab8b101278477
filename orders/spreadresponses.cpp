// The host's answers to spread and combination orders (2101 to 2156 and 9004): the local spread
// row first, then the spread outstanding-orders window's notice, the multi-leg window's copy of a
// freeze or entry refusal, and the message record with its lines.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/messagelines.h"
#include "orders/othosthelperfo.h"
#include "orders/outstandingview.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "wire/orderrequest.h"

using namespace msglines;

namespace {

constexpr size_t kSpreadLength = 480;

enum class Words {
    Spread,          // first leg, second leg with the price difference, terms, spread head
    Legs,            // every leg, terms, combination head
    DiffAndTerms,    // second leg with the price difference, terms, combination head
    SecondAndTerms,  // second leg, terms, combination head
    HeadOnly,
};

enum class Ending { Requested, ModRequested, Confirmed, Modified, SystemCancelled, CancelNote, CancelReject, ModReject, Reject, None };

struct Answer {
    int16_t code;
    int legs;  // 1 spread, 2 or 3 a combination
    int lineCount;
    std::optional<SpreadRowKind> row;
    Words words;
    Ending ending;
};

constexpr Answer kAnswers[] = {
    {2101, 1, 3, std::nullopt, Words::Spread, Ending::Requested},
    {2119, 1, 3, std::nullopt, Words::Spread, Ending::ModRequested},
    {2124, 1, 3, SpreadRowKind::Confirmed, Words::Spread, Ending::Confirmed},
    {2127, 1, 3, std::nullopt, Words::Spread, Ending::CancelReject},
    {2130, 1, 3, SpreadRowKind::Cancelled, Words::Spread, Ending::CancelNote},
    {2133, 1, 3, SpreadRowKind::ModRejected, Words::Spread, Ending::ModReject},
    {2136, 1, 3, SpreadRowKind::Modified, Words::Spread, Ending::Modified},
    {2154, 1, 3, SpreadRowKind::Rejected, Words::Spread, Ending::Reject},
    {9004, 1, 3, SpreadRowKind::SystemCancelled, Words::Spread, Ending::SystemCancelled},
    {2125, 2, 3, SpreadRowKind::Confirmed, Words::Legs, Ending::Confirmed},
    {2126, 3, 4, SpreadRowKind::Confirmed, Words::Legs, Ending::Confirmed},
    {2128, 2, 3, std::nullopt, Words::HeadOnly, Ending::None},
    {2129, 3, 3, std::nullopt, Words::HeadOnly, Ending::None},
    {2131, 2, 1, SpreadRowKind::Cancelled, Words::HeadOnly, Ending::CancelNote},
    {2132, 3, 1, SpreadRowKind::Cancelled, Words::HeadOnly, Ending::CancelNote},
    {2134, 2, 3, std::nullopt, Words::DiffAndTerms, Ending::ModReject},
    {2135, 3, 4, std::nullopt, Words::DiffAndTerms, Ending::ModReject},
    {2137, 2, 3, std::nullopt, Words::SecondAndTerms, Ending::Modified},
    {2138, 3, 3, std::nullopt, Words::SecondAndTerms, Ending::Modified},
    {2155, 2, 3, SpreadRowKind::Rejected, Words::Legs, Ending::Reject},
    {2156, 3, 4, SpreadRowKind::Rejected, Words::Legs, Ending::Reject},
};

const Answer* Find(int16_t code) {
    for (const Answer& a : kAnswers)
        if (a.code == code) return &a;
    return nullptr;
}

bool IsEntryRefusal(int16_t error) { return error == 16606 || error == 16607 || error == 16608; }

// The multi-leg order window hears of a rejection for the freeze quantity or a refused entry with
// the whole message, as the host sent it.
void PostToMultiLegWindow(const std::vector<uint8_t>& copy, int16_t code) {
    if (HWND window = gApp.GetWindowHandle(WT_MULTI_LEG_ORDER, 0))
        gApp.m_Utility.PostToWindow(window, WM_HOST_DATA, static_cast<WORD>(code), copy.data(),
                                    static_cast<WORD>(copy.size()));
}

}  // namespace

bool COTHostHelperFO::NotifySpreadOutstandingOrders(const uint8_t* msg) {
    const int32_t first = WireI32(msg, 54);
    const int32_t second = WireI32(msg, 320);
    return NotifyOutstandingWindow(WT_SPREAD_OUTSTANDING_DETAILS, msg, static_cast<WORD>(HostI16(msg, 10)),
                                   [&](const IOutstandingOrdersView& view) {
                                       const std::vector<int32_t> legs = view.GetLegTokens();
                                       return legs.size() >= 2 && legs[0] == first && legs[1] == second;
                                   });
}

namespace {

// The spread row goes first; a writer's failure is logged and the line still goes out. The row of
// an immediate-or-cancel order counts it IOC even with DAY set, and so does its line: the DAY bit
// is cleared in the message before the row is written.
void WriteSpreadRow(COTHostHelperFO& helper, SpreadRowKind kind, uint8_t* msg) {
    if (msg[164] & orderreq::kFlagIoc) msg[164] = static_cast<uint8_t>(msg[164] & ~orderreq::kFlagDay);
    const int status = helper.StoreSpreadRow(kind, msg);
    if (status == 0) return;
    CUtility::LogApplicationError("Spread row of transaction " + std::to_string(HostI16(msg, 10)) +
                                  " not written (status " + std::to_string(status) +
                                  "); the message line is shown all the same");
}

void Respond(COTHostHelperFO& h, uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap* errors,
             const HostTextMap* reasons) {
    const int16_t code = HostI16(msg, 10);
    const Answer* answer = Find(code);
    if (answer == nullptr) return;
    const int16_t error = HostI16(msg, 12);
    const bool toMultiLeg = (code == 2154 || code == 2155 || code == 2156) && IsEntryRefusal(error);
    std::vector<uint8_t> copy;
    if (toMultiLeg) copy.assign(msg, msg + kSpreadLength);

    if (answer->row) WriteSpreadRow(h, *answer->row, msg);
    if (code == 2127 || code == 2130) COTHostHelperFO::NotifySpreadOutstandingOrders(msg);
    if (toMultiLeg) PostToMultiLegWindow(copy, code);

    h.FillSpreadMessageRecord(msg, rec);
    SetLineCount(rec, answer->lineCount);
    auto head = [&] {
        if (answer->words == Words::Spread) return h.AppendSpreadHead(msg, rec, line);
        return answer->legs == 3 ? h.AppendCombination3LHead(msg, rec, line) : h.AppendCombination2LHead(msg, rec, line);
    };
    switch (answer->words) {
    case Words::Spread:
        line = h.AppendSpreadFirstLegShort(msg, rec, line);
        line = h.AppendSpreadSecondLegWithDiff(msg, rec, line);
        break;
    case Words::Legs:
        line = h.AppendSpreadFirstLegWords(msg, rec, line);
        line = h.AppendSpreadSecondLegWords(msg, rec, line);
        if (answer->legs == 3) line = h.AppendThirdLegWords(msg, rec, line);
        break;
    case Words::DiffAndTerms: line = h.AppendSpreadSecondLegWithDiff(msg, rec, line); break;
    case Words::SecondAndTerms: line = h.AppendSpreadSecondLegWords(msg, rec, line); break;
    case Words::HeadOnly: break;
    }
    if (answer->words != Words::HeadOnly) line = h.AppendSpreadOrderTerms(msg, rec, line);
    line = head();

    const HostTextMap none;
    const HostTextMap& e = errors != nullptr ? *errors : none;
    const HostTextMap& r = reasons != nullptr ? *reasons : none;
    switch (answer->ending) {
    case Ending::Requested: Add(rec, line, "REQUESTED\t"); break;
    case Ending::ModRequested: Add(rec, line, LoadString(kIdsCfo) + "REQUESTED\t"); break;
    case Ending::Confirmed: Add(rec, line, LoadString(kIdsConfirmed) + "\t"); break;
    case Ending::Modified:
        Add(rec, line, std::string(msg[46] == 'C' ? "Order Modified By Exchange" : "Order Modified by Trader.") + "\t");
        break;
    case Ending::SystemCancelled: {
        std::string text = "Order Cancelled By System.";
        COTHostHelperFO::GetSystemCancelText(error, text);
        Add(rec, line, text + "\t");
        break;
    }
    case Ending::CancelNote: h.AppendSpreadCancelNote(msg, rec, line); break;
    case Ending::CancelReject: h.AppendSpreadCancelRejectReason(msg, rec, line, e, r); break;
    case Ending::ModReject: h.AppendSpreadModRejectReason(msg, rec, line, e, r); break;
    case Ending::Reject: h.AppendSpreadRejectReason(msg, rec, line, e, r); break;
    case Ending::None: break;
    }
}

}  // namespace

#define SPREAD_PLAIN(name) \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Respond(*this, msg, rec, line, nullptr, nullptr); }
#define SPREAD_MAPS(name)                                                                                         \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,       \
                               const HostTextMap& reasons) {                                                      \
        Respond(*this, msg, rec, line, &errors, &reasons);                                                         \
    }
SPREAD_PLAIN(On2101SpreadOrderRequested)
SPREAD_PLAIN(On2119SpreadModRequested)
SPREAD_PLAIN(On2124SpreadOrderConfirmed)
SPREAD_PLAIN(On2125Combination2LConfirmed)
SPREAD_PLAIN(On2126Combination3LConfirmed)
SPREAD_PLAIN(On2128Combination2LCancelRejected)
SPREAD_PLAIN(On2129Combination3LCancelRejected)
SPREAD_PLAIN(On2130SpreadOrderCancelled)
SPREAD_PLAIN(On2131Combination2LCancelled)
SPREAD_PLAIN(On2132Combination3LCancelled)
SPREAD_PLAIN(On2136SpreadOrderModified)
SPREAD_PLAIN(On2137Combination2LModified)
SPREAD_PLAIN(On2138Combination3LModified)
SPREAD_PLAIN(On9004SpreadCancelledBySystem)
SPREAD_MAPS(On2127SpreadCancelRejected)
SPREAD_MAPS(On2133SpreadModRejected)
SPREAD_MAPS(On2134Combination2LModRejected)
SPREAD_MAPS(On2135Combination3LModRejected)
SPREAD_MAPS(On2154SpreadOrderRejected)
SPREAD_MAPS(On2155Combination2LRejected)
SPREAD_MAPS(On2156Combination3LRejected)
#undef SPREAD_PLAIN
#undef SPREAD_MAPS
