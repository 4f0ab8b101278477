// What a market watch keeps of the dealer's layout: the registry values written at log-off and read
// at the next logon, the frame's container value, and what each log-off decision saves.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ldb/razevurodb.h"
#include "tests/marketwatch/marketwatch_fixture.h"

using namespace mwtest;

namespace {

class MarketWatchSettings : public MarketWatchFixture {};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsLayoutText(const std::string& text) {
    return std::regex_match(text, std::regex(R"(\d+:-?\d+(,\d+:-?\d+)*)"));
}

}  // namespace

TEST_F(MarketWatchSettings, TheLayoutSurvivesALogOffAndANewLogon) {
    ASSERT_TRUE(LogOn());
    CMarketWatch* watch = Watch(0);
    CGridCtrl* grid = watch->GetGrid();
    // The dealer drags "LTP" to the front, widens "Symbol", hides the grid lines and moves the frame.
    grid->MoveColumn(15, 0);
    grid->SetColumnWidth(1, 150);
    watch->ToggleGridLines();
    ASSERT_EQ(watch->AreGridLinesShown(), 0);
    CMDIChild* frame = watch->GetFrame();
    frame->MoveWindow(40, 70, 520, 260);
    std::string layout;
    grid->GetColumnLayout(layout);
    RECT moved{};
    frame->GetWindowRect(&moved);
    ASSERT_TRUE(LogOff());
    EXPECT_EQ(UserSetting("MWColSettingsUser-MW1"), layout);
    EXPECT_TRUE(IsLayoutText(layout)) << layout;
    // The first column at its built-in width (widened to its title), after the moved one.
    EXPECT_EQ(layout.rfind("15:80,0:", 0), 0u) << layout;
    EXPECT_NE(layout.find(",1:150,"), std::string::npos) << layout;
    EXPECT_EQ(UserSetting("MWGridSettings-MW1"), "0");
    // The watch's last save gives an empty watch a row count of 1.
    EXPECT_EQ(UserSetting("PaneInfo"), "1,1,MW1");
    // The frame's place, its caption, title, tab bar and tab, and the grid lines by window slot.
    std::ostringstream place;
    place << moved.left << ',';
    const std::string container = CurrentUserSetting("MW_CONTAINER");
    EXPECT_EQ(container.rfind(place.str(), 0), 0u) << container;
    EXPECT_TRUE(std::regex_match(container, std::regex(R"(-?\d+,-?\d+,-?\d+,-?\d+\|[01]\|[^|]+\|1\|0\|)")))
        << container;
    EXPECT_EQ(CurrentUserSetting("MW0"), "0|");

    ASSERT_TRUE(LogOn());
    watch = Watch(0);
    std::string again;
    watch->GetGrid()->GetColumnLayout(again);
    EXPECT_EQ(again, layout);
    EXPECT_EQ(watch->AreGridLinesShown(), 0);
    // The frame comes back as wide and high as it was, at its column.
    RECT now{};
    watch->GetFrame()->GetWindowRect(&now);
    EXPECT_EQ(now.left, moved.left);
    EXPECT_EQ(now.right, moved.right);
    EXPECT_EQ(now.bottom - now.top, moved.bottom - moved.top);
}

TEST_F(MarketWatchSettings, AUserLayoutEqualToTheRecordedDefaultGivesTheBuiltInWidths) {
    // Watch 1's stored layout is the recorded default, watch 2's its own.
    const std::string recorded = "0:30,1:30,2:30";
    WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2");
    WriteUserSetting("MWColSettingsDefault", recorded);
    WriteUserSetting("MWColSettingsUser-MW1", recorded);
    std::string own = "2:90,0:45,1:66";
    for (int c = 3; c < 36; ++c) own += "," + std::to_string(c) + ":50";
    WriteUserSetting("MWColSettingsUser-MW2", own);
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 2);
    // The built-in widths (the first at least 64, as wide as its title needs).
    EXPECT_GE(Watch(0)->GetGrid()->GetColumnWidth(0), 64);
    EXPECT_EQ(Watch(0)->GetGrid()->GetColumnWidth(1), 111);
    EXPECT_EQ(Watch(1)->GetGrid()->GetColumnWidth(0), 45);
    EXPECT_EQ(Watch(1)->GetGrid()->GetColumnWidth(2), 90);
    EXPECT_EQ(Watch(1)->GetGrid()->GetColumnOrderArray().front(), 2);
    // A recorded default that is there but empty takes the first watch's layout; a missing one is not made.
    EXPECT_EQ(UserSetting("MWColSettingsDefault"), recorded);
    ASSERT_TRUE(LogOff());
    WriteUserSetting("MWColSettingsDefault", "");
    ASSERT_TRUE(LogOn());
    const std::string stored = UserSetting("MWColSettingsDefault");
    EXPECT_TRUE(IsLayoutText(stored)) << stored;
    // The built-in widths (the first widened to its title).
    EXPECT_EQ(stored.rfind("0:", 0), 0u) << stored;
    EXPECT_NE(stored.find(",1:111,2:86,3:61,"), std::string::npos) << stored;
}

