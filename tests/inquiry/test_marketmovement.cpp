// The market movement dialog as a dealer meets it: logged on against the test host on loopback, a
// future selected in a watch row, Shift+F10 pressed there, Search clicked, and the
// host's 1101 series through the real channel and routing.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/marketmovement.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/printpreview.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/grid_fit.h"
#include "tests/common/modal_dialog.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kMmFuture = 70001;  // FUTBLN AURIVA, 2 decimals
constexpr int32_t kMmOpen = 1'000'000'000 - 1'000'000'000 % 86400 + 33300;  // a day's 09:15

class MarketMovementTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();  // the frame's keys, as the program installs them
        CMarketMovement::Install();
        platform::SetSoundHook([this](const platform::SoundRecord&) {
            ++beeps;
            return TRUE;
        });
    }
    void TearDown() override {
        platform::SetSoundHook(nullptr);
        VEVARORADEre::SetCommandTarget(ID_MARKET_MOVEMENT, {});
        WatchMenuFixture::TearDown();
    }
    // Logged on with a watch of two futures, the first row selected by a click.
    void LogOnWithTheFutureSelected() {
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
        QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
        platform::PumpMessages();
        ASSERT_EQ(RowToken(0), kMmFuture);
    }
    // The host's day of the future: interval i has buys of 10 + i, sells of 20 + i, a trade of
    // i + 1 at 100.00 + i and the open interest 5000 + 100 i.
    void HostDay(int intervals) {
        host.SetMovementDay(kMmOpen, 15);
        for (int i = 0; i < intervals; ++i) {
            const int32_t t = kMmOpen + 900 * i + 60;
            host.RecordMovement(kMmFuture, {t, 10 + i, 20 + i, i + 1, 10000 + 100 * i, 5000 + 100 * i});
        }
    }
    // Shift+F10 pressed on the selected watch row; look runs inside the dialog's loop.
    bool WithDialog(const std::function<void(CMarketMovement&)>& look) {
        EXPECT_TRUE(main->IsCommandEnabled(ID_MARKET_MOVEMENT));
        return modaltest::WithModalDialog<CMarketMovement>(
            [&] { EXPECT_TRUE(dealerkeys::Press(grid->ClientWidget()->window(), Qt::Key_F10, Qt::ShiftModifier)); }, look);
    }
    static void Click(CMarketMovement& d, int id) {
        auto* b = dynamic_cast<QAbstractButton*>(d.GetDlgItem(id)->GetSafeWidget());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    static std::string Text(CMarketMovement& d, int id) {
        std::string text;
        d.GetDlgItemText(id, text);
        return text;
    }
    static CListCtrl* List(CMarketMovement& d) { return dynamic_cast<CListCtrl*>(d.GetDlgItem(IDC_MM_LIST)); }
    static std::vector<std::string> Row(CMarketMovement& d, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < List(d)->GetColumnCount(); ++c) cells.push_back(List(d)->GetItemText(row, c));
        return cells;
    }
    // The 1100 requests the host has taken.
    std::vector<testhost::Bytes> Requests() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() >= 40 && ReadBE16(f.body.data() + 10) == 1100) out.push_back(f.body);
        return out;
    }
    // Search clicked and the series waited for.
    bool SearchAndWait(CMarketMovement& d) {
        Click(d, IDC_MM_SEARCH);
        return PumpUntil([&] { return !d.IsPending(); });
    }

    int beeps = 0;
};

}  // namespace

