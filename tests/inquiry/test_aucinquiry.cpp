// The auction inquiry as a dealer meets it: logged on through the real logon window against the
// test host on loopback, opened by Shift+F11 through the frame's accelerators, typed into and paged
// with keys, answered by the host's auctions on the real interactive channel.
#include <QTest>

#include <QHeaderView>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/aucinquiry.h"
#include "inquiry/cominquirywnd.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "tests/common/child_session.h"
#include "tests/common/exchange_clock.h"
#include "tests/common/grid_fit.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/shell/shell_fixture.h"

using namespace mwtest;

namespace {

// The auction contract of the generated market: KESTRA in series GS.
constexpr int32_t kAuctionToken = 801;

class AuctionInquiry : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        CComInquiryWnd::Register();
        CAucInquiry::Register();
    }
    void TearDown() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
        for (const char* name : {"CComInquiryWnd", "CAucInquiry"}) CAppFactory::UnregisterClass(name);
    }
    // The host holds auctions 1 to count of KESTRA GS; auction n's initiator buys n x 10 at 50.00 + n.
    void LogOnWithAuctions(int count) {
        testhost::MarketSpec spec = testhost::MarketSpecAhead(30);
        spec.assets = 1;
        spec.expiries = 1;
        spec.strikes = 1;
        spec.rateAndAuctionContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        for (int n = 1; n <= count; ++n) {
            testhost::HostAuction a;
            a.number = static_cast<int16_t>(n);
            a.symbol = "KESTRA";
            a.series = "GS";
            a.settlement = 2;
            a.initiatorQuantity = n * 10;
            a.initiatorPrice = 5000 + n * 100;
            host.AddAuction(a);
        }
        ASSERT_TRUE(LogOn());
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    // Shift+F11 on the frame; the window shows its three fields.
    bool Open() {
        Press(Qt::Key_F11, Qt::ShiftModifier, main->MainWindow());
        return PumpUntil([&] {
            window = dynamic_cast<CAucInquiry*>(gApp.GetWindow(WT_AUCTION_INQUIRY, 0));
            return window != nullptr && window->GetFrame()->IsWindowVisible() && window->GetKind() == INQ_AUCTION &&
                   window->IsAwaitingAnswer() == 1;
        });
    }
    void Key(Qt::Key key, CAucInquiry* in = nullptr) {
        Press(key, Qt::NoModifier, (in ? in : window)->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    int FocusedEntry() const {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kInquiryControlCount; ++i)
            if (focus != nullptr && focus == window->GetControl(i)) return i;
        return -1;
    }
    void TypeInto(int control, const std::string& text) {
        for (int i = 0; i < 10 && FocusedEntry() != control; ++i) Key(Qt::Key_Tab);
        for (int i = 0; i < 10 && FocusedEntry() != control; ++i) {
            Press(Qt::Key_Tab, Qt::ShiftModifier, window->GetFrame()->GetSafeWidget());
            platform::PumpMessages();
        }
        ASSERT_EQ(FocusedEntry(), control);
        for (size_t i = 0; i < 12; ++i) Key(Qt::Key_Backspace);
        for (size_t i = 0; i < 12; ++i) Key(Qt::Key_Delete);
        dealerkeys::Type(window->GetFrame()->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    std::vector<testhost::Bytes> Requests() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() >= 40 && ReadBE16(f.body.data() + 10) == 1090) out.push_back(f.body);
        return out;
    }
    // Enter in the header; true once the grid shows the host's page.
    bool Ask(const std::string& symbol, const std::string& series, const std::string& auction) {
        [&] {
            ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, symbol));
            ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SERIES, series));
            ASSERT_NO_FATAL_FAILURE(TypeInto(IC_AUCTION, auction));
        }();
        if (HasFatalFailure()) return false;
        Key(Qt::Key_Return);
        return PumpUntil([&] { return window->DisplayMode() == 1; });
    }
    std::vector<std::string> Column(int column, CAucInquiry* in = nullptr) const {
        std::vector<std::string> out;
        for (int r = 0; r < CAucInquiry::kRows; ++r) out.push_back((in ? in : window)->Cell(r, column));
        return out;
    }
    testhost::GeneratedMarket market;
    CLoopbackBroadcast broadcast;
    CAucInquiry* window = nullptr;
};

}  // namespace

