// The message window: its ring of the 12 newest lines, what the grid shows at either strip
// height, the frozen grid during the message-area download, and the pop-up menu's export, print
// and copy of the shown lines.
#include <QApplication>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "shell/maintoolbar.h"
#include "tests/messages/messages_fixture.h"
#include "tests/common/print_view_list.h"

using namespace messagestest;

namespace {

class MessageWindowTest : public MessagesFixture {
protected:
    void SetUp() override {
        MessagesFixture::SetUp();
        MakeMessageWindow();
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        platform::SetPopupMenuHook(nullptr);
        platform::SetPrintPreviewHook(nullptr);
        platform::ClearClipboardHook();
        gApp.m_bDownloadRunning = 0;
        MessagesFixture::TearDown();
    }
    // The file dialog answers with path; the request it saw is kept.
    void AnswerFileDialog(const std::string& path) {
        platform::SetFileDialogHook([this, path](const platform::FileDialogRequest& request) {
            fileRequests.push_back(request);
            return platform::FileDialogAnswer{true, path, 1};
        });
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<platform::FileDialogRequest> fileRequests;
};

std::vector<std::string> Empty(int n) { return std::vector<std::string>(static_cast<size_t>(n)); }

}  // namespace

TEST_F(MessageWindowTest, TheRingKeepsTheTwelveNewestLinesAndTheGridShowsTheNewestAtTheBottom) {
    CMessageWindow* view = pane[0];
    MakeTall(view);
    for (int i = 1; i <= 13; ++i) Send(view, "text " + std::to_string(i) + "\n", 1);
    EXPECT_EQ(view->GetCount(), 12);
    EXPECT_EQ(view->GetHead(), 1);
    EXPECT_EQ(view->GetRingLine(0), "text 13");
    EXPECT_EQ(view->GetRingLine(1), "text 2");
    ASSERT_EQ(view->GetShownRows(), 12);
    const std::vector<std::string> rows = Rows(view);
    EXPECT_EQ(rows.front(), "text 2");
    EXPECT_EQ(rows.back(), "text 13");
    ASSERT_EQ(view->GetShownLines().size(), 12u);
    EXPECT_EQ(view->GetShownLines()[0], "text 13");

    // The 36-pixel strip shows only the two newest, the older above.
    view->MoveWindow(0, 0, 600, 36);
    ASSERT_EQ(view->GetShownRows(), 2);
    std::vector<std::string> expected{"text 12", "text 13"};
    const std::vector<std::string> empty = Empty(10);
    expected.insert(expected.end(), empty.begin(), empty.end());
    EXPECT_EQ(Rows(view), expected);
    EXPECT_EQ(view->GetShownLines(), (std::vector<std::string>{"text 13", "text 12"}));
}

TEST_F(MessageWindowTest, ATextsLinesEnterInOrderAndMarketOneColoursTheGrid) {
    CMessageWindow* view = pane[1];
    MakeTall(view);
    view->SetColours(RGB(255, 255, 255), RGB(0, 0, 160));
    Send(view, "from the capital market\n", 1, 0);
    EXPECT_EQ(view->GetGrid()->GetTextColor(), RGB(0, 0, 0));
    Send(view, "first line\nsecond line\n", 2, 1);
    EXPECT_EQ(RowsFrom(view, 9), (std::vector<std::string>{"from the capital market", "first line", "second line"}));
    EXPECT_EQ(view->GetRingMarket(2), 1);
    EXPECT_EQ(view->GetGrid()->GetTextColor(), RGB(0, 0, 160));

    // Fewer line feeds than lines: the missing ones are empty; a line keeps at most 150 characters.
    Send(view, std::string(200, 'x') + "\nno feed", 3, 1);
    EXPECT_EQ(view->GetRingLine(3), std::string(150, 'x'));
    EXPECT_EQ(view->GetRingLine(4), "");
    EXPECT_EQ(view->GetRingLine(5), "");
    EXPECT_EQ(view->GetCount(), 6);
}

TEST_F(MessageWindowTest, ADownloadFreezesTheGridAndItsEndShowsWhatTheStoreHolds) {
    CMessageWindow* view = pane[1];
    MakeTall(view);
    Send(view, "before\n", 1);
    gApp.m_bDownloadRunning = 1;
    view->ShowDownloadNotice("CO - Message Area Download In Progress", true);
    Send(view, "during\n", 1);
    // The line is in the ring; the grid shows only the notice.
    EXPECT_EQ(view->GetRingLine(1), "during");
    std::vector<std::string> notice = Empty(12);
    notice[0] = "CO - Message Area Download In Progress";
    EXPECT_EQ(Rows(view), notice);
    view->ClearMessageGrid();
    view->RefreshMessageGrid(1);
    Settle(100);  // paints while frozen change nothing
    EXPECT_EQ(Rows(view), notice);
    // The commands do nothing while the download runs.
    AnswerFileDialog((home.path() / "export.txt").string());
    view->RunCommand(CMessageWindow::kExportFull);
    EXPECT_TRUE(fileRequests.empty());

    // The end: the ring is reloaded from the store (newest first), then shown.
    view->LoadRing({"stored 3", "stored 2", "stored 1"}, 1);
    EXPECT_EQ(view->GetRingMarket(5), -1);
    EXPECT_EQ(view->GetHead(), 3);
    gApp.m_bDownloadRunning = 0;
    view->RefreshAfterDownload();
    EXPECT_EQ(RowsFrom(view, 9), (std::vector<std::string>{"stored 1", "stored 2", "stored 3"}));
    EXPECT_EQ(Rows(view)[0], "");
    EXPECT_EQ(view->GetGrid()->GetItemAlign(0, 0), 0);
}

TEST_F(MessageWindowTest, ExportWritesTheShownLinesTopRowFirstAndASelectionOnlyItsRows) {
    CMessageWindow* view = pane[0];
    MakeTall(view);
    Send(view, "oldest\nmiddle\nnewest\n", 3);
    const std::filesystem::path file = home.path() / "export.txt";
    AnswerFileDialog(file.string());

    view->RunCommand(CMessageWindow::kExportFull);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_FALSE(fileRequests[0].open);
    EXPECT_EQ(fileRequests[0].defExt, "txt");
    EXPECT_EQ(fileRequests[0].filter, " Text Files Files (*.txt)|*.txt||");
    EXPECT_EQ(std::filesystem::path(fileRequests[0].fileName).filename(), "MessageWindow DataExport.txt");
    // The file holds exactly what the grid shows, top to bottom.
    std::string shown;
    for (const std::string& row : Rows(view))
        if (!row.empty()) shown += row + "\n";
    EXPECT_EQ(ReadFile(file), shown);
    EXPECT_EQ(ReadFile(file), "oldest\nmiddle\nnewest\n");

    // Without a block the selection exports nothing; rows 10 and 11 give the middle and newest.
    view->RunCommand(CMessageWindow::kExportSelection);
    EXPECT_EQ(fileRequests.size(), 1u);
    view->GetGrid()->SelectBlock(10, 0, 11, 0);
    view->RunCommand(CMessageWindow::kExportSelection);
    EXPECT_EQ(ReadFile(file), "middle\nnewest\n");
    // Rows without a line are skipped.
    view->GetGrid()->SelectBlock(2, 0, 9, 0);
    view->RunCommand(CMessageWindow::kExportSelection);
    EXPECT_EQ(ReadFile(file), "oldest\n");

    // A file that cannot be opened is reported and nothing else happens.
    AnswerFileDialog((home.path() / "no such folder" / "export.txt").string());
    view->RunCommand(CMessageWindow::kExportFull);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR ! File Could not be opened for Saving Messages "});
    // Cancel ends it silently.
    platform::SetFileDialogHook([](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{}; });
    view->RunCommand(CMessageWindow::kExportFull);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MessageWindowTest, ThePopUpMenuGreysSelectionsWithoutABlockAndPrintWhilePrinting) {
    CMessageWindow* view = pane[0];
    Send(view, "a line\n", 1);
    std::vector<platform::PopupMenuRequest> menus;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        menus.push_back(r);
        return 0u;
    });
    auto flagsOf = [](const platform::PopupMenuRequest& r, const std::string& text, int depth, int nth = 0) {
        for (const auto& item : r.items)
            if (item.text == text && item.depth == depth && nth-- == 0) return item.flags;
        return ~0u;
    };
    view->ShowContextMenu(0);
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::string> top;
    for (const auto& item : menus[0].items)
        if (item.depth == 0 && !item.text.empty()) top.push_back(item.text);
    EXPECT_EQ(top, (std::vector<std::string>{"&Copy", "&Export", "&Print", "&Filter", "System &Configuration"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flagsOf(menus[0], "&Full", 1, i) & MF_GRAYED, 0u);
        EXPECT_NE(flagsOf(menus[0], "&Selection", 1, i) & MF_GRAYED, 0u);
    }
    EXPECT_EQ(flagsOf(menus[0], "&Print", 0) & MF_GRAYED, 0u);

    view->GetGrid()->SelectBlock(0, 0, 11, 0);
    view->ShowContextMenu(2);
    ASSERT_EQ(menus.size(), 2u);
    ASSERT_EQ(menus[1].items.size(), 2u);
    EXPECT_EQ(menus[1].items[0].id, static_cast<UINT>(CMessageWindow::kExportFull));
    EXPECT_EQ(menus[1].items[1].flags & MF_GRAYED, 0u);

    // While the print view prints, the print sub-menu is grey.
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        view->ShowContextMenu(0);
        return IDCANCEL;
    });
    view->RunCommand(CMessageWindow::kPrintFull);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_NE(flagsOf(menus[2], "&Print", 0) & MF_GRAYED, 0u);
    EXPECT_EQ(CPrintView::Get().IsPrinting(), 0);
}

