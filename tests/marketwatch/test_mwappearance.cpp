// The "Appearance Settings" page as the dealer meets it: logged on to the test host, opened from a
// market watch's own context menu, its lists chosen by keys, the colour dialog answered through
// its hook, Apply and Cancel pressed on the sheet; the scheme files read back.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/colorconfig.h"
#include "config/colorscheme.h"
#include "config/saveusertheme.h"
#include "messages/messagewindow.h"
#include "platform/commondlg.h"
#include "tests/config/colourscheme_fixture.h"
#include "tests/config/sysconfig_fixture.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace resources;

namespace {

using colourtest::Bytes;
using colourtest::Colours;
using colourtest::Record;
using colourtest::Seq;
using colourtest::operator+;

class AppearancePage : public mwtest::WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        CSysConfiguration::Install();
        CColorConfig::Install();
        app->InstallMessageFilter();
    }
    void TearDown() override {
        platform::SetColorDialogHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        VEVARORADEre::SetConfigurationSheet(nullptr);
        CZORTMain::SetConfigurationSheetAt(nullptr);
        CSysConfiguration::SetThirdPageMaker(nullptr);
        WatchMenuFixture::TearDown();
        CAppFactory::UnregisterClass("CMessageWindow");
    }
    static std::filesystem::path SchemeFile(const std::string& name) {
        return *platform::MapPath("C:\\ZortCOData-KWL\\Colour\\" + name + ".zcf");
    }
    static Bytes ReadScheme(const std::string& name) {
        std::ifstream in(SchemeFile(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The dealer's scheme "Dealer" in force: watch 1 and watch 2 in colours of their own.
    void LogOnWithScheme(const char* paneInfo = "1,0,MW1:2,0,MW2") {
        WriteUserSetting("ColorScheme", "Dealer");
        colourtest::WriteDataScheme("Dealer", Record(WT_MARKET_WATCH, 1, one) + Record(WT_MARKET_WATCH, 2, two));
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1, paneInfo));
    }
    // The sheet opened by the watch's "System Configuration", the page looked at while it runs.
    bool WithPage(const std::function<void(sysconfigtest::SheetHand&, CColorConfig&, CSysConfiguration&)>& look) {
        return modaltest::WithModalDialog<CSysConfiguration>(
            [&] { RightClick(0, "System Config&uration"); },
            [&](CSysConfiguration& sheet) {
                sysconfigtest::SheetHand hand(sheet);
                auto* page = dynamic_cast<CColorConfig*>(sheet.GetActivePage());
                ASSERT_NE(page, nullptr);
                look(hand, *page, sheet);
            });
    }
    // The colour dialog answers `colour` and counts its openings.
    void AnswerColour(COLORREF colour, bool ok = true) {
        platform::SetColorDialogHook([this, colour, ok](COLORREF, DWORD) {
            ++colourDialogs;
            return platform::ColorDialogAnswer{ok, colour};
        });
    }
    // The swatch as painted on the colour button.
    static QRgb SwatchPixel(sysconfigtest::SheetHand& h) {
        QWidget* button = h.Control(IDC_CC_COLOUR)->GetSafeWidget();
        const QImage image = button->grab().toImage();
        return image.pixel(image.width() / 3, image.height() / 2);
    }
    static bool Holds(const Bytes& file, const Bytes& record) {
        return std::search(file.begin(), file.end(), record.begin(), record.end()) != file.end();
    }
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
    static CMarketWatch* WatchNumbered(int number) {
        for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot)
            if (CMarketWatch* w = Watch(slot); w != nullptr && w->GetMarketWatchNumber() == number) return w;
        return nullptr;
    }

    static constexpr int kApply = static_cast<int>(ID_APPLY_NOW);
    const Colours one = Seq(RGB(0, 64, 0), 11);
    const Colours two = Seq(RGB(0, 0, 96), 11);
    int colourDialogs = 0;
};

