// The net position of other traders and participants built from the local database, the saved
// and printed reports, and the open-position upload, through the real sheet, keys and clicks.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "platform/commondlg.h"
#include "platform/printpreview.h"
#include "positions/uploadnp.h"
#include "printing/printview.h"
#include "tests/positions/netpos_fixture.h"

namespace fs = std::filesystem;

namespace {

using netpostest::NetPositionTest;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A golden report with its contracts filled in; the first line (time, title, date) is compared
// apart, as its time and date are the run's.
std::string Golden(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text = ReadFile(fs::path(__FILE__).parent_path() / "golden" / name);
    for (const auto& [key, value] : fields)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

std::string ContractText(const testhost::ContractLine& c) {
    char date[16] = {};
    CUtility::SecondsToDateText(c.expiry, date);
    char line[64];
    std::snprintf(line, sizeof line, "%-6s %-10s %-11s ", c.instrument.c_str(), c.symbol.c_str(), date);
    return line;
}

// The report's first line: the time, 15 blanks, the title, 15 blanks, the date.
void ExpectReportHead(const std::string& report, const std::string& title) {
    const std::string first = report.substr(0, report.find("\r\n"));
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2} {15}" + title + " {15}[0-9]{2}[A-Z]{3}[0-9]{4}")))
        << first;
}

class NetPosReportTest : public NetPositionTest {
protected:
    void SetUp() override {
        NetPositionTest::SetUp();
        if (HasFatalFailure()) return;
        WidenBands();
    }
    // Prices of whole rupees in every contract, for hand-computed values.
    void WidenBands() {
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts) {
                c.bandLow = 1;
                c.bandHigh = 100000000;
            }
        });
    }
    // The market with the interest-rate future, its expiries at 14:30 as the fixture's.
    void UseRateMarket() {
        testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
        spec.rateAndAuctionContracts = true;
        host.SetMarket(testhost::BuildHostMarket(spec));
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts)
                if (c.token >= 1001) c.expiry = c.expiry / expltest::kDay * expltest::kDay + 52200;
        });
        WidenBands();
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        platform::SetPrintPreviewHook(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
        NetPositionTest::TearDown();
    }
    // The first symbol's first two expiries of the index futures.
    void TwoExpiries(testhost::ContractLine* first, testhost::ContractLine* second) {
        std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
        std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) {
            return a.symbol != b.symbol ? a.symbol < b.symbol : a.expiry < b.expiry;
        });
        ASSERT_GE(futures.size(), 2u);
        ASSERT_EQ(futures[0].symbol, futures[1].symbol);
        *first = futures[0];
        *second = futures[1];
        for (const auto* c : {first, second}) {
            MULTPREC mp{};
            gApp.m_Utility.GetSymbolMultPrec(c->symbol, &mp);
            ASSERT_EQ(mp.lMultiplier, 100) << c->symbol;
        }
    }
    // The next Save or Browse answers path; the request it saw is kept.
    void AnswerFileDialog(const std::string& path, bool ok = true) {
        platform::SetFileDialogHook([this, path, ok](const platform::FileDialogRequest& r) {
            fileRequests.push_back(r);
            return platform::FileDialogAnswer{ok, path, 1};
        });
    }
    fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("netpos-report-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    std::vector<platform::FileDialogRequest> fileRequests;
};

