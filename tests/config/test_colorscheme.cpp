// Colour schemes: a scheme file loaded into the open windows, the session copies and the
// market-watch table; the standard and built-in fallbacks; capture and save; damaged files and
// unsafe names; the main frame's and the logon window's loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "logon/logonwnd.h"
#include "messages/messagewindow.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "tests/common/mutations.h"
#include "tests/common/settings_fixture.h"
#include "tests/config/colourscheme_fixture.h"

using namespace colourtest;
using shelltest::Settle;

namespace {

class ColourSchemeTest : public ColourSchemeFixture {
protected:
    // Two market-by-price windows, the spread market-by-price window (a session-copy kind).
    void OpenDepthWindows() {
        mbp[0] = Open("CMBP", WT_MBP, "CreateMBP", 0);
        mbp[1] = Open("CMBP", WT_MBP, "CreateMBP", 1);
        spread = Open("CSpdMBPDetails", WT_SPREAD_MBP_DETAILS, "CreateSpdMBPDetails");
        ASSERT_TRUE(mbp[0] && mbp[1] && spread);
        mbp[0]->Fill(0x100);
        mbp[1]->Fill(0x200);
        spread->Fill(0x300);
    }
    int Notices() const { return mbp[0]->notices + mbp[1]->notices + spread->notices; }
    static Colours FrameColours(CZORTMain* frame) { return {frame->m_crFrame, frame->m_crFrameSecond}; }