TEST_F(AppearancePage, AColourChosenForAWatchIsAppliedToItAloneAndSaved) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    const COLORREF chosen = RGB(200, 30, 90);
    AnswerColour(chosen);
    CMarketWatch* first = WatchNumbered(1);
    CMarketWatch* second = WatchNumbered(2);
    ASSERT_TRUE(first && second);
    const int firstNotices = first->GetColourNotices();
    const int secondNotices = second->GetColourNotices();
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig& page, CSysConfiguration& sheet) {
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(page.Caption(), "Appearance Settings");
        EXPECT_EQ(h.Text(IDC_CC_WINDOW), "MW1 Market Watch");
        EXPECT_EQ(h.Entries(IDC_CC_ITEM), SchemeItemNames(WT_MARKET_WATCH));
        EXPECT_EQ(h.Text(IDC_CC_SCHEME), "Dealer");
        EXPECT_EQ(page.GetSwatch(), one[0]);
        // Apply waits for a change: the first command after the page shows leaves it as it was.
        EXPECT_FALSE(h.Enabled(kApply));
        h.Choose(IDC_CC_ITEM, "ForeGround");
        EXPECT_EQ(page.GetSwatch(), one[1]);
        h.Press(IDC_CC_COLOUR);
        EXPECT_TRUE(h.Enabled(kApply));
        EXPECT_EQ(colourDialogs, 1);
        EXPECT_EQ(page.GetSwatch(), chosen);
        EXPECT_EQ(SwatchPixel(h), Rgb(chosen));
        // Nothing reaches the watch before Apply.
        EXPECT_EQ(first->m_Colours.c[1], one[1]);
        h.Press(kApply);
        // The next press opens the colour dialog again at once.
        h.Press(IDC_CC_COLOUR);
        EXPECT_EQ(colourDialogs, 2);
        h.Press(IDCANCEL);
    }));
    // OK applied: the file holds the new colour for watch 1 and watch 2 as it was.
    Colours edited = one;
    edited[1] = chosen;
    const Bytes file = ReadScheme("Dealer");
    EXPECT_TRUE(Holds(file, Record(WT_MARKET_WATCH, 1, edited)));
    EXPECT_TRUE(Holds(file, Record(WT_MARKET_WATCH, 2, two)));
    EXPECT_TRUE(PumpUntil([&] { return first->GetColourNotices() == firstNotices + 1; }));
    EXPECT_EQ(first->m_Colours.c[1], chosen);
    EXPECT_EQ(first->GetGrid()->GetTextColor(), chosen);
    EXPECT_EQ(second->GetColourNotices(), secondNotices);
    EXPECT_EQ(UserSetting("ColorScheme"), "Dealer");
}

TEST_F(AppearancePage, WithTheStandardSchemeInForceApplyWritesTheDealersOwnScheme) {
    WriteUserSetting("ColorScheme", "ZortCO");
    const Bytes standard = Record(WT_MARKET_WATCH, 1, one) + Record(WT_MARKET_WATCH, 2, two);
    colourtest::WriteDataScheme("ZortCO", standard);
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const COLORREF chosen = RGB(10, 220, 40);
    AnswerColour(chosen);
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig& page, CSysConfiguration&) {
        h.Choose(IDC_CC_ITEM, "ForeGround");
        h.Choose(IDC_CC_ITEM, "BackGround");
        h.Press(IDC_CC_COLOUR);
        EXPECT_EQ(page.GetSwatch(), chosen);
        h.Press(kApply);
        h.Press(IDCANCEL);
    }));
    EXPECT_EQ(ReadScheme("ZortCO"), standard);
    EXPECT_EQ(UserSetting("ColorScheme"), "Color_25_CO");
    const Bytes own = ReadScheme("Color_25_CO");
    Colours edited = one;
    edited[0] = chosen;
    EXPECT_TRUE(Holds(own, Record(WT_MARKET_WATCH, 1, edited)));
}