// The dialog opens prefilled from the row; Search sends the 46-byte CO request at its offsets;
// 17 intervals and the totals come as 7 + 7 + 4 records and list in ascending time with the day's
// values filled; Search and Enter while pending send nothing more.
TEST_F(MarketMovementTest, SearchListsTheHostsDayIntervalByInterval) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    HostDay(17);
    const bool looked = WithDialog([&](CMarketMovement& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Market Movement");
        EXPECT_EQ(Text(d, 1047), "FUTBLN");
        EXPECT_EQ(Text(d, 1040), "AURIVA");
        EXPECT_FALSE(Text(d, 1042).empty());
        EXPECT_EQ(Text(d, 1034), "NORMAL");
        EXPECT_FALSE(d.GetDlgItem(IDC_MM_PRINT)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_MM_HIGH)->IsWindowEnabled());
        // Clicked without a pump, so that Enter comes while the answers are still on their way.
        auto* search = dynamic_cast<QAbstractButton*>(d.GetDlgItem(IDC_MM_SEARCH)->GetSafeWidget());
        ASSERT_NE(search, nullptr);
        search->click();
        EXPECT_TRUE(d.IsPending());
        EXPECT_EQ(Text(d, IDC_MM_STATUS), "Sending Request To The Host ");
        EXPECT_FALSE(d.GetDlgItem(1040)->IsWindowEnabled());
        EXPECT_TRUE(dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Return));
        ASSERT_TRUE(PumpUntil([&] { return !d.IsPending(); }));
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1u) << "one request, however often Search is asked";
        ASSERT_EQ(requests[0].size(), 46u);
        EXPECT_EQ(ReadBE32(requests[0].data() + 40), static_cast<uint32_t>(kMmFuture));
        EXPECT_EQ(ReadBE16(requests[0].data() + 44), 1);
        EXPECT_TRUE(host.OrderFaults().empty()) << host.OrderFaults().front();

        ASSERT_EQ(List(d)->GetItemCount(), 17) << "the totals record adds no row";
        EXPECT_EQ(List(d)->GetColumnCount(), 9);
        EXPECT_EQ(Row(d, 0), (std::vector<std::string>{"09:15", "10", "20", "1", " 100.00", " 100.00", " 100.00", "5000", "0"}));
        EXPECT_EQ(Row(d, 16), (std::vector<std::string>{"13:15", "26", "36", "17", " 116.00", " 116.00", " 116.00", "6600",
                                                         "100"}));
        for (int r = 1; r < 17; ++r) EXPECT_LT(List(d)->GetItemText(r - 1, 0), List(d)->GetItemText(r, 0));
        EXPECT_EQ(Text(d, IDC_MM_TOTAL_BUY), std::to_string(17 * 10 + 136));
        EXPECT_EQ(Text(d, IDC_MM_TOTAL_SELL), std::to_string(17 * 20 + 136));
        EXPECT_EQ(Text(d, IDC_MM_TOTAL_TRADED), std::to_string(153));
        EXPECT_EQ(Text(d, IDC_MM_HIGH), " 116.00");
        EXPECT_EQ(Text(d, IDC_MM_LOW), " 100.00");
        EXPECT_EQ(Text(d, IDC_MM_OPEN), " 100.00");
        EXPECT_EQ(Text(d, IDC_MM_LAST), " 116.00");
        EXPECT_EQ(Text(d, IDC_MM_HIGH_OI), "6600");
        EXPECT_EQ(Text(d, IDC_MM_LOW_OI), "5000");
        EXPECT_EQ(Text(d, IDC_MM_OPENING_OI), "5000");
        EXPECT_EQ(Text(d, IDC_MM_STATUS), "");
        EXPECT_TRUE(d.GetDlgItem(IDC_MM_SEARCH)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(IDC_MM_SAVE)->IsWindowEnabled());
        EXPECT_EQ(gApp.GetWindow(WT_MARKET_MOVEMENT, 0), &d);
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_MOVEMENT), 0) << "the dialog left the window table";
}

// The day listed, every title and value is whole: ".ast Trd Price" and "Open Interes" were cut.
TEST_F(MarketMovementTest, EveryTitleAndValueOfTheDayIsWhole) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    HostDay(17);
    const bool looked = WithDialog([&](CMarketMovement& d) {
        ASSERT_TRUE(SearchAndWait(d));
        ASSERT_EQ(List(d)->GetItemCount(), 17);
        for (const std::string& cut : gridfit::CutListColumns(List(d), "movement")) ADD_FAILURE() << cut;
    });
    EXPECT_TRUE(looked);
}

// An error answer shows the host's text and returns to idle; the over-counted and the cut answers
// are read within the limit and their bytes and end the request.
TEST_F(MarketMovementTest, ErrorAndMalformedAnswersEndTheRequest) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    HostDay(17);
    struct Case {
        testhost::MovementFault fault;
        int rows;
        std::string status;
    };
    const Case cases[] = {{testhost::MovementFault::Refused, 0, testhost::kDepthTextUnknownToken},
                          {testhost::MovementFault::OverCount, 7, ""},
                          {testhost::MovementFault::CutShort, 3, ""}};
    EXPECT_TRUE(WithDialog([&](CMarketMovement& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.fault));
            host.SetMovementFault(c.fault);
            ASSERT_TRUE(SearchAndWait(d));
            EXPECT_EQ(List(d)->GetItemCount(), c.rows);
            EXPECT_EQ(Text(d, IDC_MM_STATUS), c.status);
            EXPECT_TRUE(d.GetDlgItem(IDC_MM_SEARCH)->IsWindowEnabled());
        }
        // And a good series after them.
        ASSERT_TRUE(SearchAndWait(d));
        EXPECT_EQ(List(d)->GetItemCount(), 17);
    }));
}

