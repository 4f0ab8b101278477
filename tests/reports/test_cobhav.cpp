// The derivatives market's bhav copies as the host broadcasts them on its own stream while dealer
// 25 is logged on: the same texts and files as a copy that comes over the trading connection.
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

class COBroadcastCopyTest : public LoggedOnReportTest {
protected:
    // The copy broadcast, its header first; the logon line's text after the header and at the end.
    std::pair<std::string, std::string> Broadcast(testhost::BhavKind kind) {
        const auto messages = testhost::BuildBhavCopy(kind);
        const std::string before = logon->GetStatusText();
        EXPECT_TRUE(host.BroadcastCO({messages.front()}));
        EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() != before; }));
        const std::string first = logon->GetStatusText();
        EXPECT_TRUE(host.BroadcastCO(std::vector<Bytes>(messages.begin() + 1, messages.end())));
        EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() != first; }));
        return {first, logon->GetStatusText()};
    }
};

}  // namespace

// The statistics copy and the indices copy on the market's stream: their texts, published copies
// and the request file's entries of user 0.
TEST_F(COBroadcastCopyTest, TheStatisticsAndIndicesCopiesComeOnTheMarketsStream) {
    auto [start, end] = Broadcast(testhost::BhavKind::Statistics);
    EXPECT_EQ(start, "Bhav copy is being broadcast now.Dir:C:\\ZortCOData-KWL\\COReports.Please Wait....");
    EXPECT_EQ(end, "Bhav copy broadcasted successfully.");
    EXPECT_TRUE(fs::exists(Folder() / "TRPT0000.A04"));

    std::tie(start, end) = Broadcast(testhost::BhavKind::Indices);
    EXPECT_EQ(end, "Bhav copy broadcasted successfully.");
    EXPECT_TRUE(fs::exists(Folder() / "TRPT00000.A05"));
    std::ifstream rrq(Folder() / "TRPT00000.RRQ", std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(rrq)), std::istreambuf_iterator<char>());
    ASSERT_EQ(record.size(), 2164u);
    EXPECT_GT(GetRequestTime(FORequestLayout(), record.data(), 3), 0);
    EXPECT_GT(GetRequestTime(FORequestLayout(), record.data(), 6), 0);
}