// A corporate manager without host queries asks for a branch of his member: the member's own
// (proprietary) trades of that branch come from the local database in three-line rows, without
// totals; the client account's trade is not among them. The firm's cumulative view adds the
// member's proprietary open positions (another member's position of the same contract is not
// added), gives a contract held only as an open position its own row, and is saved as the golden
// report of three-line rows (91 blanks, no "Grand Totals").
TEST_F(NetPosReportTest, AManagerWithoutHostQueriesSeesAnotherBranchFromTheLocalDatabase) {
    LogOnCorporateManager(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(gApp.m_MarketSession[1].m_nHostNetPositionFlag);
    testhost::ContractLine f1, f2;
    TwoExpiries(&f1, &f2);
    ASSERT_FALSE(HasFatalFailure());
    DealerTrades(f1, 1, 100, 10000, {"M0001", 20});  // bought 100 at 100.00: 1,000,000.00
    DealerTrades(f1, 2, 50, 10100, {"M0001", 20});   // sold 50 at 101.00: 505,000.00
    DealerTrades(f2, 1, 50, 10000, {"CLIENT1", 20});  // a client's: not the member's own
    ASSERT_FALSE(HasFatalFailure());
    StoreProPosition(f1.token, "M0001", 2, 10, 0, "10000.50", "");
    StoreProPosition(f1.token, "M0002", 2, 999, 0, "99999.00", "");
    StoreProPosition(f2.token, "M0001", 2, 0, 20, "", "2500.25");
    ASSERT_FALSE(HasFatalFailure());
    const std::string underline(150, '_');
    auto net = [](const char* qty, const char* value) { return std::string(65, ' ') + qty + "   " + value; };
    const fs::path saved = folder / "firm.txt";
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        EXPECT_EQ(Item(sheet, netposctl::kUser), "20");
        Retype(sheet, netposctl::kUser, "");
        Key(sheet, Qt::Key_Return);
        // 50 x 101.00 x 100 - 100 x 100.00 x 100 = -495,000.00: -4.95 lakhs.
        EXPECT_EQ(ListLines(sheet), (std::vector<std::string>{ContractText(f1), net("       50", "    -4.95"), underline}));
        EXPECT_FALSE(sheet.Page()->GetDlgItem(netposctl::kTotalNet)->IsWindowVisible());
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "");

        // The firm: the first refresh offers the views, the next builds the cumulative one.
        Retype(sheet, netposctl::kBranch, "");
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(sheet.Page()->GetDlgItem(netposctl::kCumulativeRadio)->IsWindowEnabled());
        sheet.Page()->GetDlgItem(netposctl::kCumulativeRadio)->SetFocus();
        Key(sheet, Qt::Key_Space);
        sheet.Page()->GetDlgItem(netposctl::kBranch)->SetFocus();
        Key(sheet, Qt::Key_Return);
        // f1 adds 10 bought for 10,000.50: -505,000.50 is -5.05 lakhs. f2 is the open position
        // alone: 20 sold for 2,500.25, 0.025 lakhs rounding away from zero.
        EXPECT_EQ(ListLines(sheet),
                  (std::vector<std::string>{ContractText(f1), net("       60", "    -5.05"), underline,
                                            ContractText(f2), net("      -20", "     0.03"), underline}));
        EXPECT_TRUE(host.NetPositionRequests().empty());

        AnswerFileDialog(saved.string());
        Click(sheet, netposctl::kSave);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), " Net Position  details saved in file successfully ");
    }));
    const std::string report = ReadFile(saved);
    ExpectReportHead(report, "Cumulative Net Position");
    const std::string expected =
        Golden("netpos_three_line.txt", {{"{CONTRACT1}", ContractText(f1)}, {"{CONTRACT2}", ContractText(f2)}});
    EXPECT_EQ(report.substr(report.find("\r\n")), expected.substr(expected.find("\r\n")));
}

