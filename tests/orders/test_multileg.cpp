// Multi-leg and spread orders against the test host's market: the legs as the multi-leg window
// commits them (each case the first refusal it must meet: message id and field, or passed), the
// modification and normal-market checks, the spread's day range and price-difference limit, the
// final step through the order helper, and the 480-byte request it builds, byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/usersettings.h"
#include "tests/common/pricediff_record.h"
#include "tests/orders/order_db_fixture.h"

namespace orderstest {
namespace {

namespace fs = std::filesystem;

// The order helper as the final step reaches it: the request it would post, built as the spread
// sending builds it (zeroed, then filled), and the post's answer.
class CSpreadRecorder : public COTHostHelperFO {
public:
    int SendSpreadOrder(MULTI_LEG_ORDER* order) override {
        request.assign(480, 0);
        built = BuildSpreadOrderRequest(order, request.data());
        ++sends;
        return built == 0 ? posted : 0;
    }
    std::vector<uint8_t> request;
    int built = -2;
    int sends = 0;
    int posted = 1;
};

struct Outcome {
    int result;
    int id;
    int field;
};

class MultiLegTest : public OrderDbTest {
protected:
    void SetUpMarket(testhost::GeneratedMarket& m) override {
        // GAMMA: the first futures suspended, the second not in the normal market.
        Line(m, "FUTIDX", "GAMMA", 0).status[0] = 3;
        Line(m, "FUTIDX", "GAMMA", 1).eligibility[0] = '0';
        // ALPHA's third futures freezes from 1,000.
        Line(m, "FUTIDX", "ALPHA", 2).freezeQuantity = 1000;
        // DELTA: minimum lot 50 and lot 25; no freeze quantity; neither lot nor tick of its own;
        // no all-or-none.
        Line(m, "FUTIDX", "DELTA", 0).regularLot = 25;
        Line(m, "FUTIDX", "DELTA", 1).freezeQuantity = 0;
        testhost::ContractLine& bare = Line(m, "FUTIDX", "DELTA", 2);
        bare.regularLot = 0;
        bare.tickSize = 0;
        Line(m, "FUTIDX", "BETA", 2).termsEligibility = '1';
        // BETA's first futures ticks by the hundredth.
        Line(m, "FUTIDX", "BETA", 0).tickSize = 1;
        // BETA's second futures trades without a band.
        testhost::ContractLine& noBand = Line(m, "FUTIDX", "BETA", 1);
        noBand.bandLow = 0;
        noBand.bandHigh = 0;
    }
    void SetUp() override {
        OrderDbTest::SetUp();
        ldb_participant_info p{};
        Set(p.cParticipantCode, "PARTS01");
        Set(p.cParticipantName, "SUSPENDED BROKER");
        p.cParticipantStatus = 'S';
        p.lSegmentNumber = 1;
        Add(LDB_COMMON, ldbrec::kParticipant, &p);
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord&) { return answer; });
        platform::ClearMessageBoxRecords();
        OTHostHelperSlot() = &recorder;
    }
    void TearDown() override {
        OTHostHelperSlot() = nullptr;
        platform::ClearMessageBoxHook();
        OrderDbTest::TearDown();
    }

    // A leg as the window fills it from a contract line.
    MULTILEG_WINDOW_LEG Leg(const testhost::ContractLine& c, int side, const char* price, int quantity = 100) const {
        MULTILEG_WINDOW_LEG l{};
        Set(l.cInstrumentName, c.instrument.c_str());
        Set(l.cSymbol, c.symbol.c_str());
        l.lExpiryDate = c.expiry;
        l.lStrikePrice = c.strike;
        Set(l.cOptionType, c.optionType.c_str());
        l.lBuySell = side;
        Set(l.cPrice, price);
        l.lQuantity = quantity;
        return l;
    }
    MULTILEG_WINDOW_LEG Futures(const char* symbol, int nth, int side, const char* price, int quantity = 100) {
        return Leg(Line("FUTIDX", symbol, nth), side, price, quantity);
    }
    // A new own-account order as the window fills it: two ALPHA futures of consecutive expiries
    // (a 3L order adds the third).
    MULTILEG_ORDER_REC Order(int kind) {
        MULTILEG_ORDER_REC w{};
        w.lSpreadKind = kind;
        w.lAction = 0;
        const bool spread = kind == 0 || kind == 1;
        w.Legs[0] = Futures("ALPHA", 0, 1, spread ? "0.05" : "100.00");
        w.Legs[1] = Futures("ALPHA", 1, 2, spread ? "PRICE DIFF" : "100.50");
        if (kind == 3) w.Legs[2] = Futures("ALPHA", 2, 1, "99.50");
        Set(w.cAccount, "ACCOUNT");
        Set(w.cParticipant, "PARTICIPANT");
        Set(w.cRemarks, "REMARKS");
        return w;
    }

    // Commits the legs as the window does; the first refusal ends it.
    static int CommitLegs(COrderFO& order, const MULTILEG_ORDER_REC& w) {
        if (const int field = order.ValidateMultiLegAtLeg1(&w)) return field;
        if (const int field = order.ValidateMultiLegAtLeg2(&w)) return field;
        return w.lSpreadKind == 3 ? order.ValidateMultiLegAtLeg3(&w) : 0;
    }
    static Outcome OutcomeOf(COrderFO& order, int result) {
        std::string text;
        int field = 0;
        const int id = order.GetErrorText(text, &field);
        return {result, id, field};
    }

