// Exercise slips as the host's answers arrive: dealer 25 logged on through the real logon, exercise
// requests sent to the test host's exercise desk and its answers dispatched on thread 3 to the real
// print window, which prints into the file printer's spool folder; the offline road through the
// stored state's record.
#include <fstream>
#include <map>
#include <iterator>

#include "core/wire.h"
#include "net/slipposter.h"
#include "platform/printer.h"
#include "printing/onlineprint.h"
#include "printing/printhandler.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "tests/common/offline_print.h"
#include "tests/common/pdf_text.h"
#include "tests/positions/expl_fixture.h"

namespace {

using namespace offlineprinttest;
using namespace resources;

class ExPlSlipTest : public expltest::ExPlFixture {
protected:
    void SetUp() override {
        // The print window's factory, as at start-up: the channel's readiness makes the window.
        CPrintThrdHndlr::Install();
        // The application's start-up objects make a session of their own: they come first.
        statics = std::make_unique<CStartupObjects>();
        ExPlFixture::SetUp();
        if (HasFatalFailure()) return;
        // Ctrl+F reaches the frame's accelerators and the application's commands as in the terminal.
        app = std::make_unique<VEVARORADEre>(*statics);
        app->RegisterMenuCommands();
        app->InstallMessageFilter();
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
    void TearDown() override {
        ExPlFixture::TearDown();
        app.reset();
        statics.reset();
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
    // Online slips off, so that only what the offline dialog sends is spooled.
    static void OnlinePrintingOff() {
        CAppRegistry().WriteUserValue("Online Print", "1|0", 1);
        LoadOnlinePrintSettings();
    }
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
    // The dealer's choices the last offline run stored.
    static std::string OfflineSetting() {
        std::string text;
        CAppRegistry().ReadUserValue("Offline Print", text, 1);
        return text;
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

// A stored exercise choice ("4", tabular) restores the hidden "&Exercise" kind with the dealer's
// request numbers as "E" texts, each request once; Start prints every stored state of them (the
// entry, the modification and the cancellation of the first, the entry of the second) as PDFs.
TEST_F(ExPlSlipTest, AStoredExerciseChoicePrintsTheRequestsStatesOffline) {
    OnlinePrintingOff();
    const testhost::ContractLine option = Contracts("OPTIDX").at(0);
    EXPL_ENTRY_DATA rec = Entry(option, kExPlKindExercise, 100, ExPlOwner::Pro);
    Send(rec, 4000);
    ASSERT_TRUE(PumpUntil([] { return LastNumber() != 0; }));
    const double first = LastNumber();
    rec.dExPLNumber = first;
    rec.lRequestTime = Stored(first).at(0).lRequestTime;
    rec.lQuantity = 150;
    Send(rec, 4005);
    ASSERT_TRUE(PumpUntil([&] { return Stored(first).size() == 2; }));
    Send(rec, 4008);
    ASSERT_TRUE(PumpUntil([&] { return Stored(first).size() == 3; }));
    Send(Entry(option, kExPlKindExercise, 50, ExPlOwner::Pro), 4000);
    ASSERT_TRUE(PumpUntil([&] { return LastNumber() != first; }));
    const double second = LastNumber();

    CAppRegistry().WriteUserValue("Offline Print", "4|1|1|1|1|1", 1);
    ASSERT_TRUE(OpenOffline(main->MainWindow()));
    EXPECT_TRUE(OfflineChecked(IDC_OFP_EXERCISE));
    EXPECT_FALSE(OfflineButton(IDC_OFP_EXERCISE)->isVisible());
    EXPECT_TRUE(OfflineChecked(IDC_OFP_TABULAR));
    int from = -1, to = -1;
    const std::vector<std::string> numbers{"E" + Number(first), "E" + Number(second)};
    EXPECT_EQ(Entries(IDC_OFP_FROM, &from), numbers);
    EXPECT_EQ(Entries(IDC_OFP_TO, &to), numbers);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 1);

    size_t sent = 0;
    const auto files = StartOffline(&sent);
    ASSERT_EQ(files.size(), 4u) << Status();
    EXPECT_EQ(Status(), "4 slips sent for printing");
    std::map<std::string, int> titles;
    for (const auto& file : files) {
        EXPECT_EQ(file.extension(), ".pdf") << file;
        const std::string text = pdftext::PdfText(file);
        for (const char* title : {"EXERCISE REQUEST CONFIRMATION SLIP", "EXERCISE MODIFICATION SLIP", "EXERCISE CANCELLATION SLIP"})
            if (text.find(title) != std::string::npos) ++titles[title];
    }
    EXPECT_EQ(titles, (std::map<std::string, int>{{"EXERCISE CANCELLATION SLIP", 1},
                                                  {"EXERCISE MODIFICATION SLIP", 1},
                                                  {"EXERCISE REQUEST CONFIRMATION SLIP", 2}}));
    EXPECT_EQ(OfflineSetting(), "4|1|1|1|1|1");
}

// Stored exercise rows by number and action, as a table of runs: the "E" texts are read as their
// numbers, an action other than entry, modification and cancellation prints whatever the boxes
// (even with only "&Rejection"), a position liquidation never does, and an empty run says so.
TEST_F(ExPlSlipTest, OfflineExerciseRunsBySeededNumberAndAction) {
    OnlinePrintingOff();
    const testhost::ContractLine option = Contracts("OPTIDX").at(0);
    struct Seed {
        double number;
        int16_t action;
        char kind;
    };
    for (const Seed& seed : {Seed{3, 1, 'E'}, Seed{5, 2, 'E'}, Seed{9, 4, 'E'}, Seed{10, 4, 'P'}, Seed{12, 3, 'E'},
                             Seed{14, 4, 'E'}}) {
        ldb_expl_info row{};
        row.dExPLNumber = seed.number;
        row.iLatest = 1;
        row.cKind = seed.kind;
        row.iState = seed.action;
        row.lToken = option.token;
        row.lQuantity = 50;
        row.iMarketType = 1;
        row.iOwner = 2;
        row.iExerciseChoice = 1;
        std::snprintf(row.cTMId, sizeof row.cTMId, "%s", OwnMember().c_str());
        ASSERT_EQ(gApp.m_pDB->AddExPlRec(row, 1), 0) << seed.number;
    }
    CAppRegistry().WriteUserValue("Offline Print", "4|0|0|0|0|1", 1);
    ASSERT_TRUE(OpenOffline(main->MainWindow()));
    ASSERT_TRUE(OfflineChecked(IDC_OFP_EXERCISE));
    EXPECT_EQ(Entries(IDC_OFP_FROM), (std::vector<std::string>{"E3", "E5", "E9", "E10", "E12", "E14"}));

    struct Run {
        const char* from;
        const char* to;
        std::vector<int> boxes;  // checked among confirmation, modification, cancellation, rejection
        std::string status;
        std::vector<std::string> numbers;  // of the slips, in order
    };
    const Run runs[] = {
        {"E5", "E12", {0, 0, 0, 1}, "1 slips sent for printing", {"E9"}},
        {"E5", "E12", {1, 1, 1, 0}, "3 slips sent for printing", {"E5", "E9", "E12"}},
        {"E3", "E3", {0, 1, 1, 1}, "No Excercise found.", {}},
        {"E3", "E14", {1, 0, 0, 0}, "3 slips sent for printing", {"E3", "E9", "E14"}},
    };
    const int boxIds[] = {IDC_OFP_CONFIRMATION, IDC_OFP_MODIFICATION, IDC_OFP_CANCELLATION, IDC_OFP_REJECTION};
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.from) + " to " + run.to);
        for (int i = 0; i < 4; ++i)
            if (OfflineChecked(boxIds[i]) != (run.boxes[static_cast<size_t>(i)] != 0)) {
                ASSERT_TRUE(ClickOffline(boxIds[i]));
            }
        ASSERT_TRUE(PickEntry(IDC_OFP_FROM, run.from));
        ASSERT_TRUE(PickEntry(IDC_OFP_TO, run.to));
        const size_t before = platform::SpooledDocuments().size();
        size_t sent = 0;
        const auto files = run.numbers.empty() ? std::vector<std::filesystem::path>{} : StartOffline(&sent);
        if (run.numbers.empty()) {
            ASSERT_TRUE(ClickOffline(IDOK));
        }
        EXPECT_EQ(Status(), run.status);
        std::vector<std::string> printed;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string slip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t at = slip.find("Request:E");
            printed.push_back(at == std::string::npos ? slip : slip.substr(at + 8, slip.find(' ', at) - at - 8));
        }
        EXPECT_EQ(printed, run.numbers);
        if (run.numbers.empty()) {
            EXPECT_EQ(platform::SpooledDocuments().size(), before);
        }
    }
}