TEST_F(MessageWindowTest, PrintHandsThePrintViewItsHeadingsAndTheShownLines) {
    CMessageWindow* view = pane[0];
    MakeTall(view);
    Send(view, "oldest\nnewest\n", 2);
    std::vector<platform::PrintPreviewRecord> jobs;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
        jobs.push_back(r);
        return IDCANCEL;
    });
    view->RunCommand(CMessageWindow::kPrintFull);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Message Header");
    EXPECT_EQ(jobs[0].pages.size(), 1u);
    EXPECT_EQ(PreviewedList(), (std::vector<std::string>{"Message Header", "End Of Message", "", "oldest", "newest"}));

    view->GetGrid()->SelectBlock(11, 0, 11, 0);
    view->RunCommand(CMessageWindow::kPrintSelection);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(PreviewedList().back(), "newest");
    EXPECT_EQ(PreviewedList().size(), 4u);
}

TEST_F(MessageWindowTest, CopyFullPutsEveryRowOnTheClipboard) {
    CMessageWindow* view = pane[0];
    MakeTall(view);
    Send(view, "oldest\nnewest\n", 2);
    std::string clip;
    platform::SetClipboardHook({[&](const std::string& text) { clip = text; }, [&] { return clip; }});
    view->RunCommand(CMessageWindow::kCopySelection);
    EXPECT_EQ(clip, "");  // no block
    view->RunCommand(CMessageWindow::kCopyFull);
    EXPECT_NE(clip.find("oldest"), std::string::npos);
    EXPECT_LT(clip.find("oldest"), clip.find("newest"));
}