// Shift+F11 shows the symbol, series and auction-number fields only. An empty symbol asks for all
// auctions: ten blank symbol bytes, the series and the number as typed, token 0. A symbol without
// a series, and a symbol the database does not know, are refused in the status line.
TEST_F(AuctionInquiry, TheFirstRequestAndItsChecks) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(3));
    ASSERT_TRUE(Open());
    for (int i : {IC_SYMBOL, IC_SERIES, IC_AUCTION}) EXPECT_TRUE(window->GetControl(i)->IsWindowVisible()) << i;
    for (int i : {IC_MARKET, IC_INSTRUMENT, IC_EXPIRY, IC_STRIKE, IC_OPTTYPE, IC_BOOKTYPE})
        EXPECT_FALSE(window->GetControl(i)->IsWindowVisible()) << i;
    EXPECT_EQ(window->EntryText(IC_SYMBOL), "SYMBOL");
    EXPECT_EQ(window->EntryText(IC_SERIES), "GS");

    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "KESTRA"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SERIES, ""));
    const size_t before = Requests().size();
    Key(Qt::Key_Return);
    EXPECT_EQ(window->GetStatusText(), "\"All fields must be entered \"");
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SERIES, "ZZ"));
    Key(Qt::Key_Return);
    EXPECT_EQ(window->GetStatusText(), "Invalid Symbol/Series.");
    EXPECT_EQ(Requests().size(), before) << "nothing is sent for a refused header";

    ASSERT_TRUE(Ask("", "GS", "12"));
    ASSERT_EQ(Requests().size(), before + 1);
    const testhost::Bytes r = Requests().back();
    ASSERT_EQ(r.size(), 60u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 8), 2), "  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 40), 10), std::string(10, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 50), 2), "GS");
    EXPECT_EQ(ReadBE16(r.data() + 52), 12);
    EXPECT_EQ(r[54], ' ');
    EXPECT_EQ(ReadBE32(r.data() + 56), 0u);
    EXPECT_TRUE(host.OrderFaults().empty()) << host.OrderFaults().front();
    EXPECT_EQ(window->SelectionKind(), 1);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "", ""}));
    EXPECT_EQ(Column(3)[0], "KESTRA");
    EXPECT_EQ(Column(4)[0], "GS");
    EXPECT_EQ(Column(2)[0], "Buy");
    EXPECT_EQ(Column(5)[1], "20");
    EXPECT_EQ(Column(6)[1], "52.00");
    EXPECT_EQ(Column(1)[0], "P");
    EXPECT_FALSE(window->GetControl(IC_SYMBOL)->IsWindowVisible()) << "the grid replaces the fields";
    EXPECT_EQ(window->CaptionLine().rfind("                     Auction  Inquiry  as  of  ", 0), 0u);
    EXPECT_LE(SecondsFromExchangeClock(window->CaptionLine()), 2) << window->CaptionLine();

    // Kind 3: the one auction, with its token.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !window->GetFrame()->IsWindowVisible(); }));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Ask("KESTRA", "GS", "2"));
    const testhost::Bytes one = Requests().back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(one.data() + 40), 10), "KESTRA    ");
    EXPECT_EQ(ReadBE32(one.data() + 56), static_cast<uint32_t>(kAuctionToken));
    EXPECT_EQ(one[54], 'X');
    EXPECT_EQ(window->SelectionKind(), 3);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "", "", "", ""}));
}

// A request still out when the dealer logs off is never answered: after the next logon the
// window's request is answered and shown all the same, the answers counted from the new sign-on.
TEST_F(AuctionInquiry, AnAnswerLostWithTheSessionDoesNotShiftTheNextAnswers) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(3));
    ASSERT_TRUE(Open());
    host.HoldRequests(1090, true);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, ""));
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1090) == 1; }));
    ASSERT_TRUE(LogOff());
    EXPECT_EQ(host.DiscardHeldRequests(1090), 1) << "the host never answers it";
    host.HoldRequests(1090, false);

    ASSERT_TRUE(LogOn());
    QApplication::setActiveWindow(main->MainWindow());
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Ask("", "GS", "")) << window->GetStatusText();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "", ""}));
}

// Eight auctions paged as one table: each key's request, the flags after it, and the refusals.
// At 1280 pixels every column of an answer shows whole with its title: the frame was held at 780
// pixels and the grid at the width it was made with. The suite runs the test below on that screen.
TEST(AuctionInquiryWideScreen, EveryColumnShowsWholeAt1280) {
    childsession::ExpectPassesOnScreen("1280x1024", "AuctionInquiry.EveryColumnShowsWholeOnAWideScreen");
}

TEST_F(AuctionInquiry, EveryColumnShowsWholeOnAWideScreen) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by AuctionInquiryWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 1.6f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(8));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Ask("", "GS", ""));
    for (const std::string& cut : gridfit::CutColumns(window->GetGrid(), window, "auctions")) ADD_FAILURE() << cut;
}

