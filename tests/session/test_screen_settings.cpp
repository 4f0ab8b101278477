// Toolbar layout, market-watch panes and the theme screen size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "session/config.h"
#include "core/registry.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kScreenUsers = kUserSettingsKey;

// A toolbar of buttons by command id (0 a separator) with hidden flags and a place.
class FakeToolbar : public IMainToolbar {
public:
    struct Button {
        int id;
        bool hidden;
    };
    std::vector<Button> buttons;
    RECT rect{0, 0, 100, 20};
    RECT frame{0, 0, 1600, 1200};
    bool floating = false;
    std::vector<std::string> log;

    bool Exists() const override { return true; }
    bool IsVisible() const override { return true; }
    int GetButtonCount() const override { return static_cast<int>(buttons.size()); }
    int GetCommandAt(int i) const override { return buttons[static_cast<size_t>(i)].id; }
    int CommandToIndex(int command) const override {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].id == command) return static_cast<int>(i);
        }
        return -1;
    }
    void MoveButton(int from, int to) override {
        Button b = buttons[static_cast<size_t>(from)];
        buttons.erase(buttons.begin() + from);
        buttons.insert(buttons.begin() + std::min(to, static_cast<int>(buttons.size())), b);
    }
    void HideButton(int command, bool hide) override {
        const int i = CommandToIndex(command);
        if (i >= 0) buttons[static_cast<size_t>(i)].hidden = hide;
    }
    bool IsButtonHidden(int i) const override { return buttons[static_cast<size_t>(i)].hidden; }
    RECT GetWindowRect() const override { return rect; }
    bool IsFloating() const override { return floating; }
    void Float(POINT at, DWORD align) override {
        floating = true;
        log.push_back("float " + std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(align));
    }
    void Dock(UINT bar) override {
        floating = false;
        log.push_back("dock " + std::to_string(bar));
    }
    RECT GetFrameRect() const override { return frame; }
};

class ScreenSettingsTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        gApp.m_MarketSession[1].m_nUserId = 25;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        CAppRegistry::SetMainToolbar(&toolbar);
        CAppRegistry::SetScreenSizeOverride(1280, 1024);
    }
    void TearDown() override {
        CAppRegistry::SetMainToolbar(nullptr);
        CAppRegistry::SetScreenSizeOverride(0, 0);
        SettingsFixture::TearDown();
    }
    FakeToolbar toolbar;
};

TEST_F(ScreenSettingsTest, ToolbarButtonsDropDoubleSeparatorAndComeBackInOrder) {
    toolbar.buttons = {{101, false}, {0, false}, {0, false}, {202, true}};
    toolbar.floating = true;
    toolbar.rect = RECT{1050, 230, 1400, 260};
    CAppRegistry reg;
    reg.WriteToolbarSettings(1);
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "ToolButtons"), "101,0,-202");
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "ToolPos"), "230,1050,260,1400");
    EXPECT_TRUE(platform::MessageBoxRecords().empty());

    // Reading into a shuffled toolbar restores the order and the hidden flag, and floats it back.
    toolbar.buttons = {{202, false}, {0, false}, {101, false}};
    toolbar.floating = true;
    reg.ReadToolbarSettings(1);
    ASSERT_EQ(toolbar.buttons.size(), 3u);
    EXPECT_EQ(toolbar.buttons[0].id, 101);
    EXPECT_EQ(toolbar.buttons[2].id, 202);
    EXPECT_TRUE(toolbar.buttons[2].hidden);
    ASSERT_FALSE(toolbar.log.empty());
    EXPECT_EQ(toolbar.log.back(), "float 1050,230 " + std::to_string(CBRS_ALIGN_LEFT));
}