TEST_F(MessageWindowTest, UpAndDownMoveBetweenThePanesWithoutWrapping) {
    ASSERT_EQ(frame->GetSelectedTab(), 0);
    pane[0]->GetGrid()->KeyPressed(VK_DOWN, 0);
    EXPECT_EQ(frame->GetSelectedTab(), 1);
    pane[1]->GetGrid()->KeyPressed(VK_DOWN, 0);
    EXPECT_EQ(frame->GetSelectedTab(), 1);
    pane[1]->GetGrid()->KeyPressed(VK_UP, 0);
    EXPECT_EQ(frame->GetSelectedTab(), 0);
    // The strip is pinned against Escape: the frame stays.
    pane[0]->GetGrid()->KeyPressed(VK_ESCAPE, 0);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->Layout().cVisibility, 3);
    EXPECT_EQ(frame->Layout().nMaxTrackHeight, 36);
    EXPECT_EQ(pane[0]->GetNumericId(), 4000);
}

// The application with its menu commands over the strip the logon makes.
class MessageWindowCommandTest : public shelltest::WithMenuCommands<MessagesFixture> {
protected:
    void SetUp() override {
        WithMenuCommands::SetUp();
        MakeMessageWindow();
    }
};

// The Message Window command (F10) makes the real strip 196 pixels high (12 lines) and, again, 36
// (2 lines); the user still cannot drag it to another height. Below the menu and the toolbar the
// strip is the bottom band of the MDI area at either height, wholly inside what the frame shows.
TEST_F(MessageWindowCommandTest, TheCommandMakesTheRealStripTallAndShortAgain) {
    for (int i = 1; i <= 5; ++i) Send(pane[0], "line " + std::to_string(i) + "\n", 1);
    auto stripHeight = [&] {
        RECT r{};
        frame->GetWindowRect(&r);
        return r.bottom - r.top;
    };
    ASSERT_EQ(stripHeight(), 36);
    ASSERT_EQ(main->CreateMainToolbar(), 1);
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    main->LoadMenuBar(resources::IDR_MAIN_MENU);
    ASSERT_TRUE(main->Toolbar()->IsVisible());
    const QWidget* area = main->MdiArea();
    auto inBottomBand = [&](int height) {
        const QRect g = frame->SubWindow()->geometry();
        const QRect shown(area->mapTo(main->MainWindow(), g.topLeft()), g.size());
        return g == QRect(0, area->height() - height, area->width(), height) && main->MainWindow()->rect().contains(shown);
    };
    auto describe = [&] {
        const QRect g = frame->SubWindow()->geometry();
        return std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
               std::to_string(g.height()) + " in " + std::to_string(area->width()) + "x" + std::to_string(area->height());
    };
    EXPECT_TRUE(WaitFor([&] { return inBottomBand(36); })) << describe();
    for (int height : {196, 36, 196, 36}) {
        SCOPED_TRACE(height);
        main->SendMessage(WM_COMMAND, ID_MESSAGE_WINDOW, 0);
        Settle();
        EXPECT_EQ(gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0), height);
        EXPECT_EQ(stripHeight(), height);
        EXPECT_TRUE(inBottomBand(height)) << describe();
        EXPECT_EQ(frame->Layout().nMinTrackHeight, height);
        EXPECT_EQ(frame->Layout().nMaxTrackHeight, height);
        const std::vector<std::string> shown = pane[0]->GetShownLines();
        ASSERT_EQ(shown.size(), height == 196 ? 5u : 2u);
        EXPECT_EQ(shown.front(), "line 5");
    }
}