    struct Case {
        const char* name;
        int kind;
        std::function<void(MULTILEG_ORDER_REC&)> edit;
        int id;     // -1 passed
        int field;
    };
    // Each case on a new object, as the window makes one per order; committed legs, then the final
    // step (the recorder posts).
    void RunTable(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            MULTILEG_ORDER_REC w = Order(c.kind);
            c.edit(w);
            COrderFO order;
            int result = CommitLegs(order, w);
            if (result == 0) result = order.ValidateAndSendMultiLegOrder(&w);
            const Outcome out = OutcomeOf(order, result);
            EXPECT_EQ(out.id, c.id) << c.name;
            if (c.id == -1) {
                EXPECT_EQ(out.result, 0) << c.name;
            } else {
                EXPECT_EQ(out.result, c.field) << c.name;
                EXPECT_EQ(out.field, c.field) << c.name;
            }
        }
    }

    // The price-difference file as the spread limit settings write it, copied by the logon's step.
    void WritePriceDiffFile(double kind0, double kind1, int16_t active0, int16_t active1) {
        WritePriceDiffBytes(PriceDiffRecordBytes(kind0, kind1, active0, active1));
    }
    void WritePriceDiffBytes(const std::string& bytes) {
        const fs::path source = CUtility::ToLocalPath(platform::WindowsDirectory() + "\\Pricediff25CO.dat");
        fs::create_directories(source.parent_path());
        std::ofstream(source, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(usersettings::CopyPriceDiffFile(), 1);
    }
    // The user's copy the order entry reads, byte for byte.
    static std::string PriceDiffCopy() {
        const fs::path copy =
            CUtility::ToLocalPath(CUtility::GetPath(1, 7) + "\\Pricediff" + CUtility::GetUserIdText(1) + ".dat");
        std::ifstream in(copy, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    int answer = IDYES;
    CSpreadRecorder recorder;
};

TEST_F(MultiLegTest, LegContractsAndTheirOrder) {
    RunTable({
        {"a 2L order", 2, [](MULTILEG_ORDER_REC&) {}, -1, 0},
        {"a 3L order", 3, [](MULTILEG_ORDER_REC&) {}, -1, 0},
        {"a kind-0 spread", 0, [](MULTILEG_ORDER_REC&) {}, -1, 0},
        {"a 2L order on one contract twice", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("ALPHA", 0, 2, "100.00"); },
         61687, 39},
        {"a 3L order with legs 1 and 3 alike", 3, [&](MULTILEG_ORDER_REC& w) { w.Legs[2] = Futures("ALPHA", 0, 2, "100.00"); },
         61687, 41},
        {"a 3L order with legs 2 and 3 alike", 3, [&](MULTILEG_ORDER_REC& w) { w.Legs[2] = Futures("ALPHA", 1, 2, "100.00"); },
         61687, 40},
        {"a spread whose second leg expires first", 0,
         [&](MULTILEG_ORDER_REC& w) {
             w.Legs[0] = Futures("ALPHA", 1, 1, "0.05");
             w.Legs[1] = Futures("ALPHA", 0, 2, "PRICE DIFF");
         },
         61688, 29},
        {"an unknown first leg", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cSymbol, "NOBODY"); }, 61231, 30},
        {"an unknown third leg", 3, [](MULTILEG_ORDER_REC& w) { w.Legs[2].lExpiryDate += 86400; }, 61231, 32},
        {"a suspended second leg", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("GAMMA", 0, 2, "100.00"); }, 10028, 34},
        {"a suspended leg of a modification", 2,
         [&](MULTILEG_ORDER_REC& w) {
             w.lAction = 1;
             w.dOrderNumber = 4711;  // a change names its order
             w.Legs[1] = Futures("GAMMA", 0, 2, "100.00");
         },
         -1, 0},
    });
}

TEST_F(MultiLegTest, LegPricesAndQuantities) {
    RunTable({
        // Minimum lot 50 and lot 25.
        {"50 of lot 25", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 0, 2, "100.00", 50); }, -1, 0},
        {"75 of lot 25", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 0, 2, "100.00", 75); }, -1, 0},
        {"60 of lot 25", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 0, 2, "100.00", 60); }, 10040, 56},
        {"40 of lot 25", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 0, 2, "100.00", 40); }, 10063, 53},
        {"the freeze quantity", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("ALPHA", 2, 2, "100.00", 1000); },
         61689, 59},
        {"below the freeze quantity", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("ALPHA", 2, 2, "100.00", 950); },
         -1, 0},
        {"no freeze quantity", 2,
         [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 1, 2, "100.00", 1000000); }, -1, 0},
        // No lot or tick of its own: the market's (50 and 0.05).
        {"the market's lot", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 2, 2, "100.00", 75); }, 10040, 56},
        {"the market's tick", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 2, 2, "100.02"); }, 10016, 46},
        // A spread's one quantity is its first leg's.
        {"a spread's second leg quantity", 0, [](MULTILEG_ORDER_REC& w) { w.Legs[1].lQuantity = 7; }, -1, 0},
        {"a spread's first leg quantity", 0, [](MULTILEG_ORDER_REC& w) { w.Legs[0].lQuantity = 70; }, 10040, 55},
        // Prices.
        {"no price", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, ""); }, 10020, 42},
        {"the empty price", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "0000000"); }, 10020, 43},
        {"no price difference", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "PRICE DIFF"); }, 10020, 42},
        {"off the tick", 3, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[2].cPrice, "99.51"); }, 10016, 47},
        {"above the largest price", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "21474836.48"); }, 65291, 10},
        {"a point alone", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "."); }, 65316, 10},
        {"a sign and a point", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "-."); }, 65316, 10},
        {"a negative price difference", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "-0.50"); }, -1, 0},
        {"a market leg", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "MARKET"); }, -1, 0},
        // Read as hundredths, a third decimal or a letter would send another price.
        {"three decimals", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "100.005"); }, 10020, 43},
        {"a letter", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "1OO.00"); }, 10020, 43},
        {"a second leg beyond the largest price", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "99999999.95"); },
         65291, 43},
        // Only a spread's price difference has a sign: a combination leg's price below 0 is none.
        {"a first leg below 0", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "-100.00"); }, 65316, 42},
        {"a second leg below 0", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "-100.50"); }, 65316, 43},
        {"a third leg below 0", 3, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[2].cPrice, "-99.50"); }, 65316, 44},
        {"a negative sell spread", 1, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "-0.50"); }, -1, 0},
    });
}

TEST_F(MultiLegTest, ATickAndLotOfZeroEverywhereAreNotDividedBy) {
    systemInfo.defaultLot = 0;
    systemInfo.defaultTick = 0;
    LogOn();
    RunTable({{"any quantity and price", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("DELTA", 2, 2, "100.01", 57); },
               -1, 0}});
}