TEST_F(AppearancePage, ChoosingASchemeRecoloursTheWatchesAndCancelGoesBack) {
    colourtest::WriteDataScheme("Bright", Record(WT_MARKET_WATCH, 1, Seq(RGB(250, 250, 0), 11)) +
                                              Record(WT_MARKET_WATCH, 2, Seq(RGB(250, 0, 250), 11)));
    colourtest::WriteDataScheme("Empty", {});
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    CMarketWatch* first = WatchNumbered(1);
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig&, CSysConfiguration&) {
        // Files in name order, last first.
        EXPECT_EQ(h.Entries(IDC_CC_SCHEME), (std::vector<std::string>{"Empty", "Dealer", "Bright"}));
        // An empty file is refused and the colours stay.
        platform::ClearMessageBoxRecords();
        h.Arrow(IDC_CC_SCHEME, Qt::Key_Up);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Reading the Requested Color Scheme File was not successful!! "
                                                       "Reverting Back To The Old Choice "});
        EXPECT_EQ(gApp.m_strColorScheme, "Dealer");
        EXPECT_EQ(h.Text(IDC_CC_SCHEME), "Dealer");
        EXPECT_EQ(first->m_Colours.c[0], one[0]);
        h.Choose(IDC_CC_SCHEME, "Bright");
        EXPECT_TRUE(PumpUntil([&] { return first->GetGrid()->GetBkColor() == RGB(250, 250, 0); }));
        EXPECT_EQ(gApp.m_strColorScheme, "Bright");
        h.Press(IDCANCEL);
    }));
    EXPECT_EQ(gApp.m_strColorScheme, "Dealer");
    EXPECT_TRUE(PumpUntil([&] { return first->GetGrid()->GetBkColor() == one[0]; }));
}

// Edits that go back and forth between the two watches record each watch once, and Apply tells
// both of them once.
TEST_F(AppearancePage, EditsAlternatingBetweenWatchesRecordEachOnce) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    CMarketWatch* first = WatchNumbered(1);
    CMarketWatch* second = WatchNumbered(2);
    const int notices[2] = {first->GetColourNotices(), second->GetColourNotices()};
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig& page, CSysConfiguration&) {
        for (int i = 0; i < 6; ++i) {
            h.Choose(IDC_CC_WINDOW, i % 2 == 0 ? "MW2 Market Watch" : "MW1 Market Watch");
            AnswerColour(RGB(10 * i, 0, 0));
            h.Press(IDC_CC_COLOUR);
        }
        EXPECT_EQ(colourDialogs, 6);
        const EDITED_WINDOWS& edited = page.Scheme().m_EditList[WT_MARKET_WATCH];
        ASSERT_EQ(edited.count, 2);
        EXPECT_EQ(edited.numbers[0], 1);
        EXPECT_EQ(edited.numbers[1], 0);
        h.Press(kApply);
        h.Press(IDCANCEL);
    }));
    EXPECT_TRUE(PumpUntil([&] {
        return first->GetColourNotices() == notices[0] + 1 && second->GetColourNotices() == notices[1] + 1;
    }));
    EXPECT_EQ(first->m_Colours.c[0], RGB(50, 0, 0));
    EXPECT_EQ(second->m_Colours.c[0], RGB(40, 0, 0));
}

// The scheme in force is found by its own name before any name that merely begins with it; the
// list holds the first thirty files in name order.
TEST_F(AppearancePage, TheSchemeInForceIsSelectedByItsExactName) {
    colourtest::WriteDataScheme("Blue", Record(WT_MARKET_WATCH, 1, Seq(RGB(0, 0, 200), 11)));
    colourtest::WriteDataScheme("Blue2", Record(WT_MARKET_WATCH, 1, Seq(RGB(0, 0, 100), 11)));
    for (int i = 0; i < 29; ++i) colourtest::WriteDataScheme("S" + std::to_string(10 + i), {});
    WriteUserSetting("ColorScheme", "Blue");
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    CMarketWatch* first = WatchNumbered(1);
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig&, CSysConfiguration&) {
        const std::vector<std::string> entries = h.Entries(IDC_CC_SCHEME);
        ASSERT_EQ(entries.size(), 30u);
        EXPECT_EQ(entries.front(), "S37");
        EXPECT_EQ(entries.back(), "Blue");
        EXPECT_EQ(h.Text(IDC_CC_SCHEME), "Blue");
        h.Choose(IDC_CC_SCHEME, "Blue2");
        EXPECT_EQ(gApp.m_strColorScheme, "Blue2");
        EXPECT_TRUE(PumpUntil([&] { return first->m_Colours.c[0] == RGB(0, 0, 100); }));
        h.Press(IDCANCEL);
    }));
    EXPECT_EQ(gApp.m_strColorScheme, "Blue");
    EXPECT_TRUE(PumpUntil([&] { return first->m_Colours.c[0] == RGB(0, 0, 200); }));
}