TEST_F(AuctionInquiry, PagingThroughTheHostsAuctions) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(8));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Ask("", "GS", ""));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(window->IsFirstPage(), 1);
    EXPECT_EQ(window->IsLastPage(), 0);

    struct Step {
        Qt::Key key;
        bool sends;
        char direction;
        int number;       // the request's auction number
        std::vector<std::string> first;  // the page's first column after the answer
        int firstPage, lastPage;
        std::string status;
    };
    const std::vector<std::string> page1{"1", "2", "3", "4", "5"}, page2{"6", "7", "8", "", ""},
        last{"4", "5", "6", "7", "8"};
    // clang-format off
    const Step steps[] = {
        {Qt::Key_PageUp,   false, 0,   0, page1, 1, 0, "First page is being viewed"},
        {Qt::Key_PageDown, true,  'D', 5, page2, 0, 0, ""},  // a page of three: the direction rule runs last
        {Qt::Key_PageDown, true,  'D', 8, page2, 0, 1, "End of list"},
        {Qt::Key_PageDown, false, 0,   0, page2, 0, 1, "End of list"},
        {Qt::Key_PageUp,   true,  'U', 6, page1, 0, 0, ""},
        {Qt::Key_PageUp,   true,  'U', 1, page1, 1, 0, "First page is being viewed"},
        {Qt::Key_End,      true,  'E', 0, last,  0, 1, ""},
        {Qt::Key_Home,     true,  'H', 0, page1, 1, 0, ""},
    };
    // clang-format on
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(static_cast<int>(&s - steps)));
        const size_t before = Requests().size();
        const std::string shownBefore = window->Cell(0, 0);
        window->GetGrid()->SetFocus();
        Press(s.key, Qt::NoModifier, window->GetFrame()->GetSafeWidget());
        if (s.direction == 'E') {
            EXPECT_EQ(window->IsLastPage(), 1) << "set before the answer";
        }
        if (s.direction == 'H') {
            EXPECT_EQ(window->IsFirstPage(), 1) << "set before the answer";
        }
        if (s.sends) {
            ASSERT_TRUE(PumpUntil([&] { return Requests().size() == before + 1; }));
            const testhost::Bytes r = Requests().back();
            EXPECT_EQ(static_cast<char>(r[54]), s.direction);
            EXPECT_EQ(ReadBE16(r.data() + 52), s.number);
            ASSERT_TRUE(PumpUntil([&] {
                return window->Cell(0, 0) != shownBefore || (window->GetStatusText() == s.status && !s.status.empty());
            }) || s.first[0] == shownBefore);
            PumpUntil([] { return false; }, 150);
        } else {
            platform::PumpMessages();
            PumpUntil([] { return false; }, 150);
            EXPECT_EQ(Requests().size(), before);
        }
        EXPECT_EQ(Column(0), s.first);
        EXPECT_EQ(window->IsFirstPage(), s.firstPage);
        EXPECT_EQ(window->IsLastPage(), s.lastPage);
        EXPECT_EQ(window->GetStatusText(), s.status);
    }
}

// The status broadcast changes the Status cell of a shown auction only, and in the selection state
// it changes nothing at all (no "No valid Auction.", the fields as they were). A side with a
// quantity and price 0 shows "ATA".
TEST_F(AuctionInquiry, StatusBroadcastsAndAta) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(7));
    testhost::HostAuction ata;
    ata.number = 9;
    ata.symbol = "KESTRA";
    ata.series = "GS";
    ata.initiatorQuantity = 40;
    ata.initiatorPrice = 0;
    host.AddAuction(ata);
    ASSERT_TRUE(Open());
    const std::string before = window->GetStatusText();
    ASSERT_TRUE(host.SetAuctionStatus(3, 4));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(window->GetStatusText(), before);
    EXPECT_EQ(window->DisplayMode(), 0);
    EXPECT_TRUE(window->GetControl(IC_SYMBOL)->IsWindowEnabled());
    EXPECT_EQ(window->IsAwaitingAnswer(), 1);

    ASSERT_TRUE(Ask("", "GS", ""));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"P", "P", "S", "P", "P"}));
    ASSERT_TRUE(host.SetAuctionStatus(2, 6));
    ASSERT_TRUE(PumpUntil([&] { return window->Cell(1, 1) == "F"; }));
    ASSERT_TRUE(host.SetAuctionStatus(7, 7));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"P", "F", "S", "P", "P"})) << "auction 7 is not on the page";

    window->GetGrid()->SetFocus();
    Press(Qt::Key_PageDown, Qt::NoModifier, window->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return window->Cell(0, 0) == "6"; }));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"6", "7", "9", "", ""}));
    EXPECT_EQ(Column(1)[1], "X") << "the host's status of auction 7";
    EXPECT_EQ(Column(6)[2], "ATA");
    EXPECT_EQ(Column(5)[2], "40");
    EXPECT_EQ(Column(7)[2], "0.00") << "no sell quantity: the price as it is";
}