TEST_F(MultiLegTest, TheTradersLimitHoldsForEveryLegWhateverTheBand) {
    for (const char* symbol : {"ALPHA", "BETA"}) {
        const testhost::ContractLine& c = Line("FUTIDX", symbol, 1);
        ldb_ord_ent_lim l{};
        Set(l.cInstrumentName, c.instrument.c_str());
        Set(l.cSymbol, c.symbol.c_str());
        l.lExpiryDate = c.expiry;
        l.lStrikePrice = c.strike;
        std::memcpy(l.cOptionType, c.optionType.c_str(), 2);
        l.lLimits[0] = 9000;   // buy 90.00 to 101.00
        l.lLimits[1] = 10100;
        l.lLimits[2] = 9900;   // sell 99.00 to 110.00
        l.lLimits[3] = 11000;
        l.lLimits[4] = 1;
        Add(kMarket, ldbrec::kOrderEntryLimit, &l);
    }
    RunTable({
        {"a sell within", 2, [](MULTILEG_ORDER_REC&) {}, -1, 0},
        {"a sell below", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "98.00"); }, 10062, 49},
        {"a buy above", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("ALPHA", 1, 1, "101.05"); }, 10062, 49},
        {"a buy above without a band", 2, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("BETA", 1, 1, "101.05"); }, 10062, 49},
        {"a market leg", 2, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "MARKET"); }, -1, 0},
        // A spread's price is a difference: no limit of a contract applies.
        {"a spread", 0, [&](MULTILEG_ORDER_REC& w) { w.Legs[0] = Futures("ALPHA", 1, 1, "500.00"); }, -1, 0},
    });
}

TEST_F(MultiLegTest, ALegFarFromTheReferencePriceAsksTheDealer) {
    // The reference is the base price, 100.00.
    struct Row {
        const char* name;
        int kind;
        int action;
        int side;
        const char* price;
        bool asked;
    } rows[] = {
        {"a buy 1% above", 2, 0, 1, "101.00", true},
        {"a buy just below 1% above", 2, 0, 1, "100.95", false},
        {"a sell 1% below", 2, 0, 2, "99.00", true},
        {"a sell just above 1% below", 2, 0, 2, "99.05", false},
        {"a market buy", 2, 0, 1, "MARKET", false},
        {"a modification", 2, 1, 1, "110.00", false},
        {"a spread", 0, 0, 1, "101.00", false},
    };
    for (int button : {IDYES, IDNO}) {
        answer = button;
        for (const Row& r : rows) {
            platform::ClearMessageBoxRecords();
            MULTILEG_ORDER_REC w = Order(r.kind);
            w.lAction = r.action;
            w.Legs[0].lBuySell = r.side;
            Set(w.Legs[0].cPrice, r.price);
            COrderFO order;
            const Outcome out = OutcomeOf(order, order.ValidateMultiLegAtLeg1(&w));
            const std::vector<platform::MessageBoxRecord> boxes = platform::MessageBoxRecords();
            ASSERT_EQ(boxes.size(), r.asked ? 1u : 0u) << r.name;
            if (!r.asked || button == IDYES) {
                EXPECT_EQ(out.result, 0) << r.name;
                EXPECT_EQ(out.id, -1) << r.name;
            } else {
                EXPECT_EQ(out.result, 42) << r.name;
                EXPECT_EQ(out.id, 513) << r.name;
            }
            if (!r.asked) continue;
            EXPECT_EQ(boxes[0].text,
                      " Order price is significantly away from reference price 100.0000 . Please exercise caution. "
                      "Do you still want to continue with the older price?");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
    }
    // The second leg of a combination is asked about too.
    answer = IDNO;
    platform::ClearMessageBoxRecords();
    MULTILEG_ORDER_REC w = Order(2);
    Set(w.Legs[1].cPrice, "99.00");
    COrderFO order;
    EXPECT_EQ(CommitLegs(order, w), 43);
    EXPECT_EQ(platform::MessageBoxRecords().size(), 1u);
}

TEST_F(MultiLegTest, AnInquiryUserIsRefusedOnEveryRoad) {
    user.userType = kUserTypeInquiry;
    LogOn();
    const MULTILEG_ORDER_REC w = Order(3);
    COrderFO order;
    const std::vector<std::pair<const char*, std::function<int()>>> roads = {
        {"the prefill", [&] { return order.LoadMultiLegLegs(&w, 2); }},
        {"the first leg", [&] { return order.ValidateMultiLegAtLeg1(&w); }},
        {"the second leg", [&] { return order.ValidateMultiLegAtLeg2(&w); }},
        {"the third leg", [&] { return order.ValidateMultiLegAtLeg3(&w); }},
        {"the final step", [&] { return order.ValidateAndSendMultiLegOrder(&w); }},
    };
    for (const auto& [name, road] : roads) {
        EXPECT_EQ(road(), 28) << name;
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), 8600) << name;
        EXPECT_EQ(text, "This functionality is not available for inquiry user.") << name;
        EXPECT_EQ(field, 28) << name;
    }
    EXPECT_EQ(recorder.sends, 0);
}

TEST_F(MultiLegTest, ThePrefillChecksTheLegsItCopies) {
    struct Row {
        const char* name;
        int kind;
        int action;
        int lastLeg;
        std::function<void(MULTILEG_ORDER_REC&)> edit;
        int result;
    } rows[] = {
        {"two legs", 2, 0, 1, [](MULTILEG_ORDER_REC&) {}, 0},
        {"one contract twice", 2, 0, 1, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = w.Legs[0]; }, 39},
        {"only the first leg of one contract twice", 2, 0, 0, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = w.Legs[0]; }, 0},
        {"a suspended leg", 2, 0, 1, [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("GAMMA", 0, 2, "1"); }, 34},
        // The prefill skips the suspension for kind 1, not for a modification.
        {"a suspended leg of kind 1", 1, 0, 1,
         [&](MULTILEG_ORDER_REC& w) { w.Legs[0] = Futures("GAMMA", 0, 2, "1"); }, 0},
        {"a suspended leg of a modification", 2, 1, 1,
         [&](MULTILEG_ORDER_REC& w) { w.Legs[1] = Futures("GAMMA", 0, 2, "1"); }, 34},
        {"a last leg beyond the third", 3, 0, 7, [](MULTILEG_ORDER_REC&) {}, 0},
    };
    for (Row& r : rows) {
        MULTILEG_ORDER_REC w = Order(r.kind);
        w.lAction = r.action;
        r.edit(w);
        COrderFO order;
        EXPECT_EQ(order.LoadMultiLegLegs(&w, r.lastLeg), r.result) << r.name;
        if (r.result == 0) {
            EXPECT_NE(order.MultiLegRecord().Legs[0].lToken, 0) << r.name;
        }
    }
}

