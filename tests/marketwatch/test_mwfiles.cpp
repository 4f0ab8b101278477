// The watch's CSV export and import through its context menu and the file dialogs' hook, on a
// watch logged on to the test host: the file written, the rows read back, the refusals, the
// error log of the lines that found nothing, and the temporary watch file.
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ldb/uploadldb.h"
#include "platform/commondlg.h"
#include "platform/paths.h"
#include "testhost/masterfiles.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

class WatchCsv : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        folder = platform::RuntimeRoot() / "csv";
        fs::create_directories(folder);
        platform::SetFileDialogHook([this](const platform::FileDialogRequest& request) {
            dialogs.push_back(request);
            return platform::FileDialogAnswer{!answer.empty(), answer, 1};
        });
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        WatchMenuFixture::TearDown();
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void Write(const std::string& name, const std::string& text) {
        answer = (folder / name).string();
        std::ofstream(answer, std::ios::binary) << text;
    }
    // Imports the file the dialog answers with into the rows from position.
    void ImportAt(int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        RightClick(position, "&Import");
    }
    static std::string ExpiryText(int32_t token) {
        ldb_security_info s{};
        gApp.m_pDB->GetSecurityByToken(token, &s);
        char text[16] = {};
        CUtility::SecondsToDateText(s.lExpiryDate, text);
        return text;
    }
    static std::string Log() { return Read(CMarketWatch::ImportErrorLogPath()); }

    fs::path folder;
    std::string answer;
    std::vector<platform::FileDialogRequest> dialogs;
};

}  // namespace

