// Exercise slips as the host's answers arrive: dealer 25 logged on through the real logon, exercise
// requests sent to the test host's exercise desk and its answers dispatched on thread 3 to the real
// print window, which prints into the file printer's spool folder; the offline road through the
// stored state's record.
#include <fstream>
#include <iterator>

#include "core/wire.h"
#include "net/slipposter.h"
#include "platform/printer.h"
#include "printing/onlineprint.h"
#include "printing/printhandler.h"
#include "session/appregistry.h"
#include "tests/positions/expl_fixture.h"

namespace {

class ExPlSlipTest : public expltest::ExPlFixture {
protected:
    void SetUp() override {
        // The print window's factory, as at start-up: the channel's readiness makes the window.
        CPrintThrdHndlr::Install();
        ExPlFixture::SetUp();
        if (HasFatalFailure()) return;
        // The print window's poster in place of the fixture's recording one.
        CPrintThrdHndlr::Install();
        WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,");
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_NE(gApp.GetPrintThreadHandle(), nullptr);
        CAppRegistry().WriteUserValue("Online Print", "0|0", 1);
        LoadOnlinePrintSettings();
        ASSERT_EQ(gApp.m_bOnlinePrint.load(), 1);
    }
    static std::vector<std::string> Slips() {
        std::vector<std::string> out;
        for (const auto& file : platform::SpooledDocuments()) {
            std::ifstream in(file, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }
    static std::string Number(double n) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", n);
        return text;
    }
    testhost::ExPlPush Push(int16_t choice) const {
        testhost::ExPlPush p;
        p.token = Contracts("OPTIDX").at(0).token;
        p.quantity = 50;
        p.tmId = OwnMember();
        p.account = "ACC01";
        p.owner = 1;
        p.choice = choice;
        p.user = 25;
        p.branch = 1;
        return p;
    }
    std::vector<testhost::ContractLine> Contracts(const std::string& instrument) const {
        return const_cast<ExPlSlipTest*>(this)->ExPlFixture::Contracts(instrument);
    }
};

}  // namespace

// The dealer's exercise request confirmed (4002, flag 1); a "don't exercise" answer (flag 2); a
// refused answer prints nothing; a position liquidation prints an empty title; the branch and user
// id print whole.
TEST_F(ExPlSlipTest, TheHostsExerciseAnswersPrintTheirSlips) {
    const testhost::ContractLine option = Contracts("OPTIDX").at(0);
    Send(Entry(option, kExPlKindExercise, 100, ExPlOwner::Pro), 4000);
    ASSERT_TRUE(PumpUntil([] { return Slips().size() == 1; }));
    const double number = LastNumber();
    std::string slip = Slips()[0];
    EXPECT_EQ(slip.rfind("\n\r\n\rExercise Request:E" + Number(number) + " of TM:" + OwnMember() + " \n\r", 0), 0u)
        << slip;
    EXPECT_NE(slip.find(" N market\n\rFor Qty:100 For PRO For Participant:"), std::string::npos) << slip;
    EXPECT_NE(slip.find("\n\rEXERCISE REQUEST CONFIRMATION SLIP at:"), std::string::npos) << slip;

    testhost::ExPlPush dont = Push(2);
    dont.branch = 1234;
    dont.user = -12345;
    host.SendExPlAnswer(dont);
    ASSERT_TRUE(PumpUntil([] { return Slips().size() == 2; }));
    slip = Slips()[1];
    EXPECT_NE(slip.find("\n\rDon't Exercise Request:E"), std::string::npos) << slip;
    EXPECT_NE(slip.find(" N market \n\rFor Qty:50 For CLI ACC01 For Participant:"), std::string::npos) << slip;
    EXPECT_NE(slip.find(" For UserID:-12345 Branch:1234\n\r"), std::string::npos) << slip;

    testhost::ExPlPush refused = Push(1);
    refused.error = 16344;
    host.SendExPlAnswer(refused);
    testhost::ExPlPush liquidation = Push(1);
    liquidation.kind = 2;
    host.SendExPlAnswer(liquidation);
    // The answers are handled in order: once the liquidation's slip is there, the refusal was
    // handled before it.
    ASSERT_TRUE(PumpUntil([] { return Slips().size() >= 3 && Slips().back().rfind("\n\rFor Qty:", 0) == 0; }));
    ASSERT_EQ(Slips().size(), 3u);
    slip = Slips()[2];
    EXPECT_EQ(slip.rfind("\n\rFor Qty:50 For CLI ACC01 ", 0), 0u) << slip;
    EXPECT_NE(slip.find("\n\r at:"), std::string::npos) << slip;

    // Offline, the stored state of the first request prints as its online slip did.
    gApp.m_bOfflineTabularSlip = 0;
    const auto stored = Stored(number);
    ASSERT_FALSE(stored.empty());
    CPrintThrdHndlr::PostExerciseRowSlip(reinterpret_cast<const uint8_t*>(&stored.front()));
    ASSERT_TRUE(PumpUntil([] { return Slips().size() == 4; }));
    const std::string online = Slips()[0];
    const std::string offline = Slips()[3];
    const auto head = [](const std::string& s) { return s.substr(0, s.find(" at:")); };
    EXPECT_EQ(head(offline), head(online)) << offline;
}