TEST_F(MultiLegTest, AChangedLegIsReadAgainNotTakenByItsOldToken) {
    MULTILEG_ORDER_REC w = Order(2);
    COrderFO order;
    ASSERT_EQ(order.ValidateMultiLegAtLeg1(&w), 0);
    EXPECT_EQ(order.MultiLegRecord().Legs[1].lToken, Line("FUTIDX", "ALPHA", 1).token);
    // The dealer names another second contract before committing the second leg.
    w.Legs[1] = Futures("BETA", 0, 2, "100.00");
    ASSERT_EQ(order.ValidateMultiLegAtLeg2(&w), 0);
    EXPECT_EQ(order.MultiLegRecord().Legs[1].lToken, Line("FUTIDX", "BETA", 0).token);
    EXPECT_EQ(order.MultiLegRecord().Legs[1].lPrice, 10000);
}

TEST_F(MultiLegTest, AModificationThatChangesNothing) {
    struct Row {
        const char* name;
        int fetchedMark;
        int newMark;
        std::function<void(MULTILEG_ORDER_REC&)> edit;
        int unchanged;
    } rows[] = {
        {"own account as stored and as entered", 2, 0, [](MULTILEG_ORDER_REC&) {}, 1},
        {"a client's, nothing changed", 1, 1, [](MULTILEG_ORDER_REC&) {}, 1},
        {"a client's with another account", 1, 1, [](MULTILEG_ORDER_REC& w) { Set(w.cAccount, "CLIENT2"); }, 0},
        {"a client's with another participant", 1, 1, [](MULTILEG_ORDER_REC& w) { Set(w.cParticipant, "PART102"); }, 0},
        {"own account become a client's", 2, 1, [](MULTILEG_ORDER_REC&) {}, 0},
        {"own account with another account text", 2, 0, [](MULTILEG_ORDER_REC& w) { Set(w.cAccount, "X"); }, 1},
        {"a new price", 2, 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "100.05"); }, 0},
        {"a new quantity", 2, 0, [](MULTILEG_ORDER_REC& w) { w.Legs[0].lQuantity = 150; }, 0},
        {"a second leg's price", 2, 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[1].cPrice, "1.00"); }, 1},
        {"a second leg's mark", 2, 0, [](MULTILEG_ORDER_REC& w) { w.Legs[1].cMarks[1] = 'X'; }, 0},
        {"IOC", 2, 0, [](MULTILEG_ORDER_REC& w) { w.lIocMark = 1; }, 0},
        {"all-or-none", 2, 0, [](MULTILEG_ORDER_REC& w) { w.lAonMark = 1; }, 0},
        {"the order flag", 2, 0, [](MULTILEG_ORDER_REC& w) { w.iOrderFlagWord = 1; }, 0},
        {"remarks", 2, 0, [](MULTILEG_ORDER_REC& w) { Set(w.cRemarks, "HEDGE"); }, 0},
    };
    for (Row& r : rows) {
        MULTILEG_ORDER_REC fetched = Order(2);
        fetched.lAction = 1;
        fetched.lClientMark = r.fetchedMark;
        Set(fetched.cAccount, "CLIENT1");
        Set(fetched.cParticipant, "PART101");
        MULTILEG_ORDER_REC current = fetched;
        current.lClientMark = r.newMark;
        r.edit(current);
        COrderFO order;
        EXPECT_EQ(order.IsModificationUnchanged(&fetched, &current), r.unchanged) << r.name;
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), r.unchanged ? 61744 : -1) << r.name;
        EXPECT_EQ(field, r.unchanged ? 72 : -1) << r.name;
    }
}

TEST_F(MultiLegTest, ALegNotAllowedInTheNormalMarket) {
    auto key = [&](const char* symbol, int nth) {
        const testhost::ContractLine& c = Line("FUTIDX", std::string(symbol) == "NOBODY" ? "ALPHA" : symbol, nth);
        ldb_contract_key k{};
        Set(k.cInstrumentName, c.instrument.c_str());
        Set(k.cSymbol, symbol);
        Set(k.cSeries, "XX");
        k.lExpiryDate = c.expiry;
        k.lStrikePrice = -1;
        Set(k.cOptionType, "XX");
        k.iCALevel = -1;
        return k;
    };
    struct Row {
        const char* symbol;
        int nth;
        int leg;
        int id;
        int field;
    } rows[] = {
        {"GAMMA", 1, 1, 65317, 30}, {"GAMMA", 1, 2, 65318, 31}, {"ALPHA", 0, 1, 0, -1}, {"NOBODY", 0, 1, 0, -1}};
    for (const Row& r : rows) {
        COrderFO order;
        EXPECT_EQ(order.CheckLegAllowedInNormalMarket(key(r.symbol, r.nth), r.leg), r.id) << r.symbol << r.leg;
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), r.id == 0 ? -1 : r.id);
        EXPECT_EQ(field, r.field);
    }
}