TEST_F(WatchCsv, AWatchWithAHiddenColumnAndACommaExportsAndReimportsToTheSameRows) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(4));
    // A spread (as DIR), a cross-currency pair and an asset below the contracts, as their list
    // pages hand them over; the pairs come from the exchange's master file.
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), market, spec));
    ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile(), 1);
    ASSERT_FALSE(market.spreads.empty());
    ASSERT_FALSE(market.crossCurrency.empty());
    const TOKEN_ITEM_SPD_DATA spread[] = {{market.spreads[0].first, market.spreads[0].second, 2}};
    const TOKEN_ITEM_SPD_DATA pair[] = {{market.crossCurrency[0].first, market.crossCurrency[0].second, 0}};
    const int32_t asset[] = {1};
    grid->SelectRow(watch->RowAtPosition(4), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, spread, 1));
    platform::PumpMessages();
    grid->SelectRow(watch->RowAtPosition(5), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_CROSS_CURRENCY, pair, 1));
    platform::PumpMessages();
    grid->SelectRow(watch->RowAtPosition(6), 1);
    ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), asset, 1));
    platform::PumpMessages();
    // Every row's keys, to compare after the import.
    auto keys = [&] {
        std::vector<std::array<int32_t, 4>> out;
        for (int p = 0; p < 8; ++p) {
            const int row = watch->RowAtPosition(p);
            out.push_back({grid->GetRowData(row, kMwAttrToken), watch->GetRowKind(row), grid->GetRowData(row, kMwAttrSecond),
                           grid->GetRowData(row, kMwAttrCombination)});
        }
        return out;
    };
    const auto before = keys();
    ASSERT_EQ(before[4][1], 5);
    ASSERT_EQ(before[5][1], 7);
    ASSERT_EQ(before[6][1], 6);
    grid->SetColumnWidth(9, 0);  // "Buy Volume" hidden
    grid->SetItemText(watch->RowAtPosition(1), 6, "A,B");
    answer = (folder / "watch.csv").string();
    RightClick(0, "&Export>&Full ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].open);
    EXPECT_EQ(dialogs[0].defExt, "csv");
    EXPECT_EQ(dialogs[0].fileName, "MWDataExport");
    EXPECT_EQ(dialogs[0].filter, "Comma Separated Value Files (*.csv)|*.csv||");
    EXPECT_EQ(dialogs[0].flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_LT(grid->GetBlockFirstRow(), 0);

    const std::string file = Read(answer);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(file.substr(at, end - at));
    ASSERT_EQ(lines.size(), static_cast<size_t>(grid->GetRowCount()) + 1);
    EXPECT_EQ(lines[0].rfind("Mkt,Instrument,Symbol,Expiry,Strike,Option Type,CA,Match Type,Update Indicator,Buy Price,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("Buy Volume"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("N,FUTBLN,AURIVA," + ExpiryText(70001) + ",", 0), 0u) << lines[1];
    EXPECT_NE(lines[2].find(",\"A,B\","), std::string::npos) << lines[2];
    // Every line has the header's fields.
    const int commas = static_cast<int>(std::count(lines[0].begin(), lines[0].end(), ','));
    EXPECT_EQ(static_cast<int>(std::count(lines[1].begin(), lines[1].end(), ',')), commas);

    boxAnswer = IDYES;
    RightClick(0, "Completel&y Erase MW1");
    ASSERT_EQ(RowToken(0), 0);
    ImportAt(0);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].open);
    EXPECT_EQ(dialogs[1].fileName, "MWDataExport");
    EXPECT_EQ(dialogs[1].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    // Every row comes back, the pair's too (its row shows leg 1's symbol, which its key reads).
    const auto after = keys();
    for (size_t p = 0; p < after.size(); ++p) EXPECT_EQ(after[p], before[p]) << p;
    EXPECT_EQ(RowToken(7), 0);
    // The file's spread, pair and asset lines.
    EXPECT_EQ(lines[5].rfind("S,", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("C,", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7].rfind("T,ASSET,", 0), 0u) << lines[7];
}

TEST_F(WatchCsv, FilesThatCannotBeImportedAreRefusedBeforeAnyRowIsTouched) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const std::string line = "N,FUTIRD,DEBTIVA," + ExpiryText(70002) + "\r\n";
    struct Case {
        const char* name;
        std::string file;  // empty: no such file
        const char* box;
    };
    const Case cases[] = {
        {"a header without Expiry", "Mkt,Instrument,Symbol,Strike\r\n" + line, CMarketWatch::kImportFewFields},
        {"three of the four names", "Mkt,Instrument,Expiry\r\nN,FUTIRD,X\r\n", CMarketWatch::kImportFewFields},
        {"a header and no data lines", "Mkt,Instrument,Symbol,Expiry\r\n", CMarketWatch::kImportNoRecords},
        {"only blank data lines", "Mkt,Instrument,Symbol,Expiry\r\nN,,,\r\nN,,,\r\n", CMarketWatch::kImportNoRecords},
        {"lines of another comma count only", "Mkt,Instrument,Symbol,Expiry\r\nN,FUTIRD\r\n",
         CMarketWatch::kImportNoRecords},
        {"a file that is not there", "", CMarketWatch::kImportOpenFailed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.file.empty()) answer = (folder / "missing.csv").string();
        else Write("refused.csv", k.file);
        platform::ClearMessageBoxRecords();
        ImportAt(1);
        ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
        EXPECT_EQ(platform::MessageBoxRecords()[0].text, k.box);
        EXPECT_EQ(platform::MessageBoxRecords()[0].caption, "Import");
        EXPECT_EQ(RowToken(1), 0);
        EXPECT_EQ(RowToken(0), 70001);
    }
    // "Symbol" twice with "Mkt" and "Expiry" passes the count; without an instrument the line
    // finds nothing.
    Write("twice.csv", "Mkt,Symbol,Symbol,Expiry\r\nN,AURIVA,AURIVA," + ExpiryText(70001) + "\r\n");
    platform::ClearMessageBoxRecords();
    ImportAt(1);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Log().size(), CMarketWatch::kImportLogEntrySize);
}

TEST_F(WatchCsv, LinesThatFindNothingLeaveEmptyRowsAndOneLogEntryEach) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const std::string expiry = ExpiryText(70001);
    Write("mixed.csv", "Mkt,Instrument,Symbol,Expiry,Strike,Option Type,CA\r\n"
                       "N,FUTBLN,AURIVA," + expiry + ",,,0\r\n"        // found (a duplicate of row 0)
                       "N,FUTBLN,NOSUCH," + expiry + ",,,0\r\n"        // not found
                       "N,,,,,,\r\n"                                   // blank: an empty row
                       ",,,,,,\r\n"                                    // commas only: not found
                       "N,FUTBLN,AURIVA\r\n"                           // another comma count: left out
                       "N,OPTIDX,NOSUCH," + expiry + ",0,CE,0\r\n"     // not found, any strike
                       "N,FUTIRD,DEBTIVA," + expiry + ",,,0");         // the last line, no line feed
    boxAnswer = IDOK;
    platform::ClearMessageBoxRecords();
    ImportAt(1);
    const int32_t expected[] = {70001, 70001, 0, 0, 0, 0, 70002, 0};
    for (int p = 0; p < 8; ++p) EXPECT_EQ(RowToken(p), expected[p]) << p;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kAlreadySetUp});

    // Under the run-time root, at the log drive's folder.
    const std::string path = CMarketWatch::ImportErrorLogPath();
    EXPECT_EQ(path.rfind(platform::RuntimeRoot().string(), 0), 0u) << path;
    EXPECT_EQ(fs::path(path).filename(), "ImportError.log");
    // The line left out is told first, then one entry per line that found nothing.
    const std::string dropped = "Line 6 not imported: 3 fields where the header has 7.\n";
    const std::string all = Log();
    ASSERT_EQ(all.substr(0, dropped.size()), dropped);
    const std::string log = all.substr(dropped.size());
    ASSERT_EQ(log.size(), 3 * CMarketWatch::kImportLogEntrySize);
    auto field = [&](int entry, size_t at, size_t size) { return log.substr(entry * 115 + at, size); };
    auto strike = [&](int entry) {
        int32_t v = 0;
        std::memcpy(&v, log.data() + entry * 115 + 44, 4);
        return v;
    };
    EXPECT_EQ(field(0, 0, 7), std::string("FUTBLN\0", 7));
    EXPECT_EQ(field(0, 9, 11), std::string("NOSUCH\0\0\0\0\0", 11));
    EXPECT_EQ(field(0, 27, 10), expiry + std::string(10 - expiry.size(), '\0'));
    EXPECT_EQ(strike(0), 0);  // a future keeps a strike of 0
    for (size_t at : {7u, 20u, 25u, 37u, 42u, 48u}) EXPECT_EQ(field(0, at, 2), std::string(",\0", 2)) << at;
    EXPECT_EQ(field(0, 50, 65), "\nSecurity does not exist.(Check if insufficient data to Import )\n");
    EXPECT_EQ(field(1, 0, 7), std::string(7, '\0'));
    EXPECT_EQ(field(1, 27, 10), std::string("NULL\0\0\0\0\0\0", 10));
    EXPECT_EQ(strike(1), -1);
    EXPECT_EQ(field(2, 39, 3), std::string("CE\0", 3));
    EXPECT_EQ(strike(2), -1);  // 0 on an option matches any strike
}