// A contract that does not exist (the future on a day it does not expire) gets its status with a
// beep, and nothing is sent.
TEST_F(MarketMovementTest, AContractThatDoesNotExistIsRefusedWithABeep) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    EXPECT_TRUE(WithDialog([&](CMarketMovement& d) {
        auto* expiry = dynamic_cast<QLineEdit*>(d.GetDlgItem(1042)->GetSafeWidget());
        ASSERT_NE(expiry, nullptr);
        expiry->selectAll();
        QTest::keyClicks(expiry, "01JAN1999");
        platform::PumpMessages();
        dynamic_cast<QAbstractButton*>(d.GetDlgItem(IDC_MM_SEARCH)->GetSafeWidget())->click();
        platform::PumpMessages();
        EXPECT_EQ(Text(d, IDC_MM_STATUS), "Not a valid contract");
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(d.IsPending());
    }));
    platform::PumpMessages();
    EXPECT_TRUE(Requests().empty());
}


// A contract the host's master marks suspended in the normal market, by its broadcast: the status
// with a beep, and nothing is sent.
TEST_F(MarketMovementTest, ASuspendedContractIsRefusedWithABeep) {
    marketEdit = [](testhost::HostMarket& m) { m.statusChanges.push_back({kMmFuture, {3, 3, 3, 3}, 1}); };
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    ASSERT_TRUE(PumpUntil([] {
        ldb_security_info s{};
        return gApp.m_pDB->GetSecurityByToken(kMmFuture, &s) == 0 && s.MarketTypes[0].iStatus == 3;
    }));
    EXPECT_TRUE(WithDialog([&](CMarketMovement& d) {
        Click(d, IDC_MM_SEARCH);
        EXPECT_EQ(Text(d, IDC_MM_STATUS), "Security/Contract is suspended in the normal market.");
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(d.IsPending());
        EXPECT_TRUE(d.GetDlgItem(IDC_MM_SEARCH)->IsWindowEnabled());
    }));
    platform::PumpMessages();
    EXPECT_TRUE(Requests().empty());
}

// An option's report names its strike and option type after the expiry.
TEST_F(MarketMovementTest, AnOptionsReportNamesItsStrikeAndOptionType) {
    // An option of the host's market expiring at 14:30, as the terminal keys a contract.
    marketEdit = [](testhost::HostMarket& m) {
        for (testhost::ContractLine& c : m.contracts)
            if (c.instrument.rfind("OPT", 0) == 0) {
                c.expiry = c.expiry - c.expiry % 86400 + 52200;
                break;
            }
    };
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
    // The option in the third row, as the watch takes a contract.
    std::vector<ldb_security_info> all;
    gApp.m_pDB->ReadAllSecurityRecords(all);
    const auto found = std::find_if(all.begin(), all.end(), [](const ldb_security_info& c) {
        return std::string(c.cInstrumentName).rfind("OPT", 0) == 0 && c.lExpiryDate % 86400 == 52200;
    });
    ASSERT_NE(found, all.end());
    const int position = 2;
    ASSERT_EQ(watch->AddContractToRow(CMarketWatch::DescribeContract(*found), watch->RowAtPosition(position), 1, 0, 1, 0, 1), 0);
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(position));
    platform::PumpMessages();
    const int32_t option = RowToken(position);
    host.SetMovementDay(kMmOpen, 15);
    host.RecordMovement(option, {kMmOpen + 60, 10, 20, 1, 500, 700});
    const fs::path saved = fs::temp_directory_path() / ("mm-option-" + std::to_string(::getpid()) + ".txt");
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{true, saved.string(), 1}; });
    auto contractLine = [&] {
        std::ifstream in(saved, std::ios::binary);
        std::string line;
        for (int i = 0; i < 4 && std::getline(in, line);) ++i;
        return line;
    };
    EXPECT_TRUE(WithDialog([&](CMarketMovement& d) {
        ASSERT_TRUE(SearchAndWait(d));
        ASSERT_EQ(List(d)->GetItemCount(), 1) << Text(d, IDC_MM_STATUS);
        const std::string head = "Market : NORMAL\tInst. Name :" + Text(d, 1047) + "\tSymbol: " + Text(d, 1040) + "\t";
        Click(d, IDC_MM_SAVE);
        EXPECT_EQ(contractLine(), head + "Exp.Dt : " + Text(d, 1042) + "\tStr.Pr :" + Text(d, 1043) + "\tOpt.Type :" +
                                      Text(d, 1044));
    }));
    platform::SetFileDialogHook(nullptr);
    fs::remove(saved);
}