// A participant's position: a blank or unknown participant is refused; with no give-ups the note; then its approved give-ups alone (a
// refused one, one a 4510 named and another participant's are left out). The give-up rows are
// stored as the give-up messages store them.
TEST_F(NetPosReportTest, AParticipantsPositionComesFromItsApprovedGiveUps) {
    LogOnCorporateManager(false);
    ASSERT_FALSE(HasFatalFailure());
    testhost::ContractLine f1, f2;
    TwoExpiries(&f1, &f2);
    ASSERT_FALSE(HasFatalFailure());
    auto giveUp = [&](const testhost::ContractLine& c, const char* participant, char state, char from4510,
                      int16_t side, int32_t quantity, int32_t price, int32_t fill) {
        ldb_gvup_info g{};
        g.dOrderNumber = 1000 + fill;
        g.lFillNumber = fill;
        std::snprintf(g.cInstrumentName, sizeof g.cInstrumentName, "%s", c.instrument.c_str());
        std::snprintf(g.cSymbol, sizeof g.cSymbol, "%s", c.symbol.c_str());
        g.lExpiryDate = c.expiry;
        g.lStrikePrice = c.strike;
        std::snprintf(g.cOptionType, sizeof g.cOptionType, "%s", c.optionType.c_str());
        g.iBuySell = side;
        g.lFillQty = quantity;
        g.lFillPrice = price;
        g.cFlag = 'N';
        std::snprintf(g.cParticipant, sizeof g.cParticipant, "%s", participant);
        g.cState = state;
        g.cFrom4510 = from4510;
        ASSERT_EQ(gApp.m_pDB->AddGiveUpInfoLDB(1, &g), 0);
    };
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        PickSelection(sheet, kNpParticipant);
        ASSERT_FALSE(HasFatalFailure());
        // No participant named, and one the master lacks.
        sheet.Page()->GetDlgItem(netposctl::kParticipant)->SetFocus();
        Key(sheet, Qt::Key_Return);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(7086));
        Retype(sheet, netposctl::kParticipant, "NOPART");
        Key(sheet, Qt::Key_Return);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(10007));
        Retype(sheet, netposctl::kParticipant, "PART100");
        Key(sheet, Qt::Key_Return);  // offers the day's and the cumulative views
        sheet.Page()->GetDlgItem(netposctl::kParticipant)->SetFocus();
        Key(sheet, Qt::Key_Return);
        EXPECT_EQ(ListCount(sheet), 0);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(18103));

        giveUp(f1, "PART100", 'A', 'N', 1, 200, 10000, 1);  // bought 200 at 100.00
        giveUp(f1, "PART100", 'A', 'N', 2, 50, 10200, 2);   // sold 50 at 102.00
        giveUp(f1, "PART100", 'R', 'N', 1, 70, 10000, 3);   // refused
        giveUp(f2, "PART100", 'A', 'Y', 1, 80, 10000, 4);   // named by a 4510
        giveUp(f2, "PART102", 'A', 'N', 1, 90, 10000, 5);   // another participant
        ASSERT_FALSE(HasFatalFailure());
        sheet.Page()->GetDlgItem(netposctl::kParticipant)->SetFocus();
        Key(sheet, Qt::Key_Return);
        // 50 x 102.00 x 100 - 200 x 100.00 x 100 = -1,490,000.00: -14.90 lakhs.
        EXPECT_EQ(ListLines(sheet), (std::vector<std::string>{ContractText(f1),
                                                              std::string(65, ' ') + "      150   " + "   -14.90",
                                                              std::string(150, '_')}));
        EXPECT_TRUE(host.NetPositionRequests().empty());
    }));
}