// Values no contract has find nothing and are logged, each line leaving its row empty: dates far
// past the seconds' range, numbers past any a field holds, and control and high bytes.
TEST_F(WatchCsv, OutOfRangeAndBinaryValuesFindNothingAndAreLogged) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const std::string expiry = ExpiryText(70001);
    const std::string lines[] = {
        "N,FUTBLN,AURIVA,19JAN2048,,,0",
        "N,FUTBLN,AURIVA,07OCT9669,,,0",
        "N,FUTBLN,AURIVA,-9ZZZ-999,,,0",
        "N,OPTIDX,AURIVA," + expiry + ",1e999,CE,0",
        "N,OPTIDX,AURIVA," + expiry + ",99999999999999999999.99,CE,99999999999",
        "N,FUTBLN," + std::string("AU\0\x01\xff\x7f", 6) + "," + expiry + ",,,0",
    };
    std::string file = "Mkt,Instrument,Symbol,Expiry,Strike,Option Type,CA\r\n";
    for (const std::string& line : lines) file += line + "\r\n";
    Write("out-of-range.csv", file);
    ImportAt(1);
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(RowToken(p), 0) << p;
    const std::string log = Log();
    ASSERT_EQ(log.size(), std::size(lines) * CMarketWatch::kImportLogEntrySize);
    for (size_t entry = 0; entry < std::size(lines); ++entry)
        EXPECT_EQ(log.substr(entry * CMarketWatch::kImportLogEntrySize + 50, 65),
                  "\nSecurity does not exist.(Check if insufficient data to Import )\n")
            << entry;
}