TEST_F(ScreenSettingsTest, DockedToolbarIsStoredNegatedAndDocksAtTheTop) {
    toolbar.buttons = {{101, false}};
    toolbar.floating = false;
    toolbar.rect = RECT{0, 900, 300, 930};  // docked low on the screen
    CAppRegistry reg;
    reg.WriteToolbarSettings(1);
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "ToolPos"), "-900,0,930,300");
    reg.ReadToolbarSettings(1);
    // Floated, docked back at the bottom (top below half the screen), then at the top by "ToolPos".
    const std::vector<std::string> expected = {"float 0,0 " + std::to_string(CBRS_ALIGN_TOP),
                                               "dock " + std::to_string(AFX_IDW_DOCKBAR_BOTTOM),
                                               "dock " + std::to_string(AFX_IDW_DOCKBAR_TOP)};
    EXPECT_EQ(toolbar.log, expected);

    // A stored rectangle outside the frame is ignored; no comma leaves the toolbar as step 4 put it.
    CAppRegistry().WriteUserValue("ToolPos", "10,5000,40,5300", 1);
    toolbar.log.clear();
    toolbar.floating = true;
    reg.ReadToolbarSettings(1);
    EXPECT_TRUE(toolbar.log.empty());
    CAppRegistry().WriteUserValue("ToolPos", "", 1);
    reg.ReadToolbarSettings(1);
    EXPECT_TRUE(toolbar.log.empty());
}

TEST_F(ScreenSettingsTest, FailedToolbarStoreShowsMessage) {
    toolbar.buttons = {{101, false}};
    gApp.m_MarketSession[1].m_nUserId = 25;
    CAppRegistry reg;
    reg.WriteToolbarSettings(5);  // no such market: the writes fail
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Couldn't store toolbar settings!");
}

TEST_F(ScreenSettingsTest, PaneInfoDefaultParseAndSave) {
    CAppRegistry reg;
    // Missing: the default list is used and stored, result 0.
    {
        CRegistry k(HKEY_CURRENT_USER, (kScreenUsers + "\\CO").c_str(), "25", TRUE);
    }
    EXPECT_EQ(reg.LoadPaneInfo(1), 0);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][1], 0);
    EXPECT_EQ(gApp.m_strMarketWatchName[0], "MW1");
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "PaneInfo"), "1,0,MW1");

    CAppRegistry().WriteUserValue("PaneInfo", "3,0,Banks:1,7,MW1", 1);
    EXPECT_EQ(reg.LoadPaneInfo(1), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 3);
    EXPECT_EQ(gApp.m_strMarketWatchName[0], "Banks");
    EXPECT_EQ(gApp.m_MarketWatchList[1][0], 1);
    EXPECT_EQ(gApp.m_MarketWatchList[1][1], 7);
    EXPECT_EQ(gApp.m_strMarketWatchName[1], "MW1");

    // More than five entries: the list keeps five.
    CAppRegistry().WriteUserValue("PaneInfo", "1,0,A:2,0,B:3,0,C:4,0,D:5,0,E:6,0,F", 1);
    EXPECT_EQ(reg.LoadPaneInfo(1), 1);
    EXPECT_EQ(gApp.m_strMarketWatchName[4], "E");
    // An entry missing its second number does not shift the others.
    CAppRegistry().WriteUserValue("PaneInfo", "1,X:2,0,B", 1);
    EXPECT_EQ(reg.LoadPaneInfo(1), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 2);
    EXPECT_EQ(gApp.m_strMarketWatchName[0], "B");

    // Saving: all five, or nothing when the first is free; separators in a name are not stored.
    for (int i = 0; i < 5; ++i) {
        gApp.m_MarketWatchList[static_cast<size_t>(i)] = {i + 1, 0};
        gApp.m_strMarketWatchName[static_cast<size_t>(i)] = "MW" + std::to_string(i + 1);
    }
    gApp.m_strMarketWatchName[2] = "a,b:c";
    EXPECT_EQ(reg.SavePaneInfo(1), 1);
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "PaneInfo"), "1,0,MW1:2,0,MW2:3,0,a_b_c:4,0,MW4:5,0,MW5");
    EXPECT_EQ(reg.LoadPaneInfo(1), 1);
    EXPECT_EQ(gApp.m_strMarketWatchName[3], "MW4");
    gApp.m_MarketWatchList[0][0] = 0;
    EXPECT_EQ(reg.SavePaneInfo(1), 1);
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "PaneInfo"), "");
}