// The dealer's own position: Print and Save refuse an empty list; Save writes the golden report
// of four-line rows ending in "Grand Totals"; a cancelled save says so; Print hands the print view
// the title, the identification line, the headings, the list and the grand total; the next
// opening starts the save in the folder saved to.
TEST_F(NetPosReportTest, TheDealersPositionIsPrintedAndSavedWithItsGrandTotals) {
    std::vector<std::string> printedList;
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        Click(sheet, netposctl::kPrint);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(18106));
        Click(sheet, netposctl::kSave);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(18109));
    }));
    testhost::ContractLine f1, f2;
    TwoExpiries(&f1, &f2);
    ASSERT_FALSE(HasFatalFailure());
    DealerTrades(f1, 1, 100, 10000);  // 1,000,000.00
    DealerTrades(f1, 2, 50, 10150);   // 507,500.00
    DealerTrades(f2, 2, 50, 5555);    // 277,750.00
    ASSERT_FALSE(HasFatalFailure());
    const fs::path saved = folder / "own.txt";
    std::vector<std::string> list;
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        list = ListLines(sheet);
        ASSERT_EQ(list.size(), 8u);
        AnswerFileDialog(saved.string(), false);
        Click(sheet, netposctl::kSave);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "File not saved ");
        AnswerFileDialog(saved.string());
        Click(sheet, netposctl::kSave);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), " Net Position  details saved in file successfully ");

        CPrintView::Get().m_Lines.clear();
        int dialogs = 0;
        platform::SetPrintDialogHook([&](PrintDialogChoice*) {
            ++dialogs;
            printedList = CPrintView::Get().m_Lines;
            return IDCANCEL;
        });
        Click(sheet, netposctl::kPrint);
        platform::SetPrintDialogHook(nullptr);
        EXPECT_EQ(dialogs, 1);
        Click(sheet, netposctl::kExit);
    }));
    ASSERT_FALSE(fileRequests.empty());
    EXPECT_FALSE(fileRequests.back().open);
    EXPECT_EQ(fileRequests.back().defExt, "txt");

    const std::string report = ReadFile(saved);
    ExpectReportHead(report, "Today's Net Position");
    const std::string expected =
        Golden("netpos_four_line.txt", {{"{CONTRACT1}", ContractText(f1)}, {"{CONTRACT2}", ContractText(f2)}});
    EXPECT_EQ(report.substr(report.find("\r\n")), expected.substr(expected.find("\r\n")));

    const std::vector<std::string>& printed = printedList;
    ASSERT_GE(printed.size(), 3u + 3 + 8 + list.size() + 5);
    EXPECT_TRUE(std::regex_match(printed[0], std::regex(" {7}[0-9]{2}:[0-9]{2}:[0-9]{2} {23}Today's Net Position {23}[0-9]{2}[A-Z]{3}[0-9]{4}")))
        << printed[0];
    EXPECT_EQ(printed[1], "");
    EXPECT_EQ(printed[2], "");
    std::vector<std::string> body(printed.begin() + 3, printed.end());
    std::vector<std::string> want = {"Net Position For : ALL     TM : M0001    Branch : 1      User : 25   ", "", "",
                                     LoadString(8530), LoadString(8531), "", LoadString(8532), "", "", LoadString(8533),
                                     ""};
    want.insert(want.end(), list.begin(), list.end());
    // Bought 1,000,000.00; sold 785,250.00; net -214,750.00.
    want.push_back("GRAND TOTAL");
    want.push_back(std::string(10, ' ') + std::string(17, ' ') + "100" + std::string(10, ' ') + "10.00" +
                   std::string(34, ' ') + "-2.15");
    want.push_back(std::string(10, ' ') + std::string(17, ' ') + "100" + std::string(11, ' ') + "7.85");
    want.push_back(std::string(200, ' '));
    want.push_back(std::string(43, ' ') + "End Of Report");
    EXPECT_EQ(body, want);

    // The folder saved to is where the next opening's save starts.
    fileRequests.clear();
    AnswerFileDialog(saved.string(), false);
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) { Click(sheet, netposctl::kSave); }));
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].initialDir, folder.string());
}