// A quote is a quoted field's only at the field's start: a stray one inside a symbol takes no
// line with it. A quoted field that never closes takes the lines up to the next quote, and those
// are told in the log with every other line left out; the lines around them are imported.
TEST_F(WatchCsv, AStrayQuoteTakesNoLinesWithItAndEveryLineLeftOutIsLogged) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const std::string one = ExpiryText(70001), two = ExpiryText(70002);
    Write("quotes.csv", "Mkt,Instrument,Symbol,Expiry\r\n"                 // line 1
                        "N,FUTBLN,AUR\"IVA," + one + "\r\n"                // 2: no such symbol
                        "N,FUTIRD,DEBTIVA," + two + "\r\n"                 // 3
                        "N,\"FUTBLN,AURIVA," + one + "\r\n"                // 4: opens a quote...
                        "N,FUTIRD,DEBTIVA," + two + "\r\n"                 // 5
                        "N,FUTBLN,AUR\"IVA," + one + "\r\n"                // 6: ...closed here
                        "N,FUTBLN\r\n"                                     // 7: too few fields
                        "\r\n"                                             // 8: empty
                        "N,\"FUTBLN\",\"AURIVA\"," + one + "\r\n");        // 9: quoted fields
    boxAnswer = IDOK;
    platform::ClearMessageBoxRecords();
    ImportAt(1);
    EXPECT_EQ(RowToken(1), 0);       // line 2 found nothing
    EXPECT_EQ(RowToken(2), 70002);   // line 3
    EXPECT_EQ(RowToken(3), 70001);   // line 9
    EXPECT_EQ(RowToken(4), 0);
    const std::string log = Log();
    const std::string told = "Lines 4 to 6 not imported: 3 fields where the header has 4 (a quoted field runs over the line ends).\n"
                             "Line 7 not imported: 2 fields where the header has 4.\n"
                             "Line 8 not imported: an empty line.\n";
    ASSERT_EQ(log.substr(0, told.size()), told);
    // Then the entry of line 2, its symbol with the quote as text.
    ASSERT_EQ(log.size(), told.size() + CMarketWatch::kImportLogEntrySize);
    EXPECT_EQ(log.substr(told.size() + 9, 11), std::string("AUR\"IVA\0\0\0\0", 11));
}

// A line past the bound refuses the file, before any row is touched: one without line feeds is
// not read into memory whole.
TEST_F(WatchCsv, ALineTooLongRefusesTheFile) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const std::string header = "Mkt,Instrument,Symbol,Expiry\r\n";
    const std::string line = "N,FUTIRD,DEBTIVA," + ExpiryText(70002) + "\r\n";
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"a data line past the bound", header + line + "N,FUTBLN," + std::string(5000, 'X') + ",\r\n" + line},
        {"no line feed at all", "Mkt,Instrument,Symbol,Expiry" + std::string(4u << 20, ',')},
        {"a quote at the start that never closes", header + "N,\"" + std::string(3000, 'Y') + "\r\n" + std::string(3000, 'Z')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write("long.csv", k.file);
        platform::ClearMessageBoxRecords();
        ImportAt(1);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kImportLineTooLong});
        EXPECT_EQ(RowToken(1), 0);
        EXPECT_EQ(RowToken(0), 70001);
    }
    // A line of the bound's length is read; its last field is one the import does not read.
    const std::string padded = "N,FUTIRD,DEBTIVA," + ExpiryText(70002) + ",";
    const std::string full = padded + std::string(CMarketWatch::kImportMaxLineLength - padded.size() - 2, 'W') + "\r\n";
    ASSERT_EQ(full.size(), CMarketWatch::kImportMaxLineLength);
    Write("bound.csv", "Mkt,Instrument,Symbol,Expiry,Notes\r\n" + full);
    platform::ClearMessageBoxRecords();
    ImportAt(1);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(RowToken(1), 70002);
}