TEST_F(ScreenSettingsTest, PaneInfoOfAnotherUserKeepsNothingOfTheFirst) {
    CAppRegistry reg;
    CAppRegistry().WriteUserValue("PaneInfo", "1,0,A:2,0,B:3,0,C", 1);
    ASSERT_EQ(reg.LoadPaneInfo(1), 1);
    ASSERT_EQ(gApp.m_strMarketWatchName[2], "C");

    // A user with a shorter list: the entries it does not fill are free.
    gApp.m_MarketSession[1].m_nUserId = 26;
    CAppRegistry().WriteUserValue("PaneInfo", "5,0,X", 1);
    EXPECT_EQ(reg.LoadPaneInfo(1), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 5);
    EXPECT_EQ(gApp.m_strMarketWatchName[0], "X");
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(gApp.m_MarketWatchList[i][0], 0) << i;
        EXPECT_EQ(gApp.m_strMarketWatchName[i], "") << i;
    }

    // A user without any settings yet gets the default list, not the previous user's.
    gApp.m_MarketSession[1].m_nUserId = 27;
    EXPECT_EQ(reg.LoadPaneInfo(1), 0);
    EXPECT_EQ(gApp.m_strPaneInfo, "1,0,MW1");
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 1);
    EXPECT_EQ(gApp.m_strMarketWatchName[0], "MW1");
    EXPECT_EQ(gApp.m_MarketWatchList[1][0], 0);
}

TEST_F(ScreenSettingsTest, ThemeResolutionFactors) {
    gApp.m_nDefaultMarket = 1;
    CAppRegistry reg;
    // No theme folder: against 800 x 600, and the standard size stored.
    EXPECT_EQ(reg.CheckThemeResolution(1), 1);
    EXPECT_FLOAT_EQ(gApp.m_fThemeXFactor, 1.6f);
    EXPECT_NEAR(gApp.m_fThemeYFactor, 1.7067f, 1e-4);
    EXPECT_EQ(StoredValue(kApplicationSettingsKey, "StdThmX"), "1280");
    EXPECT_EQ(StoredValue(kApplicationSettingsKey, "StdThmY"), "1024");
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "SM_CXSCREEN"), "1280");
    EXPECT_EQ(gApp.m_nThemeScreenWidth, 1280);

    // Standard theme file present, "StdThmX" 1024 and "StdThmY" empty: 800 x 600.
    const fs::path theme = fs::path(CUtility::ToLocalPath("C:\\ZortCOData-KWL\\Theme"));
    fs::create_directories(theme);
    std::ofstream(theme / "ZortCO Standard.thm") << "x";
    {
        CRegistry k(HKEY_CURRENT_USER, kApplicationSettingsKey, "", TRUE);
        k.WriteString("StdThmX", "1024");
        k.DeleteValue("StdThmY");
    }
    EXPECT_EQ(reg.CheckThemeResolution(1), 1);
    EXPECT_FLOAT_EQ(gApp.m_fThemeXFactor, 1.6f);
    EXPECT_EQ(StoredValue(kApplicationSettingsKey, "StdThmY"), "");  // created empty

    // The user's own theme folder: against the user's stored screen.
    fs::create_directories(theme / "User25CO");
    CAppRegistry().WriteUserValue("SM_CXSCREEN", "640", 1);
    CAppRegistry().WriteUserValue("SM_CYSCREEN", "", 1);
    EXPECT_EQ(reg.CheckThemeResolution(1), 1);
    EXPECT_FLOAT_EQ(gApp.m_fThemeXFactor, 2.0f);
    EXPECT_NEAR(gApp.m_fThemeYFactor, 1024.0f / 600.0f, 1e-4);
    EXPECT_EQ(StoredValue(kScreenUsers + "\\CO\\25", "SM_CXSCREEN"), "1280");

    EXPECT_EQ(reg.WriteScreenSize(1), 1);
    EXPECT_EQ(reg.WriteScreenSize(3), 0);
}

}  // namespace