// The upload of positions brought forward: every record of a sample file is stored or marked in
// its own bytes, and the status counts the marks. The same file again replaces the stored records.
TEST_F(NetPosReportTest, TheUploadMarksEachRejectedRecordInItsOwnBytes) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    testhost::ContractLine f1, f2;
    TwoExpiries(&f1, &f2);
    ASSERT_FALSE(HasFatalFailure());
    char expiry[16] = {};
    CUtility::SecondsToDateText(f1.expiry, expiry);
    auto field = [](std::string s, size_t width) {
        s.resize(width, ' ');
        return s;
    };
    struct Fields {
        std::string account = "CLI001";
        std::string instrument, symbol, expiry;
        std::string quantities[4] = {"000000100", "000000000", "000000000", "000000000"};
        std::string price = "0000101.25";
    };
    auto record = [&](const Fields& f) {
        return field(f.account, 10) + "," + field(f.instrument, 6) + "," + field(f.symbol, 10) + "," +
               field(f.expiry, 10) + "," + field("", 10) + "," + field("", 2) + "," + f.quantities[0] + "," +
               f.quantities[1] + "," + f.quantities[2] + "," + f.quantities[3] + "," + f.price + "," +
               field("", 10) + "\r\n";
    };
    Fields base;
    base.instrument = f1.instrument;
    base.symbol = f1.symbol;
    base.expiry = expiry;
    struct Case {
        const char* what;
        std::string line;
        std::string marked;  // the line after the upload
    };
    auto with = [&](auto change) {
        Fields f = base;
        change(f);
        return record(f);
    };
    auto result = [](std::string line, const char* code) {
        const std::string text = (code + std::string(10, ' ')).substr(0, 10);
        return line.replace(CUploadNp::kResultAt, 10, text);
    };
    std::vector<Case> cases;
    const std::string valid = record(base);
    cases.push_back({"valid", valid, valid});
    std::string comma = valid;
    std::swap(comma[17], comma[18]);  // the comma after the instrument moved
    std::string commaMarked = comma;
    commaMarked.replace(115 - 4, 4, ",548");
    cases.push_back({"misplaced comma", comma, commaMarked});
    const std::string broker = with([](Fields& f) { f.account = "M0001X"; });
    cases.push_back({"broker id", broker, result(broker, "532")});
    const std::string blank = with([](Fields& f) { f.account = ""; });
    cases.push_back({"blank account", blank, result(blank, "532")});
    const std::string unknown = with([](Fields& f) { f.instrument = "FUTZZZ"; });
    cases.push_back({"unknown instrument", unknown, result(unknown, "513")});
    const std::string none = with([](Fields& f) { f.quantities[0] = "000000000"; });
    cases.push_back({"no quantity", none, result(none, "18011")});
    const std::string zeros = with([](Fields& f) { f.price = "0000000000"; });
    cases.push_back({"ten zeros", zeros, result(zeros, "18017")});
    const std::string letter = with([](Fields& f) { f.price = "00001O1.25"; });
    cases.push_back({"a letter in the price", letter, result(letter, "513")});
    const std::string right = with([](Fields& f) {
        f.account = "CLI002";
        f.quantities[0] = "000000000";
        f.quantities[2] = "      100";
        f.price = "0000050.50";
    });
    cases.push_back({"right-aligned quantity", right, right});
    cases.push_back({"short last line", "CL", "48"});
    std::string file;
    for (const Case& c : cases) file += c.line;
    const fs::path path = folder / "positions.txt";
    WriteFile(path, file);

    auto stored = [] {
        std::vector<ldb_opnp_info> positions;
        gApp.m_pDB->GetMultipleOpNpInfo(positions, 1);
        return positions;
    };
    const std::string errors = "Errors in 8 record/s ,check for error codes in file " + path.string() + " ";
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        // Nothing named, and a name of another kind.
        Click(*sheet.Page(), netposctl::kUpload);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "Please Enter the File Name");
        sheet.Page()->SetDlgItemText(netposctl::kUploadFile, (folder / "positions.dat").string());
        Click(*sheet.Page(), netposctl::kUpload);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), CUtility::GetUploadStatusText(16));
        // A name that does not exist, then the file.
        AnswerFileDialog((folder / "missing.txt").string());
        Click(*sheet.Page(), netposctl::kBrowse);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "File does not exists ");
        AnswerFileDialog(path.string());
        Click(*sheet.Page(), netposctl::kBrowse);
        EXPECT_EQ(Item(sheet, netposctl::kUploadFile), path.string());
        Click(*sheet.Page(), netposctl::kUpload);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), errors);
    }));
    const std::string after = ReadFile(path);
    size_t at = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(after.substr(at, c.marked.size()), c.marked) << c.what;
        at += c.line.size();
    }
    EXPECT_EQ(after.size(), file.size());
    std::vector<ldb_opnp_info> positions = stored();
    ASSERT_EQ(positions.size(), 2u);
    std::sort(positions.begin(), positions.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.cAccount, b.cAccount) < 0; });
    EXPECT_STREQ(positions[0].cAccount, "CLI001");
    EXPECT_EQ(positions[0].lToken, f1.token);
    EXPECT_EQ(positions[0].lNumbers[0], 100);
    EXPECT_DOUBLE_EQ(positions[0].dValue, 101.25);
    EXPECT_STREQ(positions[1].cAccount, "CLI002");
    EXPECT_EQ(positions[1].lNumbers[2], 100);  // read from its digits, not cut at the first blank

    // The same file with a new price: the record is replaced, not added.
    std::string again = after;
    again.replace(94, 10, "0000102.00");
    WriteFile(path, again);
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        sheet.Page()->SetDlgItemText(netposctl::kUploadFile, path.string());
        Click(*sheet.Page(), netposctl::kUpload);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), errors);
        // An empty file loads without errors.
        WriteFile(folder / "empty.csv", "");
        sheet.Page()->SetDlgItemText(netposctl::kUploadFile, (folder / "empty.csv").string());
        Click(*sheet.Page(), netposctl::kUpload);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "Updation completed successfully ");
    }));
    EXPECT_EQ(ReadFile(path), again);
    positions = stored();
    ASSERT_EQ(positions.size(), 2u);
    for (const ldb_opnp_info& p : positions) {
        if (std::strcmp(p.cAccount, "CLI001") == 0) {
            EXPECT_DOUBLE_EQ(p.dValue, 102.0);
        }
    }
}