TEST_F(MultiLegTest, APriceDifferenceWithinTheSpreadsDayRange) {
    // The spread of ALPHA's first two futures as the upload stored it: eligible, the day's range
    // 0.04 to 0.05.
    ldb_spdcontract_info spread{};
    ASSERT_EQ(m_db.GetSpdContractInfo(Line("FUTIDX", "ALPHA", 0).token, Line("FUTIDX", "ALPHA", 1).token, &spread), 0);
    ASSERT_EQ(spread.cMarketType1Flag, '1');
    struct Row {
        const char* name;
        const ldb_spdcontract_info* spread;
        double difference;
        int skip;
        int id;
        int field;
    } rows[] = {
        {"no spread contract", nullptr, 99.0, 0, 0, -1},
        {"the day's low", &spread, 0.04, 0, 0, -1},
        {"the day's high", &spread, 0.05, 0, 0, -1},
        {"below the low", &spread, 0.03, 0, 65355, 10},
        {"above the high", &spread, 0.06, 0, 65355, 10},
        {"skipped", &spread, 0.06, 1, 0, -1},
    };
    for (const Row& r : rows) {
        COrderFO order;
        EXPECT_EQ(order.CheckSpreadPriceDiffRange(r.spread, r.difference, r.skip), r.id) << r.name;
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), r.id == 0 ? -1 : r.id) << r.name;
        EXPECT_EQ(field, r.field) << r.name;
    }
    // A combination whose first leg left the normal market.
    ldb_spdcontract_info closed = spread;
    closed.cMarketType1Flag = '0';
    COrderFO order;
    EXPECT_EQ(order.CheckSpreadPriceDiffRange(&closed, 0.04, 0), 65354);
    std::string text;
    int field = 0;
    EXPECT_EQ(order.GetErrorText(text, &field), 65354);
    EXPECT_EQ(text, "Combination not Eligible to Trade");
    EXPECT_EQ(field, 2);
    EXPECT_EQ(order.CheckSpreadPriceDiffRange(&closed, 0.04, 1), 0);
}

TEST_F(MultiLegTest, ThePriceDifferenceLimitOfTheUsersFile) {
    // Without the file every spread passes.
    RunTable({{"no file", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "9999.00"); }, -1, 0}});
    // Kind 0 at most 1.50, kind 1 at least -2.00, both active. The limits' own bytes begin with a
    // 0x1A, a CR and a LF (their lowest bits, below a hundredth), and so do the bytes they leave
    // unused; a file longer than the 48 bytes gives only those. A read by lines or by text, or a
    // copy of anything but the first 48 bytes as they are, changes a limit or the copy.
    const auto withControlBytes = [](double limit) {
        uint64_t bits = 0;
        std::memcpy(&bits, &limit, 8);
        bits |= 0x0A0D1Au;
        std::memcpy(&limit, &bits, 8);
        return limit;
    };
    std::string bytes = PriceDiffRecordBytes(withControlBytes(1.5), withControlBytes(-2.0), 1, 1);
    bytes.replace(16, 4, "\x1A\r\n\x1A");
    ASSERT_EQ(bytes.substr(0, 3), "\x1A\r\n");
    WritePriceDiffBytes(bytes + "trailing data not copied");
    EXPECT_EQ(PriceDiffCopy(), bytes);
    RunTable({
        {"kind 0 at the limit", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "1.50"); }, -1, 0},
        {"kind 0 above", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "1.55"); }, 61690, 51},
        {"kind 0 cancelled above", 0,
         [](MULTILEG_ORDER_REC& w) {
             w.lAction = 2;
             w.dOrderNumber = 4711;  // a change names its order
             Set(w.Legs[0].cPrice, "1.55");
         },
         61690, 51},
        {"kind 0 modified above", 0,
         [](MULTILEG_ORDER_REC& w) {
             w.lAction = 1;
             w.dOrderNumber = 4711;  // a change names its order
             Set(w.Legs[0].cPrice, "1.55");
         },
         -1, 0},
        {"kind 1 at the limit", 1, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "-2.00"); }, -1, 0},
        {"kind 1 below", 1, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "-2.05"); }, 61690, 51},
        {"a combination", 2, [](MULTILEG_ORDER_REC&) {}, -1, 0},
    });
    std::string text;
    COrderFO order;
    MULTILEG_ORDER_REC w = Order(0);
    Set(w.Legs[0].cPrice, "1.55");
    ASSERT_EQ(CommitLegs(order, w), 0);
    EXPECT_EQ(order.ValidateAndSendMultiLegOrder(&w), 51);
    order.GetErrorText(text, nullptr);
    EXPECT_EQ(text, "Price Difference exceeds the limit set by trader");
    // Inactive limits hold nothing.
    WritePriceDiffFile(1.5, -2.0, 0, 0);
    RunTable({{"kind 0 above an inactive limit", 0, [](MULTILEG_ORDER_REC& w) { Set(w.Legs[0].cPrice, "1.55"); }, -1, 0}});
}

// The limits hold to the hundredth: 2.01 is stored as a double a little below it, which read by
// truncation would be 2.00, letting a sell spread at 2.00 through and refusing a buy at 2.01.
TEST_F(MultiLegTest, ThePriceDifferenceLimitsHoldToTheHundredth) {
    WritePriceDiffFile(2.01, 2.01, 1, 1);
    const auto beta = [this](const char* price) {
        return [this, price](MULTILEG_ORDER_REC& w) {
            w.Legs[0] = Futures("BETA", 0, 1, price);
            w.Legs[1] = Futures("BETA", 1, 2, "PRICE DIFF");
        };
    };
    RunTable({
        {"a buy spread below its limit", 0, beta("2.00"), -1, 0},
        {"a buy spread at its limit", 0, beta("2.01"), -1, 0},
        {"a buy spread above its limit", 0, beta("2.02"), 61690, 51},
        {"a sell spread below its limit", 1, beta("2.00"), 61690, 51},
        {"a sell spread at its limit", 1, beta("2.01"), -1, 0},
        {"a sell spread above its limit", 1, beta("2.02"), -1, 0},
    });
}

