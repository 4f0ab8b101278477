// Which stored messages the offline filters accept: the list, the time range and market, each
// category's own terms, and the contract.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/offlinefilter.h"
#include "tests/messages/message_records.h"

using messagetest::Contract;
using messagetest::Message;

namespace {

// An arbitrary moment: the tests only need records and filters to agree on it or to differ from
// it.
constexpr int32_t kExpiry = 900000000;

// A filter for one category that narrows by nothing else: "ALL" leaves instrument and option type
// open, and the remaining fields keep their defaults. Tests then set just the term they are about.
Filter Base(const char* category) {
    Filter f;
    f.strMarket = "CO";
    f.strCategory = category;
    f.strInstrument = "ALL";
    f.strOptionType = "ALL";
    return f;
}

// Takes the filters by value and moves each copy into an object the list owns, so a caller can go
// on changing its own filter without touching a list already built.
FilterList ListOf(std::vector<Filter> filters) {
    FilterList list;
    for (Filter& f : filters) list.push_back(std::make_unique<Filter>(std::move(f)));
    return list;
}

// Uses the static form that is handed its list, so these tests need no dialog, window or stored
// messages.
bool Accepts(const FilterList& list, const MESSAGE_AREA_RECORD& r) { return COffLineFilter::IsMessageAccepted(list, r); }

TEST(OffLineFilterRules, AnEmptyListAcceptsEveryMessageAndAnyFilterOfAListMayAccept) {
    FilterList none;
    // The last argument of Message is the market. Even a record of market 0, which a "CO" filter
    // would refuse, passes when there is no filter.
    EXPECT_TRUE(Accepts(none, Message(10, "SYS", {"x"}, 0)));
    const FilterList both = ListOf({Base("ORD"), Base("TRD")});
    EXPECT_TRUE(Accepts(both, Message(10, "ORD", {"order"})));
    EXPECT_TRUE(Accepts(both, Message(10, "TRD", {"trade"})));
    EXPECT_FALSE(Accepts(both, Message(10, "SYS", {"system"})));
}

TEST(OffLineFilterRules, AFilterLooksOnlyAtItsMarketWithinItsTimeRange) {
    Filter f = Base("ORD");
    // Both ends belong to the range: 100 and 200 pass, 99 and 201 do not.
    f.lStartTime = 100;
    f.lEndTime = 200;
    const FilterList list = ListOf({f});
    EXPECT_TRUE(Accepts(list, Message(100, "ORD", {"a"})));
    EXPECT_TRUE(Accepts(list, Message(200, "ORD", {"a"})));
    EXPECT_FALSE(Accepts(list, Message(99, "ORD", {"a"})));
    EXPECT_FALSE(Accepts(list, Message(201, "ORD", {"a"})));
    // Time 150 and the category both fit, so the market alone refuses this record.
    EXPECT_FALSE(Accepts(list, Message(150, "ORD", {"a"}, 0)));  // the other market's record
}

// One filter against one record, built from the category and its text lines; the name identifies
// the row when a check fails.
struct CategoryCase {
    const char* name;
    Filter filter;
    const char* category;
    std::vector<std::string> lines;
    bool accepted;
};

// Changes a copy and returns it, so each filter can be a const built in one expression. The plain
// function pointer accepts only lambdas that capture nothing.
Filter With(Filter f, void (*change)(Filter&)) {
    change(f);
    return f;
}

TEST(OffLineFilterRules, EachCategoryTestsItsOwnTerms) {
    // The account is searched for in the text of orders and trades, in any line, but not in system
    // messages. A record of category "CLI" passes whatever its text says.
    const Filter client = With(Base("CLI"), [](Filter& f) { f.strAccount = "A1"; });
    // Status 2 takes the rejected category "TRJ" but neither "VXP" nor the plain "TRD"; a filter
    // without a status takes "VXP" as well.
    const Filter rejected = With(Base("TRD"), [](Filter& f) { f.nTradeStatus = 2; });
    const Filter approvedPrint = With(Base("PRT"), [](Filter& f) { f.nTradeStatus = 1; });
    // The participant must stand between blanks here, so "XP1Y" does not match, while the "ORO"
    // filter below finds "P1" inside it.
    const Filter participant = With(Base("ORD"), [](Filter& f) { f.strParticipant = "P1"; });
    const Filter openOrders = With(Base("ORO"), [](Filter& f) { f.strParticipant = "P1"; });
    // The category is left open, so only the machine number decides, and it counts in the first
    // line alone.
    const Filter machine = With(Base("ALL"), [](Filter& f) { f.strMachineNumber = "42"; });
    const CategoryCase cases[] = {
        {"client account", client, "ORD", {"order of CLI A1 at 10"}, true},
        {"client word only", client, "ORD", {"order of CLI B2 at 10"}, false},
        {"client in a trade", client, "TRD", {"x", "trade CLI A1 done"}, true},
        {"client in a system text", client, "SYS", {"CLI A1 "}, false},
        {"client category itself", client, "CLI", {"anything"}, true},
        {"rejected trade", rejected, "TRJ", {"t"}, true},
        {"approved trade under rejected", rejected, "VXP", {"t"}, false},
        {"trade under rejected", rejected, "TRD", {"t"}, false},
        {"any trade status", Base("TRD"), "VXP", {"t"}, true},
        {"approved print", approvedPrint, "CAP", {"p"}, true},
        {"rejected print under approved", approvedPrint, "CRJ", {"p"}, false},
        {"padded participant", participant, "ORD", {"by P1 now"}, true},
        {"participant as part of a word", participant, "ORD", {"by XP1Y now"}, false},
        {"open orders take the participant unpadded", openOrders, "ORD", {"by XP1Y now"}, true},
        {"open orders are orders", openOrders, "TRD", {"by P1 now"}, false},
        {"machine number in the first line", machine, "SYS", {"M/C :42 order"}, true},
        {"machine number in another line", machine, "SYS", {"order", "M/C :42"}, false},
        {"other categories by name", Base("MWL"), "MWL", {"w"}, true},
        {"other categories by name only", Base("MWL"), "MAR", {"w"}, false},
        {"exercise", Base("EX"), "EX", {"e"}, true},
    };
    for (const CategoryCase& c : cases) {
        // Each case gets a list with a single filter, because in a shared list any other filter
        // could accept the record.
        const FilterList list = ListOf({c.filter});
        EXPECT_EQ(Accepts(list, Message(10, c.category, c.lines)), c.accepted) << c.name;
    }
}

TEST(OffLineFilterRules, TheContractNarrowsByInstrumentSymbolExpiryAndForOptionsStrikeAndType) {
    const Contract future{"FUTIDX", "NIVRA", kExpiry, 0, "XX"};
    // The call has the future's symbol and expiry and also the option type set in the futures
    // filter, so that filter can refuse it only for its instrument.
    const Contract call{"OPTIDX", "NIVRA", kExpiry, 150000, "CE"};
    const Contract put{"OPTIDX", "NIVRA", kExpiry, 160000, "PE"};
    Filter futures = Base("ORD");
    futures.strInstrument = "FUTIDX";
    futures.nInstrumentCode = 201;
    futures.strSymbol = "NIVRA";
    futures.lExpiry = kExpiry;
    futures.strOptionType = "CE";  // a future's filter looks at no strike or option type
    Filter options = Base("ORD");
    options.strInstrument = "OPTIDX";
    options.nInstrumentCode = 1001;
    // Option type, symbol and expiry stay open, so the strike alone separates the call at 150000
    // from the put at 160000.
    options.lStrike = 150000;
    const FilterList byFuture = ListOf({futures});
    const FilterList byStrike = ListOf({options});
    EXPECT_TRUE(Accepts(byFuture, Message(10, "ORD", {"f"}, 1, future)));
    EXPECT_FALSE(Accepts(byFuture, Message(10, "ORD", {"c"}, 1, call)));
    Contract otherExpiry = future;
    // One day later, with everything else equal, so the expiry is the only difference.
    otherExpiry.expiry = kExpiry + 86400;
    EXPECT_FALSE(Accepts(byFuture, Message(10, "ORD", {"f"}, 1, otherExpiry)));
    EXPECT_TRUE(Accepts(byStrike, Message(10, "ORD", {"c"}, 1, call)));
    EXPECT_FALSE(Accepts(byStrike, Message(10, "ORD", {"p"}, 1, put)));
    // A strike of 0 means any strike: the put at 160000 now passes, and the type alone keeps the
    // call out. The byStrike list holds its own copy and is not affected.
    options.lStrike = 0;
    options.strOptionType = "PE";
    const FilterList byType = ListOf({options});
    EXPECT_TRUE(Accepts(byType, Message(10, "ORD", {"p"}, 1, put)));
    EXPECT_FALSE(Accepts(byType, Message(10, "ORD", {"c"}, 1, call)));
}

}  // namespace
