// The full message window over messages stored in a temporary per-user database: paging with
// the keys, whole messages per page, the offline filter narrowing the pages, the export of what is
// shown, the menu's greyed items, the download notice, the tab strip and the grid-line setting.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/theme.h"
#include "messages/fullmessagewindow.h"
#include "net/messageserver.h"
#include "platform/commondlg.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "tests/messages/message_fixture.h"

using namespace messagetest;
using shelltest::WaitFor;

namespace {

constexpr int kRows = 20;

class FullMessageWindowTest : public MessageWindowFixture {
protected:
    void SetUp() override {
        MessageWindowFixture::SetUp();
        gApp.m_nFullMessageRows = kRows;
        CFullMessageWindow::Register();
        registered.push_back("CFullMessageWindow");
        CAppFactory factory;
        frame = factory.CreateFullMessageWindow(1);
        ASSERT_NE(frame, nullptr);
        window = dynamic_cast<CFullMessageWindow*>(frame->GetView());
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(gApp.GetWindow(WT_FULL_MESSAGE, 0), window);
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        platform::SetPopupMenuHook(nullptr);
        MessageWindowFixture::TearDown();
    }
    // n single-line messages "message 1" .. "message n", a second apart.
    void StoreNumbered(int n) {
        std::vector<MESSAGE_AREA_RECORD> records;
        for (int i = 1; i <= n; ++i) records.push_back(Message(1000 + i, "SYS", {"message " + std::to_string(i)}));
        Store(records);
    }
    void Open() { window->SendMessage(WM_OPEN_WINDOW, 0, 0); }
    void Key(UINT vk) { window->SendMessage(WM_KEYDOWN, vk, 0); }
    std::vector<std::string> Numbered(int first, int last) {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) out.push_back("message " + std::to_string(i));
        return out;
    }
    // Every row of the grid, empty ones too.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int r = 0; r < window->GetGrid()->GetRowCount(); ++r) out.push_back(window->GetGrid()->GetItemText(r, 0));
        return out;
    }

    CMDIChild* frame = nullptr;
    CFullMessageWindow* window = nullptr;
};

TEST_F(FullMessageWindowTest, PagesMoveByWholePagesAndStopAtTheOldestMessage) {
    StoreNumbered(25);
    Open();
    EXPECT_EQ(window->GetGrid()->GetRowCount(), kRows);
    EXPECT_EQ(window->GetPageLines(), Numbered(6, 25));  // the newest page

    Key(VK_PRIOR);
    EXPECT_EQ(window->GetPageLines(), Numbered(1, 20));
    EXPECT_TRUE(window->IsAtOldest());
    Key(VK_PRIOR);  // nothing older
    EXPECT_EQ(window->GetPageLines(), Numbered(1, 20));

    Key(VK_NEXT);  // the next page starts with the message at the bottom
    EXPECT_EQ(window->GetPageLines(), Numbered(20, 25));
    EXPECT_FALSE(window->IsAtOldest());
    EXPECT_EQ(Rows()[6], "");
    Key(VK_NEXT);  // no newer message: the page stays
    EXPECT_EQ(window->GetPageLines(), Numbered(20, 25));

    Key(VK_END);
    EXPECT_EQ(window->GetPageLines(), Numbered(6, 25));
    Key(VK_HOME);
    EXPECT_EQ(window->GetPageLines(), Numbered(1, 20));
    EXPECT_TRUE(window->IsAtOldest());
}

TEST_F(FullMessageWindowTest, APageHoldsOnlyWholeMessages) {
    // 9 messages of 3 lines: 27 lines for 20 rows.
    std::vector<MESSAGE_AREA_RECORD> records;
    for (int i = 1; i <= 9; ++i) {
        const std::string n = std::to_string(i);
        records.push_back(Message(1000 + i, "ORD", {n + "a", n + "b", n + "c"}));
    }
    Store(records);
    Open();
    // The newest six whole messages fill 18 rows; the rest stay empty.
    const std::vector<std::string> page = window->GetPageLines();
    ASSERT_EQ(page.size(), 18u);
    EXPECT_EQ(page.front(), "4a");
    EXPECT_EQ(page.back(), "9c");
    EXPECT_EQ(Rows()[18], "");

    Key(VK_HOME);  // from the oldest: messages 1..6, message 7 is not split over the page's end
    const std::vector<std::string> oldest = window->GetPageLines();
    ASSERT_EQ(oldest.size(), 18u);
    EXPECT_EQ(oldest.front(), "1a");
    EXPECT_EQ(oldest.back(), "6c");
    Key(VK_NEXT);  // the message that did not fit starts the next page
    EXPECT_EQ(window->GetPageLines().front(), "7a");
    EXPECT_EQ(window->GetPageLines().back(), "9c");
}