TEST_F(MultiLegTest, TheFinalStepsChecksAndItsPost) {
    RunTable({
        {"a client without account", 2, [](MULTILEG_ORDER_REC& w) { w.lClientMark = 1; }, 10067, 61},
        {"a client with an empty account", 2,
         [](MULTILEG_ORDER_REC& w) {
             w.lClientMark = 1;
             Set(w.cAccount, "");
         },
         10067, 61},
        {"a client on the member's own id", 2,
         [](MULTILEG_ORDER_REC& w) {
             w.lClientMark = 1;
             Set(w.cAccount, " brk01");
         },
         10046, 62},
        {"a client with an unknown participant", 2,
         [](MULTILEG_ORDER_REC& w) {
             w.lClientMark = 1;
             Set(w.cAccount, "CLIENT1");
             Set(w.cParticipant, "NOBODY");
         },
         10007, 63},
        {"a client with a suspended participant", 2,
         [](MULTILEG_ORDER_REC& w) {
             w.lClientMark = 1;
             Set(w.cAccount, "CLIENT1");
             Set(w.cParticipant, "PARTS01");
         },
         10008, 64},
        {"a client with the own participant", 2,
         [](MULTILEG_ORDER_REC& w) {
             w.lClientMark = 1;
             Set(w.cAccount, "CLIENT1");
             Set(w.cParticipant, kOwnBroker);
         },
         -1, 0},
        {"own account with any account text", 2, [](MULTILEG_ORDER_REC& w) { Set(w.cAccount, ""); }, -1, 0},
        {"all-or-none", 3, [](MULTILEG_ORDER_REC& w) { w.lAonMark = 1; }, -1, 0},
        {"all-or-none with a third leg that allows none", 3,
         [&](MULTILEG_ORDER_REC& w) {
             w.lAonMark = 1;
             w.Legs[2] = Futures("BETA", 2, 1, "100.00");
         },
         10014, 67},
    });
    // The helper fails to post: the dealer is told, the order is not taken for sent.
    recorder.posted = 0;
    MULTILEG_ORDER_REC w = Order(2);
    COrderFO order;
    ASSERT_EQ(CommitLegs(order, w), 0);
    EXPECT_EQ(order.ValidateAndSendMultiLegOrder(&w), 61722);
    std::string text;
    order.GetErrorText(text, nullptr);
    EXPECT_EQ(text, "Communications has failed - Call Support");
    // And so does the helper as it stands, whose spread sending is not yet built.
    COTHostHelperFO plain;
    OTHostHelperSlot() = &plain;
    EXPECT_EQ(order.ValidateAndSendMultiLegOrder(&w), 61722);
    OTHostHelperSlot() = &recorder;
}

// ---- the 480-byte request ----

int16_t Host16(const std::vector<uint8_t>& m, size_t at) {
    int16_t v;
    std::memcpy(&v, m.data() + at, 2);
    return v;
}
int32_t Host32(const std::vector<uint8_t>& m, size_t at) {
    int32_t v;
    std::memcpy(&v, m.data() + at, 4);
    return v;
}
uint16_t FlagWord(const std::vector<uint8_t>& m, size_t at) {
    return static_cast<uint16_t>(m[at] | (m[at + 1] << 8));
}
std::string StringAt(const std::vector<uint8_t>& m, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(m.data() + at), n);
}

class SpreadRequestTest : public MultiLegTest {
protected:
    // The request the final step hands the helper for an order the legs' checks passed.
    std::vector<uint8_t> Sent(const MULTILEG_ORDER_REC& w) {
        COrderFO order;
        recorder.request.clear();
        EXPECT_EQ(CommitLegs(order, w), 0);
        EXPECT_EQ(order.ValidateAndSendMultiLegOrder(&w), 0);
        EXPECT_EQ(recorder.built, 0);
        return recorder.request;
    }
    static constexpr size_t kFlagWords[3] = {164, 394, 474};
};

TEST_F(SpreadRequestTest, ATwoLegSpreadCarriesItsPriceOnlyAt316) {
    MULTILEG_ORDER_REC w = Order(0);
    Set(w.Legs[0].cPrice, "0.05");
    w.iOrderFlagWord = 1;
    w.iHostFlagMark = 1;
    const std::vector<uint8_t> m = Sent(w);
    ASSERT_EQ(m.size(), 480u);
    const testhost::ContractLine& first = Line("FUTIDX", "ALPHA", 0);
    const testhost::ContractLine& second = Line("FUTIDX", "ALPHA", 1);
    EXPECT_EQ(Host16(m, 10), 2100);
    EXPECT_EQ(Host16(m, 38), 480);
    EXPECT_EQ(StringAt(m, 8, 2), "AL");
    EXPECT_EQ(Host32(m, 316), 5);
    for (size_t at : {140u, 382u, 462u}) EXPECT_EQ(Host32(m, at), 0) << at;
    // Contract blocks of the first and second legs.
    EXPECT_EQ(Host32(m, 54), first.token);
    EXPECT_EQ(StringAt(m, 58, 16), "FUTIDXALPHA     ");
    EXPECT_EQ(Host32(m, 74), first.expiry);
    EXPECT_EQ(Host32(m, 78), -1);
    EXPECT_EQ(StringAt(m, 82, 2), "XX");
    EXPECT_EQ(StringAt(m, 86, 5), "     ");
    EXPECT_EQ(Host32(m, 320), second.token);
    EXPECT_EQ(StringAt(m, 324, 16), "FUTIDXALPHA     ");
    EXPECT_EQ(Host32(m, 340), second.expiry);
    EXPECT_EQ(Host16(m, 360), 2);
    EXPECT_EQ(StringAt(m, 352, 5), "     ");
    // Volumes, book, sides; own account with the member's id; no remarks.
    EXPECT_EQ(Host16(m, 116), 1);
    EXPECT_EQ(Host16(m, 118), 1);
    EXPECT_EQ(Host32(m, 128), 100);
    EXPECT_EQ(Host32(m, 132), 100);
    EXPECT_EQ(Host32(m, 370), 100);
    EXPECT_EQ(Host32(m, 374), 100);
    EXPECT_EQ(StringAt(m, 106, 10), "BRK01     ");
    EXPECT_EQ(StringAt(m, 172, 5), "BRK01");
    EXPECT_EQ(StringAt(m, 177, 24), std::string(24, ' '));
    EXPECT_EQ(StringAt(m, 202, 12), "BRK01       ");
    EXPECT_EQ(Host16(m, 214), 2);
    EXPECT_EQ(Host32(m, 168), 25);
    // A day spread with the host flag: 0x0108, low byte first, in every leg; the order-flag bit
    // at 218, 397 and 477; the fixed marks.
    for (size_t at : kFlagWords) {
        EXPECT_EQ(m[at], 0x08) << at;
        EXPECT_EQ(m[at + 1], 0x01) << at;
    }
    for (size_t at : {218u, 397u, 477u}) EXPECT_EQ(m[at], 0x02) << at;
    for (size_t at : {201u, 396u, 476u}) EXPECT_EQ(m[at], 'O') << at;
    for (size_t at : {219u, 398u, 478u}) EXPECT_EQ(m[at], 'P') << at;
    EXPECT_EQ(StringAt(m, 264, 52), std::string(52, ' '));
    EXPECT_EQ(StringAt(m, 240, 10), std::string(10, ' '));
    // Left for the sending: the number.
    EXPECT_EQ(Host32(m, 220), 0);
    EXPECT_EQ(m[48], 0);
    EXPECT_EQ(m[49], 0);
}