// Print to a file the dealer chose in the print dialog: the file printer writes the PDF there,
// outside the data folder too, and nothing is refused. A port that no dialog chose stays inside
// the data folder.
TEST_F(MarketMovementTest, PrintToAFileTheDealerChoseWritesIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    HostDay(2);
    const fs::path pdf = fs::temp_directory_path() / ("mm-print-" + std::to_string(::getpid()) + ".pdf");
    fs::remove(pdf);
    platform::SetPrintDialogHook([&](PrintDialogChoice* choice) {
        *choice = PrintDialogChoice{kFilePrinterDriver, kFilePrinterName, pdf.string()};
        return IDOK;
    });
    platform::ClearMessageBoxRecords();
    EXPECT_TRUE(WithDialog([&](CMarketMovement& d) {
        ASSERT_TRUE(SearchAndWait(d));
        Click(d, IDC_MM_PRINT);
    }));
    platform::SetPrintDialogHook(nullptr);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    std::ifstream in(pdf, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    fs::remove(pdf);

    const fs::path unchosen = fs::temp_directory_path() / ("mm-unchosen-" + std::to_string(::getpid()) + ".pdf");
    DEVMODE mode;
    EXPECT_EQ(CreateDC(kFilePrinterDriver, kFilePrinterName, unchosen.c_str(), &mode), nullptr);
    EXPECT_FALSE(fs::exists(unchosen));
}

// Save writes the CO report byte for byte; a path that cannot be opened gets a status instead of
// nothing. Print hands the print view the title, the header lines and the list's lines.
TEST_F(MarketMovementTest, SaveWritesTheReportAndPrintFillsThePrintView) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTheFutureSelected());
    HostDay(2);
    const fs::path saved = fs::temp_directory_path() / ("mm-report-" + std::to_string(::getpid()) + ".txt");
    std::string answer = saved.string();
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        EXPECT_FALSE(r.open);
        EXPECT_EQ(r.defExt, ".txt");
        // In the dealer's folder of this machine, the name without the terminal's Windows folder.
        EXPECT_EQ(r.fileName, "MktMovement");
        EXPECT_EQ(r.initialDir, CUtility::ToLocalPath(CUtility::GetPath(1, 3)));
        EXPECT_EQ(r.initialDir.rfind(platform::DataFolder().string(), 0), 0u) << r.initialDir;
        return platform::FileDialogAnswer{true, answer, 1};
    });
    std::string expiry;
    std::vector<std::string> printed;
    EXPECT_TRUE(WithDialog([&](CMarketMovement& d) {
        ASSERT_TRUE(SearchAndWait(d));
        expiry = Text(d, 1042);
        Click(d, IDC_MM_SAVE);
        answer = "/nonexistent-folder/mm.txt";
        Click(d, IDC_MM_SAVE);
        EXPECT_EQ(Text(d, IDC_MM_STATUS), "The report could not be saved.");

        CPrintView::Get().m_Lines.clear();
        // Print asks the print dialog with the whole list; cancelled, nothing prints.
        platform::SetPrintDialogHook([&printed](PrintDialogChoice*) {
            printed = CPrintView::Get().m_Lines;
            return IDCANCEL;
        });
        Click(d, IDC_MM_PRINT);
        platform::SetPrintDialogHook(nullptr);
        EXPECT_TRUE(CPrintView::Get().m_Lines.empty());
    }));
    platform::SetFileDialogHook(nullptr);
    auto pad = [](std::string s) {
        s.resize(std::max<size_t>(s.size(), 12), ' ');
        return s;
    };
    std::string expected = "\t\tCD MARKET MOVEMENT INFORMATION\n\t\t" + std::string(43, '-') + "\n\n";
    expected += "Market : NORMAL\tInst. Name :FUTBLN\tSymbol: AURIVA\tExp.Dt : " + expiry + "\tStr.Pr :\t\n\n";
    expected += "Total Buy Order Qty : 21\tTotal Sell Order Qty: 41\tTotal Trade Qty : 3\n\n";
    expected += "High Price :  101.00  Low Price :  100.00  Open Price :  100.00  Last Trade Price :  101.00\n\n";
    expected += " Opening Open Interest:  5000\t\tTodays high Open Int : 5100\t\tTodays Low Open Int : 5000 \n\n";
    expected += std::string(109, '-') + "\n";
    expected += "Time      BuyOrdQty  SellOrdQty  TradedQty   HighPrice   LowPrice    LstTrdPrice   OpenInt    ChangeInOI  \n";
    expected += std::string(109, '-') + "\n";
    for (const auto& row : {std::vector<std::string>{"09:15", "10", "20", "1", " 100.00", " 100.00", " 100.00", "5000", "0"},
                            std::vector<std::string>{"09:30", "11", "21", "2", " 101.00", " 101.00", " 101.00", "5100", "100"}}) {
        for (const std::string& cell : row) expected += pad(cell);
        expected += "\n";
    }
    expected += std::string(91, '-') + "\n\n\t\t" + std::string(43, '-') + "\n\t\t\tEnd of Report";
    std::ifstream in(saved, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, expected);
    fs::remove(saved);

    const std::vector<std::string>& lines = printed;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "MARKET  MOVEMENT  REPORT");
    EXPECT_EQ(lines[1], "End of MARKET  MOVEMENT  REPORT");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], " Market : NORMAL\tInst. Name :FUTBLN\tSymbol: AURIVA\t");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("09:30") != std::string::npos; }),
              lines.end());
}