    CColourView* mbp[2] = {nullptr, nullptr};
    CColourView* spread = nullptr;
};

TEST_F(ColourSchemeTest, LoadingEveryKindWritesTheOpenWindowsAndTellsThem) {
    OpenDepthWindows();
    const Bytes file = Record(0, 0, {0x00ABCDEF}) + Record(5, 0, Seq(0xA000, 8)) + Record(5, 1, Seq(0xB000, 8)) +
                       Record(8, 0, Seq(0xC000, 4)) + Record(12, 0, Seq(0xD000, 8)) +
                       Record(4, 1, Seq(0xE000, 2)) + Record(40, 0, Seq(0xF000, 4));
    WriteScheme("Blue", file);
    CColorScheme scheme;
    EXPECT_EQ(scheme.LoadSchemeFile(-1, -1), 1);
    EXPECT_EQ(scheme.m_bLoadFailed, 0);
    EXPECT_TRUE(scheme.m_strLoadError.empty());
    EXPECT_EQ(mbp[0]->Block(), Seq(0xA000, 8));
    EXPECT_EQ(mbp[1]->Block(), Seq(0xB000, 8));
    EXPECT_EQ(spread->Block(), Seq(0xC000, 4));
    EXPECT_EQ(main->m_crFrame, 0x00ABCDEFu);
    // Kinds without an open window: the session copies take theirs, the others are read past.
    EXPECT_EQ(SessionBlock(WT_MBO), Seq(0xD000, 8));
    EXPECT_EQ(SessionBlock(WT_ORDER_STATUS), Seq(0xF000, 4));
    EXPECT_EQ(SessionBlock(WT_SPREAD_MBP_DETAILS), Colours(4, 0));
    EXPECT_EQ(scheme.m_nLoaded[WT_MBP], 2);
    EXPECT_EQ(scheme.m_nLoaded[WT_MAIN_FRAME], 1);
    EXPECT_EQ(gApp.m_strColorScheme, "Blue");
    // Each window repaints when its own block is in place: one notice each.
    EXPECT_TRUE(shelltest::WaitFor([&] { return Notices() == 3; }));
    Settle();
    EXPECT_EQ(Notices(), 3);
}

TEST_F(ColourSchemeTest, ASingleKindTakesItsFirstRecordOnlyAndOtherLoadsStillFillTheSessionCopies) {
    OpenDepthWindows();
    WriteScheme("Blue", Record(5, 0, Seq(0xA000, 8)) + Record(5, 1, Seq(0xB000, 8)) + Record(11, 0, Seq(0xC000, 3)));
    CColorScheme first;
    first.LoadSchemeFile(WT_MBP, 0);
    EXPECT_EQ(mbp[0]->Block(), Seq(0xA000, 8));
    EXPECT_EQ(mbp[1]->Block(), Seq(0x200, 8));
    EXPECT_EQ(SessionBlock(WT_MARKET_INQUIRY), Colours(3, 0));
    // A kind the file has no record of reads to the end: the session copy of kind 11 is filled,
    // and the second market-by-price window takes the first one's colours at the end.
    CColorScheme second;
    second.LoadSchemeFile(WT_INDEX_GRAPH, 0);
    EXPECT_EQ(SessionBlock(WT_MARKET_INQUIRY), Seq(0xC000, 3));
    EXPECT_EQ(mbp[1]->Block(), Seq(0xA000, 8));
    EXPECT_TRUE(shelltest::WaitFor([&] { return mbp[1]->notices == 1; }));
}

TEST_F(ColourSchemeTest, WindowsTheFileDoesNotReachTakeTheColoursOfTheFirstOne) {
    OpenDepthWindows();
    WriteScheme("Blue", Record(8, 0, Seq(0xC000, 4)));
    CColorScheme scheme;
    scheme.LoadSchemeFile(-1, -1);
    EXPECT_EQ(mbp[0]->Block(), Seq(0x100, 8));
    EXPECT_EQ(mbp[1]->Block(), Seq(0x100, 8));
    EXPECT_TRUE(shelltest::WaitFor([&] { return mbp[1]->notices == 1; }));
    EXPECT_EQ(mbp[0]->notices, 0);
}

TEST_F(ColourSchemeTest, AMissingSchemeFallsBackToTheStandardOne) {
    OpenDepthWindows();
    WriteScheme("ZortCO", Record(5, 0, Seq(0xA000, 8)));
    CColorScheme scheme;
    scheme.LoadSchemeFile(-1, -1);
    EXPECT_EQ(gApp.m_strColorScheme, "ZortCO");
    EXPECT_EQ(scheme.m_bLoadFailed, 1);
    EXPECT_EQ(mbp[0]->Block(), Seq(0xA000, 8));
    EXPECT_EQ(mbp[1]->Block(), Seq(0x200, 8));  // the file reached the first slot: the second keeps its own
    EXPECT_FALSE(std::filesystem::exists(FileOf("Color_25_CO")));
}

TEST_F(ColourSchemeTest, WithoutTheNamedAndTheStandardSchemeTheUsersOwnFileIsLoadedAsItIs) {
    OpenDepthWindows();
    const Bytes own = Record(5, 0, Seq(0xC000, 8)) + Record(5, 1, Seq(0xC100, 8));
    WriteScheme("Color_25_CO", own);
    CColorScheme scheme;
    scheme.LoadSchemeFile(-1, -1);
    EXPECT_EQ(mbp[0]->Block(), Seq(0xC000, 8));
    EXPECT_EQ(mbp[1]->Block(), Seq(0xC100, 8));
    EXPECT_EQ(ReadScheme("Color_25_CO"), own);
    EXPECT_EQ(gApp.m_strColorScheme, "Color_25_CO");
    EXPECT_EQ(StoredValue(CAppRegistry::MarketUserPath(1) + "\\25", "ColorScheme"), "Color_25_CO");
    // A user's file that is there but empty is not replaced either; the colours stay.
    WriteScheme("Color_25_CO", {});
    gApp.m_strColorScheme = "Blue";
    CColorScheme again;
    again.LoadSchemeFile(-1, -1);
    EXPECT_EQ(mbp[0]->Block(), Seq(0xC000, 8));
    EXPECT_TRUE(ReadScheme("Color_25_CO").empty());
}

TEST_F(ColourSchemeTest, WithoutAnySchemeTheBuiltInColoursBecomeTheUsersOwnScheme) {
    platform::ResetRegistryForTests();
    OpenDepthWindows();
    CColorScheme scheme;
    scheme.LoadSchemeFile(-1, -1);
    const Colours mbpDefaults = {0x009664, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF};
    EXPECT_EQ(mbp[0]->Block(), mbpDefaults);
    EXPECT_EQ(mbp[1]->Block(), mbpDefaults);
    EXPECT_EQ(spread->Block(), (Colours{0x640000, 0xFFFFFF, 0xFFFFCD, 0x000000}));
    EXPECT_EQ(SessionBlock(WT_MBO), (Colours{0x9B0096, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF,
                                             0xFFFFFF}));
    EXPECT_EQ(SessionBlock(WT_SPREAD_OUTSTANDING_DETAILS), (Colours{0x640000, 0xFFFFFF}));
    EXPECT_EQ(scheme.m_bLoadFailed, 0);
    EXPECT_EQ(gApp.m_strColorScheme, "Color_25_CO");
    EXPECT_EQ(StoredValue(CAppRegistry::MarketUserPath(1) + "\\25", "ColorScheme"), "Color_25_CO");
    // The windows show what their blocks now hold.
    EXPECT_TRUE(shelltest::WaitFor([&] { return Notices() == 3; }));
    // The file written loads back to the same colours.
    ASSERT_TRUE(std::filesystem::exists(FileOf("Color_25_CO")));
    mbp[0]->Fill(1);
    spread->Fill(1);
    CColorScheme again;
    again.LoadSchemeFile(-1, -1);
    EXPECT_EQ(again.m_bLoadFailed, 0);
    EXPECT_EQ(mbp[0]->Block(), mbpDefaults);
    EXPECT_EQ(spread->Block(), (Colours{0x640000, 0xFFFFFF, 0xFFFFCD, 0x000000}));
}

TEST_F(ColourSchemeTest, AMissingSchemeForOneWindowSetsOnlyThatWindow) {
    // The logon window's own colours when the frame's load finds nothing.
    StandIn<CColourView>("CLogon", WT_LOGON);
    ASSERT_NE(CAppFactory().CreateLogon(1), nullptr);
    auto* logon = dynamic_cast<CColourView*>(gApp.GetWindow(WT_LOGON, 0));
    ASSERT_NE(logon, nullptr);
    CColorScheme scheme;
    scheme.LoadSchemeFile(WT_LOGON, 0);
    EXPECT_EQ(logon->Block(), (Colours{0x8FA4A5, 0xFFFFFF}));
    EXPECT_EQ(logon->notices, 1);  // sent, so handled before the load returns
    EXPECT_EQ(gApp.m_strColorScheme, "ZortCO");
    // A preview of a scheme chosen by name changes nothing but the flag.
    logon->Fill(7);
    CColorScheme preview;
    preview.m_bNameGiven = 1;
    preview.m_strScheme = "Missing";
    preview.LoadSchemeFile(-1, -1);
    EXPECT_EQ(preview.m_bLoadFailed, 1);
    EXPECT_EQ(logon->Block(), Seq(7, 2));
    EXPECT_EQ(gApp.m_strColorScheme, "ZortCO");
}

TEST_F(ColourSchemeTest, CapturedColoursSaveAndLoadBackUnchanged) {
    OpenDepthWindows();
    mbp[0]->block[0] = 0xFF123456;  // the high byte is kept as it is
    main->m_crFrame = 0x777777;
    CColorScheme scheme;
    EXPECT_EQ(scheme.CaptureWindowColours(), 1);
    gApp.m_strColorScheme = "Mine";
    scheme.m_bEdited = 1;
    EXPECT_EQ(scheme.SaveSchemeFile(), 1);
    EXPECT_EQ(scheme.m_bEdited, 0);
    const Bytes file = ReadScheme("Mine");
    // The open windows, then a record for each session-copy kind without a window; the frame's
    // colour is not written.
    const std::vector<std::pair<int, int>> expected = {{5, 0},  {5, 1},  {12, 0}, {11, 0}, {8, 0},  {30, 0},
                                                       {40, 0}, {41, 0}, {37, 0}, {39, 0}, {31, 0}, {47, 0}};
    EXPECT_EQ(RecordKeys(file), expected);
    // Blocks of 5, 5, 12, 11, 8, 30, 40, 41, 37, 39, 31, 47.
    EXPECT_EQ(file.size(), 8u * expected.size() + 32 + 32 + 32 + 12 + 16 + 28 + 16 + 16 + 16 + 12 + 8 + 16);
    // Bytes as they lie: little-endian kind, number and slotCount.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 12), (Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0x56, 0x34, 0x12, 0xFF}));

    const Colours saved0 = mbp[0]->Block(), saved1 = mbp[1]->Block(), savedSpread = spread->Block();
    mbp[0]->Fill(9);
    mbp[1]->Fill(9);
    spread->Fill(9);
    CColorScheme load;
    load.LoadSchemeFile(-1, -1);
    EXPECT_EQ(mbp[0]->Block(), saved0);
    EXPECT_EQ(mbp[1]->Block(), saved1);
    EXPECT_EQ(spread->Block(), savedSpread);
}

TEST_F(ColourSchemeTest, SavingCreatesTheFolderOncePerRunThenTellsTheUser) {
    std::filesystem::remove_all(Folder());
    gApp.m_strColorScheme = "Mine";
    CColorScheme scheme;
    scheme.SaveSchemeFile();
    EXPECT_TRUE(std::filesystem::exists(FileOf("Mine")));
    EXPECT_TRUE(Boxes().empty());
    // The data root gone as well: the folder is not tried again; the user is told.
    std::filesystem::remove_all(DataRoot());
    scheme.m_bEdited = 1;
    EXPECT_EQ(scheme.SaveSchemeFile(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{" FileOpen for writing not successful!!"});
    EXPECT_FALSE(std::filesystem::exists(Folder()));
    EXPECT_EQ(scheme.m_bEdited, 1);
}

TEST_F(ColourSchemeTest, AFolderThatCannotBeMadeFailsTheSaveAndKeepsWhatStandsThere) {
    // A plain file where the colour folder belongs.
    std::filesystem::remove_all(Folder());
    { std::ofstream(Folder(), std::ios::binary) << "not a folder"; }
    gApp.m_strColorScheme = "Mine";
    CColorScheme scheme;
    scheme.m_bEdited = 1;
    EXPECT_EQ(scheme.SaveSchemeFile(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{" FileOpen for writing not successful!!"});
    EXPECT_EQ(scheme.m_bEdited, 1);
    ASSERT_TRUE(std::filesystem::is_regular_file(Folder()));
    std::ifstream in(Folder(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "not a folder");
}

TEST_F(ColourSchemeTest, AnExistingFileIsReplacedWhole) {
    gApp.m_strColorScheme = "Mine";
    WriteScheme("Mine", Bytes(3000, 0x55));
    CColorScheme scheme;
    scheme.SaveSchemeFile();
    const Bytes file = ReadScheme("Mine");
    EXPECT_EQ(RecordKeys(file).size(), 10u);  // the ten session-copy kinds, nothing of the old file
    EXPECT_FALSE(std::filesystem::exists(Folder() / "Mine.zcf.new"));
}

struct BrokenCase {
    const char* name;
    Bytes bytes;
};

TEST_F(ColourSchemeTest, ADamagedOrForeignFileIsRefusedWholeAndChangesNothing) {
    OpenDepthWindows();
    const Bytes good = Record(5, 0, Seq(0xA000, 8));
    Bytes large;
    while (large.size() <= 64 * 1024) large = large + good;
    const std::vector<BrokenCase> cases = {
        {"cut in the first header", Bytes(good.begin(), good.begin() + 5)},
        {"cut in a later header", good + Bytes{8, 0, 0}},
        {"cut in a block", good + Bytes(good.begin(), good.end() - 1)},
        {"unknown kind", good + Record(60, 0, Seq(1, 4))},
        {"negative kind", Record(-3, 0, Seq(1, 8))},
        {"text file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"far too large", large},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteScheme("Blue", c.bytes);
        CColorScheme scheme;
        scheme.LoadSchemeFile(-1, -1);
        EXPECT_FALSE(scheme.m_strLoadError.empty());
        EXPECT_EQ(scheme.m_bLoadFailed, 1);
        EXPECT_EQ(mbp[0]->Block(), Seq(0x100, 8));
        EXPECT_EQ(mbp[1]->Block(), Seq(0x200, 8));
        EXPECT_EQ(gApp.m_strColorScheme, "Blue");
        EXPECT_EQ(ReadScheme("Blue"), c.bytes);
    }
    Settle();
    EXPECT_EQ(Notices(), 0);
    EXPECT_FALSE(std::filesystem::exists(FileOf("Color_25_CO")));
    // An empty file is a scheme without records: nothing applied, nothing reported.
    WriteScheme("Blue", {});
    CColorScheme empty;
    empty.LoadSchemeFile(-1, -1);
    EXPECT_EQ(empty.m_bLoadFailed, 1);
    EXPECT_TRUE(empty.m_strLoadError.empty());
}

TEST_F(ColourSchemeTest, MutatedFilesAreAppliedWholeOrNotAtAll) {
    OpenDepthWindows();
    const Bytes seed = Record(5, 0, Seq(0xA000, 8)) + Record(5, 1, Seq(0xB000, 8)) + Record(8, 0, Seq(0xC000, 4));
    std::vector<robust::Field> fields;
    for (size_t at : {size_t{0}, size_t{40}, size_t{80}})
        for (size_t f : {at, at + 4}) fields.push_back(robust::Field{f, 4, false});
    std::mt19937 rng(20261213);
    robust::ForEachMutation(seed, fields, rng, 200, [&](const Bytes& bytes) {
        mbp[0]->Fill(0x100);
        mbp[1]->Fill(0x200);
        WriteScheme("Blue", bytes);
        gApp.m_strColorScheme = "Blue";
        CColorScheme scheme;
        scheme.LoadSchemeFile(-1, -1);
        if (!scheme.m_strLoadError.empty()) {
            EXPECT_EQ(mbp[0]->Block(), Seq(0x100, 8));
            EXPECT_EQ(mbp[1]->Block(), Seq(0x200, 8));
        }
    });
}

TEST_F(ColourSchemeTest, ASchemeNameNeverLeavesTheColourFolder) {
    OpenDepthWindows();
    // A file one level up that a crafted name would reach.
    {
        std::ofstream out(DataRoot() / "evil.zcf", std::ios::binary);
        const Bytes b = Record(5, 0, Seq(0xE000, 8));
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    WriteScheme("ZortCO", Record(5, 0, Seq(0xA000, 8)));
    for (const char* name : {"..\\evil", "../evil", "a\\..\\..\\evil", "C:\\ZortCOData-KWL\\evil", "..", "", "e|x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSafeSchemeName(name));
        EXPECT_EQ(CColorScheme::SchemeFilePath(name), "");
        mbp[0]->Fill(0x100);
        gApp.m_strColorScheme = name;
        CColorScheme scheme;
        scheme.LoadSchemeFile(-1, -1);
        // Treated as a scheme that is not there: the standard scheme is loaded.
        EXPECT_EQ(mbp[0]->Block(), Seq(0xA000, 8));
        EXPECT_EQ(gApp.m_strColorScheme, "ZortCO");
    }
    EXPECT_TRUE(IsSafeSchemeName("Color_25_CO"));
    EXPECT_TRUE(IsSafeSchemeName("My Scheme 2"));
    // Saving under such a name writes nothing anywhere and tells the user.
    gApp.m_strColorScheme = "..\\evil";
    CColorScheme scheme;
    scheme.SaveSchemeFile();
    EXPECT_EQ(Boxes(), std::vector<std::string>{" FileOpen for writing not successful!!"});
    std::ifstream evil(DataRoot() / "evil.zcf", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(evil), std::istreambuf_iterator<char>()), Record(5, 0, Seq(0xE000, 8)));
}

// Every kind's items as the appearance page offers them: the stored texts in slot order, no more
// than the block holds, and none for the kinds the page leaves out.
TEST(SchemeKinds, EachKindNamesItsOfferedSlotsInOrder) {
    resources::Install();
    struct CASE {
        int kind;
        std::vector<std::string> items;
    };
    const std::vector<std::string> order = {"Buy Background", "Buy Text", "Sell Background", "Sell Text",
                                            "Buy Error Line Background", "Buy  Error Line Text",
                                            "Sell Error Line Background", "Sell  Error Line Text"};
    const std::vector<std::string> lists = {"Background ", "Text", "Error Line Background", "Error Line Text"};
    const std::vector<std::string> depth = {"BackGround", "ForeGround", "Price Increment Highlight",
                                            "Price Decrement Highlight", "Price Increment Text",
                                            "Price Decrement Text", "Selection BackGround", "Selection ForeGround"};
    const CASE cases[] = {
        {0, {}},
        {1, {"BackGround", "ForeGround"}},
        {4, {"BackGround", "ForeGround CD"}},
        {5, depth},
        {68, depth},
        {74, depth},
        {7,
         {"BackGround", "ForeGround", "Price Increment Highlight", "Price Decrement Highlight",
          "Price Increment ForeGround", "Price Decrement ForeGround", "Row Selector", "Selection Block Highlight",
          "Selection Block ForeGround", "Indicator Highlight", "Grid Lines"}},
        {9, {"BackGround", "ForeGround", "Error Message BackGround", "Error Message ForeGround"}},
        {12, {}},
        {13, {"Controls Background", "Graph background", "Axis", "Scale", "Text"}},
        {20, order},
        {21, lists},
        {28, lists},
        {30, {"Background ", "Text"}},
        {31, {"Background ", "Text"}},
        {39, {"Background", "Text", "Row Separator"}},
        {41, lists},
        {47, {}},
        {73,
         {"BackGround", "ForeGround", "Label Text", "Error Line BackGround", "Error Line Text", "Increment Highlight",
          "Decrement Highlight", "Increment Text", "Decrement Text", "Selection BackGround", "Selection ForeGround"}},
        {77,
         {"BackGround", "ForeGround", "Price Increment Highlight", "Price Decrement Highlight",
          "Price Increment ForeGround", "Price Decrement ForeGround", "Row Selector", "Grid Lines"}},
        {29, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(SchemeItemNames(c.kind), c.items);
    }
    // Every offered item has its text and fits its block.
    for (int kind = 0; kind <= 101; ++kind) {
        const SCHEME_KIND* info = FindSchemeKind(kind);
        if (info == nullptr) continue;
        SCOPED_TRACE(kind);
        EXPECT_LE(info->nItems, info->nSlots);
        for (const std::string& name : SchemeItemNames(kind)) EXPECT_FALSE(name.empty());
    }
    // The main frame's two colours keep their names though the page offers neither.
    EXPECT_EQ(LoadString(61413), "BackGround");
    EXPECT_EQ(LoadString(61435), "BackGround");
}

// ---- market watches ----

class MarketWatchSchemeTest : public ColourSchemeTest {
protected:
    // The first market watch makes its frame; the others are panes of it, on tabs.
    void OpenWatches(std::initializer_list<int> numbers) {
        int slot = 0;
        for (int n : numbers) {
            CColourView* w = nullptr;
            if (slot == 0) {
                // The market watches' store stands in, already there.
                store = std::make_unique<shelltest::CStandInHandler>(WT_MARKET_WATCH_DB_HANDLER);
                ASSERT_TRUE(store->Make());
                w = Open("CMarketWatch", WT_MARKET_WATCH, "CreateMarketWatch", 0);
            } else {
                ASSERT_EQ(watch[0]->GetFrame()->AddPane(1), 1);
                w = dynamic_cast<CColourView*>(gApp.GetWindow(WT_MARKET_WATCH, slot));
            }
            ASSERT_NE(w, nullptr);
            w->number = n;
            gApp.m_MarketWatchList[static_cast<size_t>(slot)] = {n, 0};  // the numbers in use
            w->Fill(0x1000u * static_cast<COLORREF>(n));
            watch.push_back(w);
            ++slot;
        }
    }
    std::vector<CColourView*> watch;
    std::unique_ptr<shelltest::CStandInHandler> store;
};

TEST_F(MarketWatchSchemeTest, RecordsGoToTheMarketWatchOfTheirNumber) {
    OpenWatches({2, 5});
    WriteScheme("Blue", Record(7, 5, Seq(0x50000, 11)) + Record(7, -2, Seq(0x20000, 11)) + Record(7, 3, Seq(0x30000, 11)));
    CColorScheme scheme;
    EXPECT_EQ(scheme.FindMarketWatch(5), 1);
    EXPECT_EQ(scheme.FindMarketWatch(3), -1);
    scheme.LoadSchemeFile(-1, -1);
    EXPECT_EQ(watch[0]->Block(), Seq(0x20000, 11));  // a negative number by its absolute value
    EXPECT_EQ(watch[1]->Block(), Seq(0x50000, 11));
    // (7, 3) with no market watch 3 open: the record joins the scheme's table, and loading stops.
    CColorScheme one;
    const size_t before = one.m_Tables.arrMarketWatch.size();
    one.LoadSchemeFile(WT_MARKET_WATCH, 3);
    ASSERT_EQ(one.m_Tables.arrMarketWatch.size(), before + 1);
    EXPECT_EQ(Colours(one.m_Tables.arrMarketWatch.back().c, one.m_Tables.arrMarketWatch.back().c + 11),
              Seq(0x30000, 11));
}

TEST_F(MarketWatchSchemeTest, SavedMarketWatchesKeepTheirNumbersAndTheRestTakeFreeOnes) {
    OpenWatches({2, 5});
    CColorScheme scheme;
    scheme.CaptureWindowColours();
    scheme.m_Tables.arrMarketWatch.push_back(COLOR_MKTWATCH{});
    gApp.m_strColorScheme = "Mine";
    scheme.SaveSchemeFile();
    const auto keys = RecordKeys(ReadScheme("Mine"));
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], std::make_pair(7, 2));
    EXPECT_EQ(keys[1], std::make_pair(7, 5));
    EXPECT_EQ(keys[2], std::make_pair(7, 1));
}

TEST_F(MarketWatchSchemeTest, AfterAFailedLoadEveryFreeNumberGetsTheFirstMarketWatchsColours) {
    OpenWatches({1});
    CColorScheme scheme;
    scheme.CaptureWindowColours();
    scheme.m_bLoadFailed = 1;
    gApp.m_strColorScheme = "Mine";
    scheme.SaveSchemeFile();
    const auto keys = RecordKeys(ReadScheme("Mine"));
    const std::vector<std::pair<int, int>> first(keys.begin(), keys.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 1}}));
}

// ---- the real windows ----

class SchemeWindowsTest : public ColourSchemeFixture {
protected:
    void SetUp() override {
        ColourSchemeFixture::SetUp();
        CMessageWindow::Register();
        registered.push_back("CMessageWindow");
        CLogon::Register();
        registered.push_back("CLogon");
    }
};

TEST_F(SchemeWindowsTest, TheMainFrameColoursTheLogonWindowAndTheLogonColoursEveryWindow) {
    // At channel ready the frame loads the scheme in force for the logon window alone.
    CRegistry(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), "25", TRUE).WriteString("ColorScheme", "Green");
    WriteScheme("Green", Record(4, 0, Seq(0x4000, 2)) + Record(4, 1, Seq(0x4100, 2)) + Record(1, 0, {0x112233, 0x445566}));
    ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
    auto* logon = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0));
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(gApp.m_strColorScheme, "Green");
    EXPECT_EQ(logon->m_Colours.c[0], 0x112233u);
    EXPECT_EQ(logon->m_Colours.c[1], 0x445566u);
    // The message windows exist once logged on; the logon window's logon-complete colours them.
    ASSERT_NE(CAppFactory().CreateMessageWindow(1), nullptr);
    auto* pane0 = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, 0));
    auto* pane1 = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, 1));
    ASSERT_TRUE(pane0 && pane1);
    logon->SendMessage(WM_LOGON_COMPLETE, 0, 0);
    EXPECT_EQ(pane0->GetBackColour(), 0x4000u);
    EXPECT_EQ(pane1->GetMarketTextColour(), 0x4101u);
    // The message window draws with its block once told.
    EXPECT_TRUE(shelltest::WaitFor([&] { return pane0->GetGrid()->GetBkColor() == 0x4000u; }));
    EXPECT_TRUE(shelltest::WaitFor([&] { return pane1->GetGrid()->GetBkColor() == 0x4100u; }));
}

}  // namespace
