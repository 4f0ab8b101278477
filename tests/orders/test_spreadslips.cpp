// Spread and multi-leg slips as the host's answers arrive: dealer 25 logged on through the real
// logon, the spread orders sent through the order helper to the test host on loopback, its answers
// through the interactive channel and the dispatch on thread 3 to the print window, which prints
// one-line slips into the file printer's spool folder.
#include <fstream>
#include <iterator>

#include "net/slipposter.h"
#include "platform/printer.h"
#include "printing/onlineprint.h"
#include "printing/printhandler.h"
#include "session/appregistry.h"
#include "tests/orders/spread_fixture.h"

namespace spreadtest {
namespace {

class SpreadSlipTest : public SpreadAppTest {
protected:
    void BeforeLogOn() override { WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,"); }
    void SetUp() override {
        // The print window's factory and the slip poster, as at start-up: the channel's readiness
        // makes the window on thread 3.
        CPrintThrdHndlr::Install();
        SpreadAppTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
        // One-line slips on, as the Online Print dialog stores them.
        CAppRegistry().WriteUserValue("Online Print", "0|0", 1);
        LoadOnlinePrintSettings();
        ASSERT_EQ(gApp.m_bOnlinePrint.load(), 1);
        ASSERT_NE(gApp.GetPrintThreadHandle(), nullptr);
    }
    void TearDown() override {
        SpreadAppTest::TearDown();
        InstallSlipPoster(nullptr);
    }
    // The spooled slip that begins with start, "<none>" while there is none.
    static std::string SlipStarting(const std::string& start) {
        std::string found = "<none>";
        PumpUntil([&] {
            for (const auto& file : platform::SpooledDocuments()) {
                std::ifstream in(file, std::ios::binary);
                const std::string slip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                if (slip.rfind(start, 0) == 0) {
                    found = slip;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
};

}  // namespace

// A spread whose second leg buys is titled a buy spread and ends with the quantity and the price
// difference; one whose second leg sells, a sell spread; a two-leg order prints each leg's price
// and quantity; a refused spread and a three-leg order print their titles.
TEST_F(SpreadSlipTest, TheHostsAnswersPrintSpreadAndMultiLegSlips) {
    const double buy = Send(Spread(2, 100, 250), 2124);
    ASSERT_NE(buy, 0);
    std::string slip = SlipStarting("\n\r BUY SPREAD ORDER CONFIRMATION SLIP for order no.:" + NumberText(buy) + "\n\r");
    EXPECT_NE(slip.find("\r For Qty:100       @ Price Diff: "), std::string::npos) << slip;
    EXPECT_NE(slip.find(" for CLI A/C No.:CLIAB12 & Participant:PARTICIPANT at:"), std::string::npos) << slip;
    EXPECT_NE(slip.find(" Remarks:SPREAD NOTE\n\r"), std::string::npos) << slip;

    const double sell = Send(Spread(1, 100, 250), 2124);
    slip = SlipStarting("\n\r SELL SPREAD ORDER CONFIRMATION SLIP for order no.:" + NumberText(sell) + "\n\r");
    EXPECT_NE(slip, "<none>");

    const double twoLeg = Send(Combination({{1, 10000}, {2, 10100}}, 100), 2125);
    slip = SlipStarting("\n\r 2L ORDER CONFIRMATION SLIP for order no.:" + NumberText(twoLeg) + "\n\r");
    EXPECT_NE(slip.find(" for Qty:100       @Price: 100.00\n\r"), std::string::npos) << slip;
    EXPECT_NE(slip.find(" for Qty:100       @Price: 101.00\n\r"), std::string::npos) << slip;
    EXPECT_EQ(slip.find("Price Diff"), std::string::npos) << slip;

    host.ScriptOrderRefusal(2104, {16607, 0, 1});
    const double refused = Send(Combination({{1, 10000}, {2, 10100}, {1, 10200}}, 100), 2156);
    slip = SlipStarting("\n\r 3L ORDER REJECTION SLIP for order no.:" + NumberText(refused) + "\n\r");
    EXPECT_NE(slip.find("\r THIRD LEG OF 3L ORDER :"), std::string::npos) << slip;
}

}  // namespace spreadtest