// Save As copies the scheme file as last saved (edits not yet applied stay out) to the file the
// dealer names; the list gains it and the scheme in force stays. "My Color Scheme" is the dealer's
// own file.
TEST_F(AppearancePage, SaveAsCopiesTheSchemeAsSavedAndMyColorSchemeIsTheDealersFile) {
    colourtest::WriteDataScheme("Color_25_CO", Record(WT_MARKET_WATCH, 1, Seq(RGB(5, 5, 5), 11)));
    colourtest::WriteDataScheme("Copy", {1, 2, 3});
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    const Bytes saved = ReadScheme("Dealer");
    platform::FileDialogRequest asked;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r;
        return platform::FileDialogAnswer{true, "C:\\ZortCOData-KWL\\Colour\\Copy.zcf", 1};
    });
    AnswerColour(RGB(1, 1, 1));
    CMarketWatch* first = WatchNumbered(1);
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig&, CSysConfiguration&) {
        EXPECT_EQ(h.Entries(IDC_CC_SCHEME), (std::vector<std::string>{"Dealer", "Copy", kMyColorScheme}));
        h.Choose(IDC_CC_ITEM, "ForeGround");
        h.Press(IDC_CC_COLOUR);
        h.Press(IDC_CC_SCHEME_SAVE);
        EXPECT_FALSE(asked.open);
        EXPECT_EQ(asked.defExt, ".zcf");
        EXPECT_EQ(asked.filter, "Colour Scheme File (*.zcf)|*.zcf||");
        EXPECT_EQ(asked.flags & (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST),
                  OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
        EXPECT_EQ(ReadScheme("Copy"), saved);
        EXPECT_EQ(h.Text(IDC_CC_SCHEME), "Dealer");
        EXPECT_EQ(gApp.m_strColorScheme, "Dealer");
        h.Choose(IDC_CC_SCHEME, kMyColorScheme);
        EXPECT_EQ(gApp.m_strColorScheme, "Color_25_CO");
        EXPECT_TRUE(PumpUntil([&] { return first->m_Colours.c[0] == RGB(5, 5, 5); }));
        h.Press(IDCANCEL);
    }));
    EXPECT_EQ(gApp.m_strColorScheme, "Dealer");
}

// The layout saved as a theme from the page: a new name joins the list, the dealer's own name is
// asked about, a built-in name is refused in any case; the theme shown stays.
TEST_F(AppearancePage, ThemeSaveAsAddsNewNamesAndRefusesBuiltInOnes) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    const std::string builtIn = gApp.m_strTheme;
    ASSERT_FALSE(builtIn.empty());
    std::string lower = builtIn;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(WithPage([&](sysconfigtest::SheetHand& h, CColorConfig&, CSysConfiguration&) {
        const std::string shown = h.Text(IDC_CC_THEME);
        const auto saveAs = [&](const std::string& name) {
            platform::ClearMessageBoxRecords();
            modaltest::WithModalDialog<CSaveUserTheme>([&] { h.Press(IDC_CC_THEME_SAVE); },
                                                       [&](CSaveUserTheme& dialog) {
                                                           dialog.SetDlgItemText(IDC_SAVE_THEME_NAME, name);
                                                           dialog.OnOK();
                                                       });
            return BoxTexts();
        };
        EXPECT_TRUE(saveAs("Evening").empty());
        const std::vector<std::string> entries = h.Entries(IDC_CC_THEME);
        EXPECT_NE(std::find(entries.begin(), entries.end(), "Evening"), entries.end());
        boxAnswer = IDNO;
        EXPECT_EQ(saveAs("EVENING"), std::vector<std::string>{"Do you want to overwrite theme EVENING?"});
        EXPECT_EQ(saveAs(lower), std::vector<std::string>{"Cannot overwrite theme " + lower});
        EXPECT_EQ(h.Entries(IDC_CC_THEME).size(), entries.size());
        EXPECT_EQ(h.Text(IDC_CC_THEME), shown);
        h.Press(IDCANCEL);
    }));
    EXPECT_EQ(gApp.m_strTheme, builtIn);
}