// A market switch clears both panes and draws their lines again; a download of the market that
// leaves cannot end any more, so the panes stop waiting for it. The switch of a lost connection
// comes from the channel's thread.
TEST_F(MessageWindowTest, AMarketSwitchClearsAndRedrawsBothPanesFromTheirRings) {
    for (CMessageWindow* p : pane) MakeTall(p);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(0);
    gApp.m_bDownloadRunning = 1;
    Send(pane[0], "for pane zero\n", 1);
    Send(pane[1], "for pane one\n", 1);
    // Frozen by the download: the grids still show what was there.
    pane[0]->GetGrid()->SetItemText(3, 0, "left over");
    EXPECT_EQ(Rows(pane[1])[11], "");

    std::atomic<bool> switched{false};
    std::thread channel([&] {
        gApp.m_Utility.SelectMarket(1);
        switched = true;
    });
    ASSERT_TRUE(WaitFor([&] { return switched.load(); }));
    channel.join();
    EXPECT_EQ(gApp.m_bDownloadRunning, 0);
    std::vector<std::string> zero = Empty(11), one = Empty(11);
    zero.push_back("for pane zero");
    one.push_back("for pane one");
    EXPECT_EQ(Rows(pane[0]), zero);
    EXPECT_EQ(Rows(pane[1]), one);

    // Without a download the switch redraws as well; the rings are kept.
    pane[1]->GetGrid()->SetItemText(0, 0, "left over");
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_Utility.SelectMarket(1);
    EXPECT_EQ(Rows(pane[1]), one);
    EXPECT_EQ(pane[1]->GetShownLines(), std::vector<std::string>{"for pane one"});
}