// The selections over the dealer's own trades, with their notes: a proprietary trade, a client's
// trade, a client's trade whose give-up the host refused ('R': proprietary whatever its pro/client),
// and an interest-rate future valued at its converted price.
TEST_F(NetPosReportTest, EachSelectionTakesItsTradesAndNamesWhatIsMissing) {
    UseRateMarket();
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    testhost::ContractLine f1, f2;
    TwoExpiries(&f1, &f2);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> rate = Contracts("FUTIRT");
    ASSERT_EQ(rate.size(), 1u);
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(rate[0].symbol, &mp);
    ASSERT_EQ(mp.lMultiplier, 100);
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        PickAll(sheet, {{kNpProprietary, nullptr, {}, LoadString(18101)},
                        {kNpAllClients, nullptr, {}, LoadString(18102)},
                        {kNpAccount, "CLIENT1", {}, LoadString(18104)}});
    }));

    int32_t fill = 0;
    double refused = 0;
    DealerTrades(f1, 1, 100, 10000, {"", 25, 2});        // proprietary: 1,000,000.00
    DealerTrades(f1, 2, 50, 10100, {"CLIENT1", 25, 1});  // a client's: 505,000.00
    DealerTrades(f2, 1, 50, 10200, {"CLIENT2", 25, 1, &refused, &fill});  // 510,000.00
    ASSERT_FALSE(HasFatalFailure());
    RefuseGiveUp(f2, refused, fill, 1, 50, 10200);
    ASSERT_FALSE(HasFatalFailure());
    // A quote of 90.04 trades at (0.25 x 90.04 + 75) = 97.51: 10 x 97.51 x 100 = 97,510.00.
    DealerTrades(rate[0], 1, 10, 9004, {"", 25, 2});
    ASSERT_FALSE(HasFatalFailure());

    char e1[16] = {}, e2[16] = {}, er[16] = {};
    CUtility::SecondsToDateText(f1.expiry, e1);
    CUtility::SecondsToDateText(f2.expiry, e2);
    CUtility::SecondsToDateText(rate[0].expiry, er);
    const std::string r1 = f1.symbol + " " + e1 + " | ", r2 = f2.symbol + " " + e2 + " | ",
                      rr = rate[0].symbol + " " + er + " | ";
    // Rows in symbol order; values in lakhs, averages in rupees.
    std::vector<std::string> all = {r1 + "100 10.00 100.00 | 50 5.05 101.00 50 -4.95",
                                    r2 + "50 5.10 102.00 | 0 0.00 0.00 50 -5.10",
                                    rr + "10 0.98 97.51 | 0 0.00 0.00 10 -0.98"};
    std::vector<std::string> pro = {r1 + "100 10.00 100.00 | 0 0.00 0.00 100 -10.00",
                                    r2 + "50 5.10 102.00 | 0 0.00 0.00 50 -5.10",
                                    rr + "10 0.98 97.51 | 0 0.00 0.00 10 -0.98"};
    std::vector<std::string> clients = {r1 + "0 0.00 0.00 | 50 5.05 101.00 -50 5.05"};
    auto bySymbol = [](std::vector<std::string> v) {
        std::stable_sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
        });
        return v;
    };
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        EXPECT_EQ(RowWords(ListLines(sheet)), bySymbol(all));
        PickAll(sheet, {{kNpProprietary, nullptr, bySymbol(pro), ""},
                        {kNpAllClients, nullptr, clients, ""},
                        {kNpAccount, "CLIENT1", clients, ""},
                        {kNpAccount, "CLIENT2", {}, LoadString(18104)},
                        {kNpAll, nullptr, bySymbol(all), ""}});
    }));
}