TEST_F(SpreadRequestTest, ThreeLegsGoAsImmediateOrCancelWithEachLegsPrice) {
    const std::vector<uint8_t> m = Sent(Order(3));
    EXPECT_EQ(Host16(m, 10), 2104);
    for (size_t at : kFlagWords) EXPECT_EQ(FlagWord(m, at), 0x0002) << at;
    EXPECT_EQ(Host32(m, 140), 10000);
    EXPECT_EQ(Host32(m, 382), 10050);
    EXPECT_EQ(Host32(m, 462), 9950);
    EXPECT_EQ(Host32(m, 316), 0);
    EXPECT_EQ(Host32(m, 400), Line("FUTIDX", "ALPHA", 2).token);
    EXPECT_EQ(Host16(m, 440), 1);
    EXPECT_EQ(Host32(m, 450), 100);
    EXPECT_EQ(Host32(m, 454), 100);
    for (size_t at : {218u, 397u, 477u}) EXPECT_EQ(m[at], 0) << at;
    // A kind-0 spread with the IOC mark is immediate-or-cancel too; a 2L order never a day order.
    MULTILEG_ORDER_REC ioc = Order(0);
    ioc.lIocMark = 1;
    for (size_t at : kFlagWords) EXPECT_EQ(FlagWord(Sent(ioc), at), 0x0002) << at;
    EXPECT_EQ(Host16(Sent(Order(2)), 10), 2102);
    for (size_t at : kFlagWords) EXPECT_EQ(FlagWord(Sent(Order(2)), at), 0x0002) << at;
}

// The multi-leg record's order modes are 0, 1 and 2: a cancellation goes as 2106, a modification
// as 2118 with 0x1000 (the modification flag of the single-order request) in every leg and the
// modification's volumes.
TEST_F(SpreadRequestTest, ActionsAndTheirCodes) {
    MULTILEG_ORDER_REC w = Order(2);
    w.lAction = 2;
    w.Legs[0].lQuantity = 150;
    w.dOrderNumber = 1234567.0;
    w.lEntryDateTime = 111;
    w.lLastModified = 222;
    w.lVolFilledToday = 50;
    w.lHostEcho[0] = 0x01020304;
    w.lHostEcho[1] = 0x05060708;
    std::vector<uint8_t> m = Sent(w);
    EXPECT_EQ(Host16(m, 10), 2118);
    for (size_t at : kFlagWords) {
        EXPECT_EQ(FlagWord(m, at), 0x1002) << at;
        EXPECT_EQ(m[at + 1], 0x10) << at;
    }
    double number = 0;
    std::memcpy(&number, m.data() + 98, 8);
    EXPECT_EQ(number, 1234567.0);
    EXPECT_EQ(Host32(m, 136), 50);
    EXPECT_EQ(Host32(m, 152), 111);
    EXPECT_EQ(Host32(m, 160), 222);
    EXPECT_EQ(Host32(m, 256), 0x01020304);
    EXPECT_EQ(Host32(m, 260), 0x05060708);
    // The first leg's quantity is the second leg's volume, no other leg volume.
    EXPECT_EQ(Host32(m, 128), 150);
    EXPECT_EQ(Host32(m, 132), 150);
    EXPECT_EQ(Host32(m, 370), 0);
    EXPECT_EQ(Host32(m, 374), 150);
    EXPECT_EQ(Host32(m, 450), 0);
    EXPECT_EQ(Host32(m, 454), 0);

    // A cancellation: 2106 without the modification flag; each leg its own volumes.
    w.lAction = 1;
    m = Sent(w);
    EXPECT_EQ(Host16(m, 10), 2106);
    for (size_t at : kFlagWords) EXPECT_EQ(FlagWord(m, at), 0x0002) << at;
    EXPECT_EQ(Host32(m, 128), 150);
    EXPECT_EQ(Host32(m, 132), 150);
    EXPECT_EQ(Host32(m, 370), 100);
    EXPECT_EQ(Host32(m, 374), 100);
    EXPECT_EQ(std::memcmp(m.data() + 98, &w.dOrderNumber, 8), 0);

    // A new order carries none of the fetched order's fields.
    w.lAction = 0;
    m = Sent(w);
    EXPECT_EQ(Host16(m, 10), 2102);
    EXPECT_EQ(StringAt(m, 98, 8), std::string(8, '\0'));
    EXPECT_EQ(StringAt(m, 256, 8), std::string(8, '\0'));

    // Any other action builds nothing: no request with code 0 goes out, and the dealer hears it
    // was not sent.
    MULTI_LEG_ORDER record{};
    record.lAction = 3;
    std::vector<uint8_t> untouched(480, 0);
    EXPECT_EQ(COTHostHelperFO::BuildSpreadOrderRequest(&record, untouched.data()), -1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(480, 0));
    record.lAction = 0;
    record.lSpreadKind = 4;
    EXPECT_EQ(COTHostHelperFO::BuildSpreadOrderRequest(&record, untouched.data()), -1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(480, 0));
    // A validated record with action 3 at the helper.
    COrderFO order;
    ASSERT_EQ(CommitLegs(order, Order(2)), 0);
    MULTI_LEG_ORDER held = order.MultiLegRecord();
    held.lAction = 3;
    recorder.request.clear();
    EXPECT_EQ(recorder.SendSpreadOrder(&held), 0);
    EXPECT_EQ(recorder.built, -1);
    EXPECT_EQ(recorder.request, std::vector<uint8_t>(480, 0));
}