TEST_F(FullMessageWindowTest, TheOfflineFilterNarrowsThePagesAndTheFullLines) {
    std::vector<MESSAGE_AREA_RECORD> records;
    for (int i = 1; i <= 30; ++i) {
        const char* category = i % 3 == 0 ? "TRD" : "ORD";
        records.push_back(Message(1000 + i, category, {std::string(category) + " " + std::to_string(i)}));
    }
    Store(records);
    auto trades = std::make_unique<Filter>();
    trades->strMarket = "CO";
    trades->strCategory = "TRD";
    trades->strInstrument = "ALL";
    trades->strOptionType = "ALL";
    window->GetFilter().AddFilter(std::move(trades));
    Open();
    std::vector<std::string> expected;
    for (int i = 3; i <= 30; i += 3) expected.push_back("TRD " + std::to_string(i));
    EXPECT_EQ(window->GetPageLines(), expected);
    EXPECT_EQ(window->GetFullLines(), expected);

    // Escape hides the window and drops the filter: the next opening shows everything.
    frame->ShowChild(1);
    Key(VK_ESCAPE);
    EXPECT_TRUE(window->GetFilter().GetFilters().empty());
    Open();
    EXPECT_EQ(window->GetPageLines().size(), static_cast<size_t>(kRows));
    EXPECT_EQ(window->GetFullLines().size(), 30u);
}

TEST_F(FullMessageWindowTest, ExportOfThePageWritesTheShownLinesTopToBottom) {
    StoreNumbered(25);
    Open();
    Key(VK_PRIOR);
    const std::string path = (home.path() / "page.txt").string();
    std::string offered;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        offered = r.fileName;
        return platform::FileDialogAnswer{true, path, 1};
    });
    window->SendMessage(WM_COMMAND, CFullMessageWindow::kExportPage, 0);
    EXPECT_NE(offered.find("FullMessageWindow DataExport.txt"), std::string::npos) << offered;
    std::ifstream in(path);
    std::vector<std::string> written;
    for (std::string line; std::getline(in, line);) written.push_back(line);
    EXPECT_EQ(written, window->GetPageLines());
    EXPECT_EQ(written, Numbered(1, 20));

    // A selection exports its rows; the full export every stored line.
    window->GetGrid()->SelectBlock(2, 0, 4, 0);
    window->SendMessage(WM_COMMAND, CFullMessageWindow::kExportSelection, 0);
    std::ifstream again(path);
    written.clear();
    for (std::string line; std::getline(again, line);) written.push_back(line);
    EXPECT_EQ(written, Numbered(3, 5));
    window->SendMessage(WM_COMMAND, CFullMessageWindow::kExportFull, 0);
    std::ifstream full(path);
    written.clear();
    for (std::string line; std::getline(full, line);) written.push_back(line);
    EXPECT_EQ(written, Numbered(1, 25));
}

TEST_F(FullMessageWindowTest, AnExportThatCannotOpenItsFileSaysSo) {
    StoreNumbered(3);
    Open();
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) {
        return platform::FileDialogAnswer{true, (home.path() / "no-such-folder" / "x.txt").string(), 1};
    });
    window->SendMessage(WM_COMMAND, CFullMessageWindow::kExportPage, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR ! File Could not be opened for Saving Messages "});
}