// The rights table as a corporate manager of member type 4 (whose session sends his queries to the
// host) and a branch manager meet it: each row typed into the page and refreshed with Enter, then
// the string in the status line, the 1771s sent and whether the day's and cumulative views are
// offered. Nothing is traded: a local build says 8621, a host answer "End of list."; offering the
// views leaves the status line as it was. (The branch and user fields take digits only.)
struct NpRightsRow {
    const char* trader;  // nullptr: the field is left as it is
    const char* branch;
    const char* user;
    std::string status;
    size_t requests;  // 1771s sent by this row
    bool views;       // the day's and the cumulative views offered afterwards
};

class NetPosRightsTest : public NetPosReportTest {
protected:
    void Run(CNetPosSheet& sheet, const std::vector<NpRightsRow>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const NpRightsRow& r = rows[i];
            const size_t before = host.NetPositionRequests().size();
            if (r.trader != nullptr) Retype(sheet, netposctl::kTraderId, r.trader);
            if (r.branch != nullptr) Retype(sheet, netposctl::kBranch, r.branch);
            if (r.user != nullptr) Retype(sheet, netposctl::kUser, r.user);
            Key(sheet, Qt::Key_Return);
            EXPECT_TRUE(PumpUntil([&] {
                return host.NetPositionRequests().size() == before + r.requests && !sheet.Page()->Engine()->RequestPending() &&
                       Item(sheet, netposctl::kStatus) == r.status;
            }, 3000)) << "row " << i << ": " << Item(sheet, netposctl::kStatus) << ", "
                      << host.NetPositionRequests().size() - before << " requests";
            EXPECT_EQ(sheet.Page()->GetDlgItem(netposctl::kDayRadio)->IsWindowEnabled(), r.views) << "row " << i;
        }
    }
};

TEST_F(NetPosRightsTest, ACorporateManagersQueriesGoWhereHisRightsSay) {
    testhost::SignOnValues corporate;
    corporate.memberCategory = 4;
    host.SetSignOnValues(20, corporate);
    LogOnAs("20", "Corp@020");
    ASSERT_FALSE(HasFatalFailure());
    const std::string end = LoadString(61235);
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        Run(sheet, {
            {"M0001", "1", "20", LoadString(8621), 0, false},  // his own: the local build
            {"M0001", "1", "25", end, 1, false},               // another user: the host
            {"M0001", "", "", end, 0, true},                   // the firm: the views offered first
            {nullptr, nullptr, nullptr, end, 1, true},         // then asked of the host
            {"M0002", "", "", testhost::kQuickCancelTextScope, 1, true},  // another firm: the host refuses
            {"M0001", "", "25", LoadString(8206), 0, true},    // a user without a branch
            {"", "1", "25", LoadString(8205), 0, true},        // no trading member
            {"M0002", "1", "", LoadString(198), 0, true},      // another member's branch
        });
        // Another dealer's client account.
        Retype(sheet, netposctl::kTraderId, "M0001");
        Retype(sheet, netposctl::kBranch, "1");
        Retype(sheet, netposctl::kUser, "25");
        PickSelection(sheet, kNpAccount);
        ASSERT_FALSE(HasFatalFailure());
        Retype(sheet, netposctl::kAccount, "CLIENT1");
        Key(sheet, Qt::Key_Return);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(195));
    }));
}

TEST_F(NetPosRightsTest, ABranchManagersQueriesGoWhereHisRightsSay) {
    host.AddLogonUser(50, "Brmg@050", 5, "M0001", 1, "BRANCH MANAGER FIFTY");
    LogOnAs("50", "Brmg@050");
    ASSERT_FALSE(HasFatalFailure());
    const std::string end = LoadString(61235);
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        EXPECT_FALSE(sheet.Page()->GetDlgItem(netposctl::kTraderId)->IsWindowEnabled());
        EXPECT_FALSE(sheet.Page()->GetDlgItem(netposctl::kBranch)->IsWindowEnabled());
        Run(sheet, {
            {nullptr, nullptr, "50", LoadString(8621), 0, false},  // his own: the local build
            {nullptr, nullptr, "25", end, 1, false},               // a user of his branch: the host
            {nullptr, nullptr, "", end, 1, false},                 // his branch: the host
        });
    }));
}

}  // namespace