// The grid's menu by the right button: its items, the copy with its centred title, the exports
// to a ".TXT" and a ".csv" path, the print lines; the header's column menu hides a column and shows
// it again at its width of creation.
TEST_F(AuctionInquiry, ReportsAndTheColumnMenu) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(2));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Ask("", "GS", ""));
    CGridCtrl* grid = window->GetGrid();
    std::vector<std::vector<std::string>> menus;
    UINT choose = 0;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        std::vector<std::string> items;
        for (const auto& i : r.items) items.push_back(i.text.empty() ? "-" : i.text);
        menus.push_back(items);
        for (const auto& i : r.items)
            if (i.id == choose) return choose;
        return 0u;
    });
    auto rightClick = [&](UINT command) {
        choose = command;
        QTest::mouseClick(grid->ClientWidget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 30));
        platform::PumpMessages();
    };
    std::string clip;
    platform::SetClipboardHook({[&](const std::string& text) { clip = text; }, [&] { return clip; }});
    rightClick(CAucInquiry::kCmdCopy);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"Show &Grid Lines", "Hide &Header",
                                                  window->HasFrameCaption() ? "Hide &Caption" : "Show &Caption", "-",
                                                  "Print P&review", "&Print", "-", "&Export", "&Copy"}));
    // The title is centred over the header line, each tab counted as five characters.
    std::vector<std::string> lines;
    for (size_t from = 0; from < clip.size();) {
        const size_t end = clip.find("\r\n", from);
        lines.push_back(clip.substr(from, end - from));
        from = end == std::string::npos ? clip.size() : end + 2;
    }
    ASSERT_GE(lines.size(), 5u);
    size_t width = 0;
    for (char c : lines[2]) width += c == '\t' ? 5 : 1;
    EXPECT_EQ(lines[0], std::string((width - 24) / 2, ' ') + "AUCTION  INQUIRY  REPORT");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("Auc. No.\t", 0), 0u) << lines[2];
    EXPECT_NE(lines[4].find("KESTRA"), std::string::npos) << lines[4];
    EXPECT_EQ(lines.back(), std::string((width - 31) / 2, ' ') + "End of AUCTION  INQUIRY  REPORT");

    // The exports: blank-separated to ".TXT", comma-separated otherwise.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (const std::string name : {"k5-auction.TXT", "k5-auction.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        std::filesystem::remove(path);
        platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
            EXPECT_EQ(r.fileName, "Auction Inquiry Data Export");
            EXPECT_EQ(r.filter, "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||");
            return platform::FileDialogAnswer{true, path, 1};
        });
        rightClick(CAucInquiry::kCmdExport);
        std::ifstream in(path);
        std::vector<std::string> written;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            written.push_back(line);
        }
        ASSERT_GE(written.size(), 5u);
        EXPECT_EQ(written[0], std::string(47, ' ') + "AUCTION  INQUIRY  REPORT");
        const std::string separator = name.ends_with("TXT") ? "       " : "      ,";
        EXPECT_EQ(written[2].rfind("Auc. No." + separator + "Status", 0), 0u) << written[2];
        EXPECT_EQ(written.back(), std::string(47, ' ') + "End of AUCTION  INQUIRY  REPORT");
        std::filesystem::remove(path);
    }
    platform::SetFileDialogHook(nullptr);

    // The print lines: each block line after four blanks, columns joined by two.
    int previews = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) { return ++previews, 0; });
    rightClick(CAucInquiry::kCmdPreview);
    EXPECT_EQ(previews, 1);
    const std::vector<std::string>& printed = CPrintView::Get().m_Lines;
    EXPECT_NE(std::find_if(printed.begin(), printed.end(),
                           [](const std::string& l) { return l.rfind("    Auc. No.  Status", 0) == 0; }),
              printed.end());
    platform::SetPrintPreviewHook(nullptr);

    // The header's column menu: column 4 (Series) hidden, then shown at its width of creation.
    QHeaderView* header = grid->GetHeaderCtrl()->Header();
    ASSERT_NE(header, nullptr);
    const int series = grid->GetColumnWidth(4);
    EXPECT_EQ(series, window->DefaultWidth(4));
    const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    for (int expected : {0, series}) {
        choose = 54;
        QCursor::setPos(header->viewport()->mapToGlobal(at));
        QTest::mouseClick(header->viewport(), Qt::RightButton, Qt::NoModifier, at);
        platform::PumpMessages();
        EXPECT_EQ(grid->GetColumnWidth(4), expected);
    }

    // Grid lines on, then the header hidden: the grid moves down to 35.
    rightClick(CAucInquiry::kCmdGridLines);
    EXPECT_EQ(grid->HasVertGridLines(), 1);
    EXPECT_EQ(grid->HasHorzGridLines(), 1);
    rightClick(CAucInquiry::kCmdHeader);
    RECT placed{};
    grid->GetWindowRect(&placed);
    window->ScreenToClient(&placed);
    EXPECT_EQ(placed.top, 35);
    EXPECT_EQ(menus.back()[0], "Hide &Grid Lines");
    rightClick(0);
    EXPECT_EQ(menus.back()[0], "Hide &Grid Lines");
    EXPECT_EQ(menus.back()[1], "Show &Header");
    platform::SetPopupMenuHook(nullptr);
    platform::ClearClipboardHook();
}

