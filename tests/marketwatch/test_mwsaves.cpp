// The watch's saves to its store as an import, a reload, a lost connection and a late shutdown
// make them: what the store copies of the grid, how many requests the interface thread waits
// for, and the market-watch list the store writes, which belongs to the interface thread.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/applog.h"
#include "core/utility.h"
#include "marketwatch/marketwatch_cells.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

class WatchSaves : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        folder = platform::RuntimeRoot() / "saves";
        fs::create_directories(folder);
        platform::SetFileDialogHook([this](const platform::FileDialogRequest&) {
            return platform::FileDialogAnswer{!answer.empty(), answer, 1};
        });
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        WatchMenuFixture::TearDown();
    }
    // The requests that carried this watch's grid (its own saves).
    static std::vector<CRecordingStore::Saved> GridSaves() {
        std::vector<CRecordingStore::Saved> out;
        for (const CRecordingStore::Saved& s : CRecordingStore::Requests())
            if (s.withGrid) out.push_back(s);
        return out;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    fs::path folder;
    std::string answer;
};

}  // namespace

// Six contracts exported, erased and imported back: the import's saves reach the store as one
// request, which copies each imported row once (not every filled row once per row).
TEST_F(WatchSaves, AnImportIsOneSaveThatCopiesEachImportedRowOnce) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(6));
    answer = (folder / "six.csv").string();
    RightClick(0, "&Export>&Full ");
    ASSERT_TRUE(fs::exists(answer));
    boxAnswer = IDYES;
    RightClick(0, "Completel&y Erase MW1");
    ASSERT_EQ(RowToken(0), 0);
    CRecordingStore::Clear();

    grid->SelectRow(watch->RowAtPosition(0), 1);
    RightClick(0, "&Import");
    for (int p = 0; p < 6; ++p) EXPECT_EQ(RowToken(p), tokens[static_cast<size_t>(p)]) << p;
    const auto saves = GridSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].request.nFirstRow, 0);
    EXPECT_EQ(saves[0].copied, 6u);
    // The one save stored them all, lines included (no row posted its own line after it), and the
    // list counts them.
    platform::PumpMessages();
    EXPECT_TRUE(CRecordingStore::Lines().empty());
    EXPECT_EQ(CUtility::GetMarketWatchEntryValue(1), 6);
    for (int p = 0; p < 6; ++p) {
        MW_COMPOSITION line{};
        ASSERT_EQ(gApp.m_pDB->GetWatchRecord(1, static_cast<int16_t>(p), &line, 1), LDB_OK) << p;
        EXPECT_EQ(line.lToken, tokens[static_cast<size_t>(p)]) << p;
        EXPECT_EQ(line.iBookType, 1) << p;
    }
    // A single row's save copies that row alone.
    CRecordingStore::Clear();
    EXPECT_EQ(watch->SaveRows(2, 2, 1, 0, 0, 0, 0, 1), 1);
    ASSERT_EQ(GridSaves().size(), 1u);
    EXPECT_EQ(GridSaves()[0].copied, 1u);
}

// The first logon of a watch whose rows come from its portfolio file: every row is primed (no
// snapshot yet), and the reload's saves go as one request copying each row once.
TEST_F(WatchSaves, AFirstReloadPrimesEveryRowAndSavesThemAsOneRequest) {
    UseRowsMarket();
    const std::vector<int32_t> six = {70001, 70002, 70003, 70004, 70005, 70006};
    WriteUserSetting("PaneInfo", "1,6,MW1");
    const fs::path file = fs::path(CUtility::ToLocalPath(CUtility::GetPath(1, 13))) /
                          ("MW-" + std::to_string(kUser) + "CO.dat");
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << "RazeVuroMW\t101\n";
        for (size_t r = 0; r < six.size(); ++r) out << "1\t" << r << "\t1\t" << six[r] << "\t0\t0\n";
    }
    ASSERT_TRUE(LogOn());
    watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    grid = watch->GetGrid();
    for (int p = 0; p < 6; ++p) EXPECT_EQ(RowToken(p), six[static_cast<size_t>(p)]) << p;
    // The reload's request is the watch's first save; refresh answers arriving later save their
    // own row alone.
    const auto saves = GridSaves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves[0].request.nFirstRow, 0);
    EXPECT_EQ(saves[0].request.nLastRow, CMarketWatch::kMaxRows);
    EXPECT_EQ(saves[0].copied, 6u);
    for (size_t i = 1; i < saves.size(); ++i) {
        const MW_SAVE_REQUEST& r = saves[i].request;
        EXPECT_LE(saves[i].copied, static_cast<size_t>(std::abs(r.nLastRow - r.nFirstRow) + 1)) << i;
    }
    // The rows' snapshots were stored with it: the next logon fills them without priming.
    ldb_watch_info snap{};
    EXPECT_EQ(gApp.m_pDB->GetTokenMarketRecord(six[5], 1, 0, &snap, 1), LDB_OK);
}

