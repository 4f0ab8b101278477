// The market-by-aggregate window against the real test host: Ctrl+Shift+F6 over a watch row, the
// six views' requests on the wire and their answers in the grids, the broadcasts each view takes,
// the entry checks, and the host's refusals.
#include <bit>

#include "tests/depth/mba_fixture.h"

using namespace mbatest;

using MbaWindow = MbaFixture;

namespace {

// The book of RestBook as the window shows it (multiplier 1, two decimals, mid 100.05).
const std::vector<std::string> kBuyRows = {"0.0499|5000|100.00|50|100.00", "0.1199|14990|99.93|150|99.90",
                                           "0.1799|29960|99.87|300|99.80"};
const std::vector<std::string> kSellRows = {"100.10|50|100.10|5005|0.0499", "100.20|250|100.18|25045|0.1299"};

}  // namespace

// Ctrl+Shift+F6 over a watch row sends "Best Five Prices" at once and shows the book aggregated.
TEST_F(MbaWindow, CtrlShiftF6SendsBestFivePricesAndShowsTheAggregatedBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    host.ClearReceived();
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return !Cell(kMbaBuyGrid, 0, 2).empty(); }));
    const std::vector<testhost::Bytes> sent = Requests({1020});
    ASSERT_EQ(sent.size(), 1u);
    const testhost::Bytes& r = sent[0];
    ASSERT_EQ(r.size(), 48u);
    testhost::HostMarket hm = testhost::BuildHostMarket(spec);
    const testhost::ContractLine* c = hm.FindContract(kFuture);
    EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 10), c->symbol.substr(0, 2));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), kFuture);
    EXPECT_EQ(ReadBE16(r.data() + 44), 1);
    EXPECT_EQ(ReadBE16(r.data() + 46), 0);
    EXPECT_EQ(Mba()->EntryText(kMbaView), "Best Five Prices");
    EXPECT_EQ(Mba()->EntryText(kMbaInstrument), c->instrument);
    EXPECT_EQ(Mba()->EntryText(kMbaSymbol), c->symbol);
    EXPECT_EQ(Rows(kMbaBuyGrid), kBuyRows);
    EXPECT_EQ(Rows(kMbaSellGrid), kSellRows);
    EXPECT_EQ(Mid(), "100.05") << "(100.00 + 100.10) / 2";
    EXPECT_EQ(Mba()->Grid(kMbaBuyGrid)->GetSelectedRow(), 0) << "the best buy row selected";
    EXPECT_EQ(Trim(Mba()->LabelText(kMbaDescriptionLabel)).rfind("Market By Aggregate of Best Five Prices as of ", 0), 0u);
    EXPECT_TRUE(host.OrderFaults().empty());
}

TEST_F(MbaWindow, WithoutAWatchSelectionTheContractIsNotValid) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    host.ClearReceived();
    ASSERT_NO_FATAL_FAILURE(OpenOver(-1));
    EXPECT_EQ(Mba()->EntryText(kMbaInstrument), "FUTCUR");
    EXPECT_EQ(Mba()->EntryText(kMbaSymbol), "SYMBOL");
    EXPECT_EQ(Mba()->EntryText(kMbaExpiry), "DDMMMYYYY");
    EXPECT_EQ(Status(), "Not a valid contract");
    EXPECT_EQ(FocusedEntry(), kMbaInstrument);
    platform::PumpMessages();
    EXPECT_TRUE(Requests({1020, 1680, 1682, 1684, 1686, 1688}).empty());
}