// The host's refusal of a request shows its text in a warning box and gives the fields back; a
// symbol and series without a number ask for that security's auctions (kind 2), and its pages go
// on asking with its token; "Show &Caption" from the grid's menu gives the frame its caption.
TEST_F(AuctionInquiry, ARefusalASecuritysPagesAndTheCaption) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithAuctions(7));
    ASSERT_TRUE(Open());
    platform::ClearMessageBoxRecords();
    host.FailNextAuctionInquiry(16000, "Auction list not available.");
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "KESTRA"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SERIES, "GS"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_AUCTION, ""));
    const size_t before = Requests().size();
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return !platform::MessageBoxRecords().empty(); }));
    const platform::MessageBoxRecord box = platform::MessageBoxRecords().front();
    EXPECT_NE(box.text.find("Auction list not available."), std::string::npos) << box.text;
    EXPECT_NE(box.type & MB_ICONWARNING, 0u);
    EXPECT_EQ(window->DisplayMode(), 0);
    EXPECT_EQ(window->IsAwaitingAnswer(), 0);
    EXPECT_TRUE(window->GetControl(IC_SYMBOL)->IsWindowEnabled());
    ASSERT_EQ(Requests().size(), before + 1);

    // Asked again: kind 2, the security's token, its first page.
    Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return window->DisplayMode() == 1; }));
    EXPECT_EQ(window->SelectionKind(), 2);
    const testhost::Bytes first = Requests().back();
    EXPECT_EQ(ReadBE32(first.data() + 56), static_cast<uint32_t>(kAuctionToken));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    window->GetGrid()->SetFocus();
    Press(Qt::Key_PageDown, Qt::NoModifier, window->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return window->Cell(0, 0) == "6"; }));
    const testhost::Bytes down = Requests().back();
    EXPECT_EQ(static_cast<char>(down[54]), 'D');
    EXPECT_EQ(ReadBE16(down.data() + 52), 5);
    EXPECT_EQ(ReadBE32(down.data() + 56), static_cast<uint32_t>(kAuctionToken));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(down.data() + 40), 10), std::string("KESTRA") + std::string(4, '\0'))
        << "a security's pages carry its symbol padded with zero bytes";
    EXPECT_EQ(Column(0), (std::vector<std::string>{"6", "7", "", "", ""}));
    EXPECT_TRUE(host.OrderFaults().empty()) << host.OrderFaults().front();

    // The caption, from the grid's menu.
    const int captioned = window->HasFrameCaption();
    RECT framed{};
    window->GetFrame()->GetWindowRect(&framed);
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) -> UINT {
        for (const auto& i : r.items)
            if (i.text == (captioned ? "Hide &Caption" : "Show &Caption")) return i.id;
        return 0u;
    });
    QTest::mouseClick(window->GetGrid()->ClientWidget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 30));
    platform::PumpMessages();
    platform::SetPopupMenuHook(nullptr);
    EXPECT_NE(window->HasFrameCaption(), captioned);
    RECT now{};
    window->GetFrame()->GetWindowRect(&now);
    EXPECT_NE(now.bottom - now.top, framed.bottom - framed.top) << "the frame takes the caption's height";
}