TEST_F(WatchCsv, TheImportTakesAtMost500LinesAndEndsAtTheLastRow) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    std::string file = "Mkt,Instrument,Symbol,Expiry\r\n";
    for (int i = 0; i < 600; ++i) file += "N,FUTBLN,NONE" + std::to_string(i) + "," + ExpiryText(70001) + "\r\n";
    Write("long.csv", file);
    struct Case {
        int start;
        size_t entries;
    };
    // From the first row the 500-line limit ends it; from position 450 the last row does.
    for (const Case& k : {Case{0, 500}, Case{450, 50}}) {
        SCOPED_TRACE(k.start);
        ImportAt(k.start);
        EXPECT_EQ(Log().size(), k.entries * CMarketWatch::kImportLogEntrySize);
        EXPECT_EQ(grid->GetRowCount(), CMarketWatch::kMaxRows);
        EXPECT_EQ(grid->GetRowDisplayIndex(grid->GetSelectedRow()), 499);
    }
}

TEST_F(WatchCsv, ALogDriveThatIsNoDriveLetterIsRefusedAndNothingIsImported) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    Write("one.csv", "Mkt,Instrument,Symbol,Expiry\r\nN,FUTIRD,DEBTIVA," + ExpiryText(70002) + "\r\n");
    for (const char* drive : {"..", "C:", "\\", ""}) {
        SCOPED_TRACE(drive);
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), drive);
        EXPECT_EQ(CMarketWatch::ImportErrorLogPath(), "");
        dialogs.clear();
        platform::ClearMessageBoxRecords();
        ImportAt(1);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kLogCreateFailed});
        EXPECT_TRUE(dialogs.empty());
        EXPECT_EQ(RowToken(1), 0);
    }
    for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
}

// The dealer's block: its rows and columns only, in display order; the header names its columns.
TEST_F(WatchCsv, TheSelectedBlockExportsItsRowsAndColumnsOnly) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(3));
    answer = (folder / "block.csv").string();
    grid->SelectBlock(watch->RowAtPosition(2), 1, watch->RowAtPosition(1), 2);
    RightClick(1, "&Export>&Selected");
    ASSERT_EQ(dialogs.size(), 1u);
    auto line = [&](int position) {
        const int row = watch->RowAtPosition(position);
        return "N," + grid->GetItemText(row, 1) + "," + grid->GetItemText(row, 2) + "\r\n";
    };
    EXPECT_EQ(line(1), "N,DEBTIVA," + ExpiryText(70002) + "\r\n");
    EXPECT_EQ(Read(answer), "Mkt,Symbol,Expiry\r\n" + line(1) + line(2));
}

TEST_F(WatchCsv, AnExportThatCannotBeWrittenIsShown) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    answer = (folder / "no-such-folder" / "watch.csv").string();
    platform::ClearMessageBoxRecords();
    RightClick(0, "&Export>&Page");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kExportFailed});
    EXPECT_FALSE(fs::exists(answer));
}

TEST_F(WatchCsv, TheTemporaryWatchFileIsFoundAndDeletedEvenWhenReadOnly) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const std::string path = CMarketWatch::TempWatchFilePath(1);
    ASSERT_EQ(path.rfind(platform::RuntimeRoot().string(), 0), 0u);
    fs::remove(path);
    EXPECT_FALSE(CMarketWatch::HasTempWatchFile(1));
    std::ofstream(path) << "rows";
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(CMarketWatch::HasTempWatchFile(1));
    EXPECT_EQ(CMarketWatch::DeleteTempWatchFile(1), 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(CMarketWatch::DeleteTempWatchFile(1), 1);
}