TEST_F(SpreadRequestTest, AccountsRemarksAndMinimumFills) {
    // A client order: the record's account, participant and PAN; pro/client 1 on the wire.
    MULTILEG_ORDER_REC w = Order(2);
    w.lClientMark = 1;
    Set(w.cAccount, "CLIENT1");
    Set(w.cParticipant, "PART101");
    Set(w.cPan, "ABCDE1234F");
    Set(w.cRemarks, "ReMaRkS");
    w.lAonMark = 1;
    w.lExtraValue = 77;
    w.iExtraFlag = 5;
    std::vector<uint8_t> m = Sent(w);
    EXPECT_EQ(Host16(m, 214), 1);
    EXPECT_EQ(StringAt(m, 106, 10), "CLIENT1   ");
    EXPECT_EQ(StringAt(m, 202, 12), "PART101     ");
    EXPECT_EQ(StringAt(m, 240, 10), "ABCDE1234F");
    EXPECT_EQ(StringAt(m, 177, 24), std::string(24, ' '));
    EXPECT_EQ(Host32(m, 250), 77);
    EXPECT_EQ(Host16(m, 254), 5);
    // All-or-none: each leg's volume as its minimum fill, none for the empty third leg.
    EXPECT_EQ(Host32(m, 156), 100);
    EXPECT_EQ(Host32(m, 390), 100);
    EXPECT_EQ(Host32(m, 470), 0);
    for (size_t at : kFlagWords) EXPECT_EQ(FlagWord(m, at) & 0x0001, 0x0001) << at;

    // Remarks of the dealer's own, cut to 24; the stored order's own-account mark 2 is own account.
    w.lClientMark = 2;
    Set(w.cRemarks, "HEDGE OF THE MONTH'S BOOK ROLL");
    w.lAonMark = 0;
    m = Sent(w);
    EXPECT_EQ(StringAt(m, 177, 24), "HEDGE OF THE MONTH'S BOO");
    EXPECT_EQ(Host16(m, 214), 2);
    EXPECT_EQ(StringAt(m, 106, 10), "BRK01     ");
    EXPECT_EQ(StringAt(m, 202, 12), "BRK01       ");
    for (size_t at : {156u, 390u, 470u}) EXPECT_EQ(Host32(m, at), 0) << at;

    // A market leg: order type 2 and 0x0040 in its own flag word only; the window's trader.
    w.lClientMark = 0;
    Set(w.Legs[1].cPrice, "MARKET");
    w.lTraderId = 4321;
    w.iBranchId = 9;
    m = Sent(w);
    EXPECT_EQ(Host16(m, 96), 0);
    EXPECT_EQ(Host16(m, 358), 2);
    EXPECT_EQ(FlagWord(m, 164), 0x0002);
    EXPECT_EQ(FlagWord(m, 394), 0x0042);
    EXPECT_EQ(Host32(m, 168), 4321);
    EXPECT_EQ(Host16(m, 166), 9);
}

TEST_F(SpreadRequestTest, WhileTheOfflineListSendsByte49IsOne) {
    COTHostHelperFO::SetOfflineSending(true);
    const std::vector<uint8_t> m = Sent(Order(2));
    COTHostHelperFO::SetOfflineSending(false);
    EXPECT_EQ(m[48], 0);
    EXPECT_EQ(m[49], 1);
}

}  // namespace
}  // namespace orderstest

namespace orderstest {
namespace {

// The builder on a record alone: a one-character symbol leaves a blank at 9, an option leg
// carries its strike and option type, nothing goes past the 480 bytes.
TEST_F(SpreadRequestTest, AOneCharacterSymbolAndAnOptionLeg) {
    MULTI_LEG_ORDER o{};
    o.lSpreadKind = 2;
    std::strcpy(o.Legs[0].Entry.cInstrumentName, "OPTIDX");
    std::strcpy(o.Legs[0].Entry.cSymbol, "Q");
    std::strcpy(o.Legs[0].Entry.cOptionType, "CE");
    o.Legs[0].Entry.lStrikePrice = 150000;
    o.Legs[0].Entry.lExpiryDate = 99;
    o.Legs[0].lToken = 1234;
    o.Legs[0].lCALevel = 2;
    // A future named with a strike of -1 goes as "XX" whatever its option type text.
    std::strcpy(o.Legs[1].Entry.cInstrumentName, "FUTIDX");
    std::strcpy(o.Legs[1].Entry.cSymbol, "Q");
    std::strcpy(o.Legs[1].Entry.cOptionType, "CE");
    o.Legs[1].Entry.lStrikePrice = -1;
    std::vector<uint8_t> m(480 + 16, 0xEE);
    std::fill(m.begin(), m.begin() + 480, 0);
    ASSERT_EQ(COTHostHelperFO::BuildSpreadOrderRequest(&o, m.data()), 0);
    EXPECT_EQ(m[8], 'Q');
    EXPECT_EQ(m[9], ' ');
    EXPECT_EQ(Host16(m, 10), 2102);
    EXPECT_EQ(Host32(m, 54), 1234);
    EXPECT_EQ(StringAt(m, 58, 16), "OPTIDXQ         ");
    EXPECT_EQ(Host32(m, 74), 99);
    EXPECT_EQ(Host32(m, 78), 150000);
    EXPECT_EQ(StringAt(m, 82, 2), "CE");
    EXPECT_EQ(Host16(m, 84), 2);
    EXPECT_EQ(StringAt(m, 86, 5), "     ");
    EXPECT_EQ(Host32(m, 344), -1);
    EXPECT_EQ(StringAt(m, 348, 2), "XX");
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 480, m.end()), std::vector<uint8_t>(16, 0xEE));
}

}  // namespace
}  // namespace orderstest