TEST_F(MarketWatchSettings, TheContainerValueIsStoredInItsSyntaxAndABlankOneTakesTheDefault) {
    ASSERT_TRUE(LogOn());
    CMarketWatch* watch = Watch(0);
    CMDIChild* frame = watch->GetFrame();
    frame->MoveWindow(10, 30, 610, 330);
    RECT stored{};
    frame->GetWindowRect(&stored);
    ASSERT_EQ(watch->SaveSettings(), 1);
    const std::string container = CurrentUserSetting("MW_CONTAINER");
    EXPECT_TRUE(std::regex_match(container, std::regex(R"(-?\d+,-?\d+,-?\d+,-?\d+\|[01]\|[^|]+\|[01]\|\d+\|)")))
        << container;
    EXPECT_EQ(CurrentUserSetting("MW0"), watch->AreGridLinesShown() ? "1|" : "0|");
    // Read back, it puts the frame where it was.
    frame->MoveWindow(100, 100, 300, 200);
    ASSERT_EQ(watch->LoadSettings(0), 1);
    RECT restored{};
    frame->GetWindowRect(&restored);
    EXPECT_EQ(restored.left, stored.left);
    EXPECT_EQ(restored.top, stored.top);
    EXPECT_EQ(restored.right, stored.right);
    EXPECT_EQ(restored.bottom, stored.bottom);

    // A value of one blank is replaced by the default, which the frame then takes.
    WriteCurrentUserSetting("MW_CONTAINER", " ");
    ASSERT_EQ(watch->LoadSettings(0), 1);
    EXPECT_EQ(CurrentUserSetting("MW_CONTAINER"), CMarketWatch::kContainerDefault);
    std::string title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, " ");
    EXPECT_EQ(frame->AreTabsVisible(), 1);
    EXPECT_EQ(watch->AreGridLinesShown(), 1);
}

TEST_F(MarketWatchSettings, EachLogOffDecisionSavesWhatItShouldForItsMarket) {
    ASSERT_TRUE(LogOn());
    CMarketWatch* watch = Watch(0);
    watch->ToggleGridLines();
    const int last = watch->GetGrid()->GetRowCount() - 1;
    // The portfolio file the store wrote for this user and market.
    const std::filesystem::path backup = CUtility::ToLocalPath(CUtility::GetPath(1, 13));
    std::filesystem::create_directories(backup);
    const std::string portfolio = "RazeVuroMW\n1,0,1001,1,0,0\n";
    std::ofstream(backup / "MW-25CO.dat", std::ios::binary) << portfolio;
    const std::filesystem::path temp = CUtility::ToLocalPath(CUtility::GetPath(1, 7) + "\\MWTemp.dat");

    struct Saved {
        int saveFile;
        int market;
    };
    const struct Case {
        int code;
        int market;
        bool connectionLost;
        bool stored;
        std::vector<Saved> rows;
        int discard;
    } cases[] = {
        {1, 1, false, true, {{0, 1}, {1, 1}}, 0},
        {2, 0, false, true, {{1, 0}}, 0},
        {3, 1, false, false, {}, 0},
        {4, 1, false, true, {}, 0},
        {6, 1, false, true, {}, 0},
        {5, 1, true, false, {}, 0},  // a lost connection discards nothing
        {5, 1, false, false, {}, 1},  // the dealer's No
    };
    for (const Case& c : cases) {
        const std::string key = CAppRegistry::MarketUserPath(c.market) + "\\" + (c.market == 1 ? "25" : "0");
        CRegistry(HKEY_CURRENT_USER, key.c_str(), "", TRUE).WriteString("MWGridSettings-MW1", "old");
        CRecordingStore::Clear();
        // A stored composition line of the current market, which code 1 empties.
        ldb_watch_composition line{};
        line.iLine1 = 1;
        line.iLine2 = 1;
        ASSERT_EQ(gApp.m_pDB->AddWatchCompLine(line, 1, 1), LDB_OK) << c.code;
        gApp.m_bConnectionLossRunning = c.connectionLost ? 1 : 0;
        // The log-off's saving goes on past the watches to the other windows.
        EXPECT_EQ(gApp.m_Utility.SaveUserSettings(static_cast<int16_t>(c.market), c.code), 1) << c.code;
        gApp.m_bConnectionLossRunning = 0;
        EXPECT_EQ(StoredValue(key, "MWGridSettings-MW1"), c.stored ? "0" : "old") << c.code;
        const auto requests = CRecordingStore::Requests();
        ASSERT_EQ(requests.size(), c.rows.size()) << c.code;
        for (size_t i = 0; i < requests.size(); ++i) {
            const MW_SAVE_REQUEST& r = requests[i].request;
            EXPECT_EQ(r.bSaveFile, c.rows[i].saveFile) << c.code;
            EXPECT_EQ(r.nMarket, c.rows[i].market) << c.code;
            EXPECT_EQ(r.nWatch, 1) << c.code;
            EXPECT_EQ(r.nFirstRow, 0) << c.code;
            EXPECT_EQ(r.nLastRow, last) << c.code;
            EXPECT_EQ(r.bClosing + r.bClear + r.bReload, 0) << c.code;
            EXPECT_TRUE(requests[i].withGrid) << c.code;
        }
        EXPECT_EQ(watch->GetDiscardFlag(), c.discard) << c.code;
        // The watch read the settings-saved flag and cleared it.
        EXPECT_EQ(gApp.m_bSettingsSave.load(), 0) << c.code;
        if (c.code == 1) {
            // Emptied, then the watch's save wrote one line per grid row: the earlier line went.
            std::vector<ldb_watch_composition> lines;
            ASSERT_EQ(gApp.m_pDB->GetWatchRecords(1, 0, lines, 1, 1000), LDB_OK);
            EXPECT_EQ(static_cast<int>(lines.size()), last + 1);
            for (const auto& l : lines) EXPECT_EQ(l.iBookType, -1);
            EXPECT_EQ(ReadFile(temp), portfolio);
        }
    }

    // At the log-off the discarded changes travel in the watch's last save.
    CRecordingStore::Clear();
    ASSERT_TRUE(LogOff());
    const auto requests = CRecordingStore::Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().request.bReload, 1);
    EXPECT_EQ(requests.back().request.bSaveFile, 1);
}