TEST_F(FullMessageWindowTest, SelectionItemsAreGreyWithoutABlock) {
    StoreNumbered(3);
    Open();
    std::vector<platform::PopupMenuItem> offered;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        offered = r.items;
        return 0u;
    });
    auto greyed = [&](UINT id) {
        for (const auto& item : offered) {
            if (item.id == id) return (item.flags & MF_GRAYED) != 0;
        }
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    window->ShowContextMenu(0);
    EXPECT_TRUE(greyed(CFullMessageWindow::kCopySelection));
    EXPECT_TRUE(greyed(CFullMessageWindow::kExportSelection));
    EXPECT_TRUE(greyed(CFullMessageWindow::kPrintSelection));
    EXPECT_FALSE(greyed(CFullMessageWindow::kExportPage));
    window->GetGrid()->SelectBlock(0, 0, 1, 0);
    window->ShowContextMenu(0);
    EXPECT_FALSE(greyed(CFullMessageWindow::kExportSelection));
    // E shows the export items alone.
    Key('E');
    EXPECT_EQ(offered.size(), 3u);
}

TEST_F(FullMessageWindowTest, DuringTheMessageDownloadOnlyTheNoticeIsShown) {
    StoreNumbered(25);
    gApp.m_bDownloadRunning = 1;
    Open();
    EXPECT_EQ(window->GetGrid()->GetItemText(0, 0), "Full Message Display - Download in Progress");
    EXPECT_EQ(window->GetGrid()->GetItemAlign(0, 0), 6);  // centred
    for (int r = 1; r < kRows; ++r) EXPECT_EQ(window->GetGrid()->GetItemText(r, 0), "");
    Key(VK_HOME);  // the keys do nothing meanwhile
    EXPECT_EQ(window->GetGrid()->GetItemText(0, 0), "Full Message Display - Download in Progress");
    EXPECT_TRUE(window->GetPageLines().empty());

    // The end of the download reopens the window on the newest page.
    gApp.m_bDownloadRunning = 0;
    Open();
    EXPECT_EQ(window->GetGrid()->GetItemAlign(0, 0), 0);
    EXPECT_EQ(window->GetPageLines(), Numbered(6, 25));
}

TEST_F(FullMessageWindowTest, OneMarketGivesOneTabAndTheMarketKeyReloadsIt) {
    StoreNumbered(5);
    Open();
    ASSERT_NE(window->GetTabs(), nullptr);
    EXPECT_EQ(window->GetTabs()->GetItemCount(), 1);
    EXPECT_EQ(window->GetMarket(), 1);
    Store({Message(2000, "SYS", {"message 6"})});
    Key('N');
    EXPECT_TRUE(WaitFor([&] { return window->GetPageLines().size() == 6u; }));
    EXPECT_EQ(window->GetMarket(), 1);
    EXPECT_EQ(window->GetTabs()->GetItemCount(), 1);
}

TEST_F(FullMessageWindowTest, GridLinesSurviveSavingAndLoadingTheSettings) {
    Open();
    EXPECT_FALSE(window->AreGridLinesShown());
    Key('G');
    EXPECT_TRUE(window->AreGridLinesShown());
    EXPECT_EQ(window->GetGrid()->GetGridLineColor(), RGB(0xC0, 0xC0, 0xC0));
    ASSERT_EQ(window->SaveSettings(), 1);
    Key('G');
    EXPECT_FALSE(window->AreGridLinesShown());
    ASSERT_EQ(window->LoadSettings(0), 1);
    EXPECT_TRUE(window->AreGridLinesShown());
}

TEST_F(FullMessageWindowTest, AnEmptyStoreLeavesTheGridEmptyAndThePagingKeysIdle) {
    Open();
    EXPECT_TRUE(window->IsPageEmpty());
    Key(VK_HOME);
    Key(VK_PRIOR);
    EXPECT_TRUE(window->GetPageLines().empty());
    EXPECT_FALSE(window->IsAtOldest());
}

TEST_F(FullMessageWindowTest, TheMessageServersDownloadShowsTheNoticeInAnOpenWindowAndItsEndReopensIt) {
    StoreNumbered(25);
    frame->ShowChild(1);
    Open();
    ASSERT_EQ(window->GetPageLines(), Numbered(6, 25));
    CMessageServer server;
    server.SendDownloadRequest(0, 1, 1);
    EXPECT_EQ(gApp.m_bDownloadRunning, 1);
    EXPECT_EQ(window->GetGrid()->GetItemText(0, 0), "Full Message Display - Download in Progress");
    EXPECT_TRUE(window->GetPageLines().empty());

    // The download's trailer (7031): the window reloads what the store now holds.
    Store({Message(3000, "SYS", {"message 26"})});
    uint8_t trailer[40] = {};
    const int16_t code = 7031;
    std::memcpy(trailer + 10, &code, 2);
    MESSAGE_HOLDER holder;
    ASSERT_NE(server.GetProcessor(1), nullptr);
    server.GetProcessor(1)->OnMessageServerData(trailer, sizeof trailer, &holder);
    EXPECT_EQ(gApp.m_bDownloadRunning, 0);
    EXPECT_TRUE(WaitFor([&] { return window->GetPageLines() == Numbered(7, 26); }));
}