// Late in shutdown the interface no longer answers the store: a watch closing then is told its
// rows were not saved, the list keeps it open as stored, and the log says why.
TEST_F(WatchSaves, ASaveTheInterfaceCanNoLongerCopyAnswersFailureAndIsLogged) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
    const std::string before = UserSetting("PaneInfo");
    ASSERT_EQ(CUtility::FindMarketWatchEntry(1), 0);
    platform::StopGuiService();
    const LRESULT saved = watch->SaveRows(0, grid->GetRowCount() - 1, 1, 1, 0, 0, 0, 1);
    platform::StartGuiService();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 1);  // not marked closed
    EXPECT_EQ(UserSetting("PaneInfo"), before);
    EXPECT_NE(Read(ApplicationLogPath()).find("rows of watch 1 not saved"), std::string::npos);
}

// A connection lost while the dealer renames a watch: the channel thread runs the log-off's
// saving, and the store writes a list the interface thread handed it (under the thread sanitizer
// the store never reads the session's list itself).
TEST_F(WatchSaves, ALostConnectionSavesTheListTheInterfaceHoldsWhileTheDealerRenames) {
    CAppSession::InstallNetHooks();
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
    ASSERT_EQ(CUtility::GetMarketWatchEntryValue(1), 2);
    host.CloseConnection();
    int renames = 0;
    ASSERT_TRUE(PumpUntil([&] {
        CUtility::RenameMarketWatch(2, renames++ % 2 ? "Desk A" : "Desk B");
        return gApp.m_bLoggedOn == 0;
    }));
    const std::string stored = UserSetting("PaneInfo");
    EXPECT_EQ(stored.rfind("1,2,MW1:2,0,", 0), 0u) << stored;
    const std::string name = stored.substr(std::string("1,2,MW1:2,0,").size());
    EXPECT_TRUE(name == "MW2" || name == "Desk A" || name == "Desk B") << stored;
}

// What other windows follow of the selected row: each of its texts whole, as the grid shows it
// (the instrument and symbol fill their fields but for the ending zero byte).
TEST_F(WatchSaves, TheSelectedContractCarriesTheSelectedRowsTextsWhole) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(6));
    const auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };
    for (int p = 0; p < 6; ++p) {
        const int row = watch->RowAtPosition(p);
        grid->SelectRow(row, 1);
        CONTRACT_SELECTION c{};
        gApp.m_Utility.GetSelectedContract(&c);
        const std::pair<std::string, int> texts[] = {
            {field(c.cInstrumentName, sizeof c.cInstrumentName), mwcells::kColInstrument},
            {field(c.cSymbol, sizeof c.cSymbol), mwcells::kColSymbol},
            {field(c.cExpiryDate, sizeof c.cExpiryDate), mwcells::kColExpiry},
            {field(c.cStrikePrice, sizeof c.cStrikePrice), mwcells::kColStrike},
            {field(c.cOptionType, sizeof c.cOptionType), mwcells::kColOptionType},
            {field(c.cCALevel, sizeof c.cCALevel), mwcells::kColCA}};
        for (const auto& [text, column] : texts) {
            std::string shown = grid->GetItemText(row, column);
            EXPECT_FALSE(shown.empty() && column <= mwcells::kColSymbol) << p << " " << column;
            EXPECT_EQ(text, shown) << p << " " << column;
        }
        EXPECT_EQ(field(c.cMarketLetter, sizeof c.cMarketLetter), "N") << p;
    }
}