// The sheet opened from the main frame (Ctrl+T) before any window asked for its colours: the page
// is on the logon window (the session's first target) with its two items, and a colour chosen as
// the first thing on the page can be applied. Every label of the page shows its whole text.
TEST_F(AppearancePage, FromTheMainFrameBeforeAnyWindowAskedThePageIsOnTheLogonWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    ASSERT_EQ(gApp.m_nConfigWindowType, WT_LOGON);
    const COLORREF chosen = RGB(1, 2, 3);
    AnswerColour(chosen);
    const bool looked = modaltest::WithModalDialog<CSysConfiguration>(
        [&] {
            dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
            dealerkeys::Press(main->MainWindow(), Qt::Key_T, Qt::ControlModifier);
        },
        [&](CSysConfiguration& sheet) {
            sysconfigtest::SheetHand h(sheet);
            QApplication::setActiveWindow(h.Window());
            platform::PumpMessages();
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            auto* page = dynamic_cast<CColorConfig*>(sheet.GetActivePage());
            ASSERT_NE(page, nullptr);
            CComboBox* windows = h.Combo(IDC_CC_WINDOW);
            ASSERT_GE(windows->GetCurSel(), 0);
            EXPECT_EQ(windows->GetItemData(windows->GetCurSel()), static_cast<DWORD_PTR>(WT_LOGON));
            EXPECT_EQ(h.Entries(IDC_CC_ITEM), SchemeItemNames(WT_LOGON));
            EXPECT_EQ(h.Entries(IDC_CC_ITEM).size(), 2u);
            EXPECT_FALSE(h.Enabled(kApply));
            h.Press(IDC_CC_COLOUR);
            EXPECT_EQ(colourDialogs, 1);
            EXPECT_EQ(page->GetSwatch(), chosen);
            EXPECT_TRUE(h.Enabled(kApply));
            for (QLabel* label : page->GetSafeWidget()->findChildren<QLabel*>()) {
                const QString text = label->text().remove(QLatin1Char('&'));
                if (text.isEmpty()) continue;
                EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width()) << text.toStdString();
            }
            h.Press(IDCANCEL);
        });
    EXPECT_TRUE(looked);
}

// Another window's own item: the message window's "System Configuration" offers that window and
// its two items.
TEST_F(AppearancePage, TheMessageWindowsItemOffersItsOwnItems) {
    CMessageWindow::Register();
    ASSERT_NO_FATAL_FAILURE(LogOnWithScheme());
    auto* pane = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, 0));
    ASSERT_NE(pane, nullptr);
    platform::SetPopupMenuHook(
        [](const platform::PopupMenuRequest&) { return static_cast<UINT>(CMessageWindow::kSystemConfiguration); });
    bool looked = false;
    const bool opened = modaltest::WithModalDialog<CSysConfiguration>(
        [&] {
            pane->ShowContextMenu(0);
            PumpUntil([&] { return looked; });
        },
        [&](CSysConfiguration& sheet) {
            looked = true;
            sysconfigtest::SheetHand h(sheet);
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            EXPECT_NE(h.Text(IDC_CC_WINDOW).find("Message Window"), std::string::npos) << h.Text(IDC_CC_WINDOW);
            EXPECT_EQ(h.Entries(IDC_CC_ITEM), (std::vector<std::string>{"BackGround", "ForeGround CD"}));
            EXPECT_TRUE(h.Enabled(IDC_CC_COLOUR));
            sheet.EndDialog(IDCANCEL);
        });
    platform::SetPopupMenuHook(nullptr);
    EXPECT_TRUE(opened);
}

}  // namespace