TEST_F(FullMessageWindowTest, TheWindowCommandShowsAndHidesTheWindowButNotDuringTheDownload) {
    StoreNumbered(3);
    EXPECT_FALSE(window->IsWindowVisible());
    gApp.m_bDownloadRunning = 1;
    CFullMessageWindow::RunWindowCommand();
    EXPECT_FALSE(window->IsWindowVisible());
    gApp.m_bDownloadRunning = 0;

    CFullMessageWindow::RunWindowCommand();
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(gApp.m_bFullMessageRefresh, 1);
    EXPECT_TRUE(WaitFor([&] { return window->GetPageLines() == Numbered(1, 3); }));
    CFullMessageWindow::RunWindowCommand();
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_EQ(gApp.m_bFullMessageRefresh, 0);

    // Around a log-off the window opened by the command is closed, then opened again.
    CFullMessageWindow::RunWindowCommand();
    ASSERT_TRUE(window->IsWindowVisible());
    CFullMessageWindow::RefreshAfterLogonChange();
    EXPECT_FALSE(window->IsWindowVisible());
    CFullMessageWindow::RefreshAfterLogonChange();
    EXPECT_TRUE(window->IsWindowVisible());
}

// A market's log-off clears and hides the open window: its filters go, and the command flag with
// them, so the next logon does not reopen it by itself. A hidden window stays hidden.
TEST_F(FullMessageWindowTest, ALogOffHidesTheOpenWindowAndDropsItsFilters) {
    StoreNumbered(3);
    CFullMessageWindow::RunWindowCommand();
    ASSERT_TRUE(window->IsWindowVisible());
    window->GetFilter().AddFilter(std::make_unique<Filter>());
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_Utility.LogOffMarket(1);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_TRUE(window->GetFilter().GetFilters().empty());
    EXPECT_EQ(gApp.m_bFullMessageRefresh, 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);

    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_Utility.LogOffMarket(1);
    EXPECT_FALSE(window->IsWindowVisible());
    CFullMessageWindow::RefreshAfterLogonChange();
    EXPECT_FALSE(window->IsWindowVisible());
}

}  // namespace

TEST_F(FullMessageWindowTest, ATitleLongerThanTheThemeStateCarriesIsCutWhenSavedAndWhenRead) {
    gApp.m_MarketSession[1].m_bActive.Store(1);
    for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
    std::filesystem::create_directories(CUtility::ToLocalPath(CTheme().GetThemeFolder()));
    Open();
    const std::string cut(CFullMessageWindow::kMaxStateTitle, 'T');
    // A theme save of a window whose title is longer than its state block takes.
    window->SetTitle(std::string(600, 'T'));
    CTheme theme;
    const std::string path = theme.GetUserThemeFilePath("Long title");
    int32_t checksum = 0;
    ASSERT_EQ(theme.WriteThemeFile("Long title", path, kUserThemeNumber, checksum, 1, 0), 1);
    window->SetTitle("other");
    ASSERT_EQ(CTheme().ReadThemeFile(path, 1, -1, -1, nullptr, 1), 1);
    EXPECT_EQ(window->GetTitle(), cut);

    // A state block from a theme file with a longer title (as an older save or another program
    // may have written it): the title read is cut too, and the next save stays within bounds.
    std::vector<uint8_t> block(4, 0);
    const std::string title(600, 'U');
    block.insert(block.end(), title.begin(), title.end());
    block.push_back(0);
    window->ApplyThemeState(block.data(), block.size());
    EXPECT_EQ(window->GetTitle(), std::string(CFullMessageWindow::kMaxStateTitle, 'U'));
    std::vector<uint8_t> saved;
    EXPECT_EQ(window->GetStateBlock(&saved), 4 + CFullMessageWindow::kMaxStateTitle + 1);
    gApp.m_MarketSession[1].m_bActive.Store(0);
}
