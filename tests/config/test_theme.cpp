// Theme files: the bytes a theme is written as, a layout of two child frames saved and applied
// back, damaged files refused without touching a window, temporary themes, the layout saved at
// sign-off, theme names that could leave the theme folder, and the Save Theme dialog.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "session/config.h"
#include "config/saveusertheme.h"
#include "config/theme.h"
#include "session/appregistry.h"
#include "tests/common/mutations.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// A themed view that keeps a state block of its own and records what a theme gives back.
class CThemedView : public CStandInView {
public:
    // The id becomes the frame key in a theme file: the views made with 5000 and 6800 are found
    // again under those keys in the written records.
    CThemedView(int type, int id) : CStandInView(type), m_id(id) {}
    int GetNumericId() override { return m_id; }
    // The block is copied whole and its length returned as 16 bits, so a test decides what a theme
    // file holds for this window by setting state before the write.
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override {
        *block = state;
        return static_cast<uint16_t>(state.size());
    }
    // Null data stands for "use your defaults" and is recorded as an empty vector. The call is
    // counted as well, because an empty received alone cannot tell a default layout from no call.
    void ApplyThemeState(const uint8_t* data, size_t size) override {
        ++applied;
        received = data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
        CStandInView::ApplyThemeState(data, size);
    }
    // What this window hands to a theme when one is written; it is not changed by applying a
    // theme, so a test can compare received with it afterwards.
    std::vector<uint8_t> state;
    std::vector<uint8_t> received;
    // Number of ApplyThemeState calls, including those without data. Tests reset it or compare
    // totals to prove that a window was left alone.
    int applied = 0;

private:
    int m_id;
};

// A market watch standing in: its number and a state block that tells it apart.
class CWatchView : public CThemedView, public IMarketWatchView {
public:
    // The watches share the id 7000, so only the number tells their records apart. Watch 2 starts
    // with the state {2, 0}, which shows in a file whose record it is.
    explicit CWatchView(int number) : CThemedView(WT_MARKET_WATCH, 7000), m_number(number) {
        state = {static_cast<uint8_t>(number), 0};
    }
    int GetMarketWatchNumber() const override { return m_number; }
    void GetFocusedRowToken(int32_t*) override {}
    std::string GetFocusedRowTextKind5(int) override { return {}; }
    std::string GetFocusedRowTextKind7(int16_t) override { return {}; }
    int GetFocusedRowMarket() override { return 0; }
    int GetFocusedRowContract(CONTRACT_SELECTION*) override { return 0; }

private:
    int m_number;
};

// A file that cannot be opened gives an empty vector, not an error, so a caller should check the
// size or the file's existence before it picks fields out.
std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the missing folders first, as opening a stream does not create them, and truncates, so
// that a shorter damaged file leaves no tail of the longer one before it.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the bytes instead of casting the pointer, because fields lie at unaligned offsets such as
// the 32-bit checksum at 2. There is no bounds check: offset plus the size of T must lie within b.
template <typename T>
T At(const std::vector<uint8_t>& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// Overwrites in place and does not grow the vector. Callers name T, since it sets the width: a
// plain 7 would be taken as int and write four bytes over a two-byte field and its neighbour.
template <typename T>
void Put(std::vector<uint8_t>& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// Makes the stored checksum right again after the bytes were changed.
void FixChecksum(std::vector<uint8_t>& b) {
    // The header takes 12 bytes: start value at 0, checksum at 2, theme number at 6, version at 8,
    // name length at 10. With less than that there is no checksum to put right.
    if (b.size() < 12) return;
    const int16_t n = At<int16_t>(b, 10);
    // A negative name length, or one beyond the bytes that follow the header, leaves the start of
    // the body unknown. The bytes then stay as they are, and the parser has to refuse them by
    // itself.
    if (n < 0 || static_cast<size_t>(n) > b.size() - 12) return;
    const size_t body = 12 + static_cast<size_t>(n);
    // Only the body after the name is summed, beginning from the start value at offset 0. Changes
    // to the number, version or name therefore need no new checksum.
    Put<int32_t>(b, 2, CTheme::ComputeChecksum(b.data() + body, b.size() - body, At<int16_t>(b, 0)));
}

// Gives each test a signed-on user in market 1, an existing theme folder and message boxes that
// answer themselves. Tests that need windows call OpenTwoFrames first.
class ThemeTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_nMarket = 1;
        // User 25 and market 1 come back in the file names the tests expect, such as
        // Theme_25_1.thm.
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_MarketSession[1].m_bActive.Store(1);
        fs::create_directories(Local(CTheme().GetThemeFolder()));
        // Each box is answered with OK at once, so a refused theme does not stop the test. The
        // records are cleared last, so that a test counts only its own boxes.
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
    }
    // CTheme works with Windows paths; whatever goes to std::filesystem or a stream has to pass
    // through here first.
    static fs::path Local(const std::string& windowsPath) { return fs::path(CUtility::ToLocalPath(windowsPath)); }

    // Two depth windows in frames of their own, each with a state block of its own.
    void OpenTwoFrames() {
        // The factory creates views by class name, so registering under the real names makes
        // CreateMBP and CreateCCILMBP build recording views inside real frames.
        CAppFactory::RegisterViewClass("CMBP", [] { return static_cast<CMDIChildView*>(new CThemedView(WT_MBP, 5000)); });
        CAppFactory::RegisterViewClass("CCCILMBP",
                                       [] { return static_cast<CMDIChildView*>(new CThemedView(WT_CCIL_MBP, 6800)); });
        registered.push_back("CMBP");
        registered.push_back("CCCILMBP");
        first = CAppFactory().CreateMBP(1);
        second = CAppFactory().CreateCCILMBP(1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        first->ShowWindow(SW_SHOW);
        second->ShowWindow(SW_SHOW);
        // The blocks differ in length, 8 and 3 bytes, and the first has zeros in the middle and at
        // the end, so a copy that stopped at a zero byte would show.
        View(first)->state = {1, 2, 3, 4, 0, 'a', 'b', 0};
        View(second)->state = {9, 8, 7};
    }
    // Gives null when the frame's view is not a CThemedView; the tests use it on frames made by
    // OpenTwoFrames.
    static CThemedView* View(CMDIChild* frame) { return dynamic_cast<CThemedView*>(frame->GetView()); }
    // A rectangle inside the MDI area, in screen coordinates.
    RECT Inside(int left, int top, int width, int height) const {
        // The origin of the MDI client area is moved to screen coordinates and the offsets are
        // added to it. It is taken from the parent of first, so the frames must be open.
        POINT at{0, 0};
        first->GetParent()->ClientToScreen(&at);
        return RECT{at.x + left, at.y + top, at.x + left + width, at.y + top + height};
    }
    // MoveWindow on a child takes coordinates of its parent, so the screen rectangle is converted
    // first. Placed answers in screen coordinates again, which lets the two be compared directly.
    static void Place(CMDIChild* frame, const RECT& screen) {
        RECT r = screen;
        frame->GetParent()->ScreenToClient(&r);
        frame->MoveWindow(&r);
    }
    static RECT Placed(CMDIChild* frame) {
        RECT r{};
        frame->GetWindowRect(&r);
        return r;
    }
    // Saves the present layout under the name and returns the Windows path. The check is an EXPECT
    // because ASSERT can only be used in functions that return void.
    std::string WriteTheme(const std::string& name, int number = kUserThemeNumber) {
        CTheme theme;
        const std::string path = theme.GetUserThemeFilePath(name);
        int32_t checksum = 0;
        EXPECT_EQ(theme.WriteThemeFile(name, path, number, checksum, 1, 0), 1);
        return path;
    }
    // 0 means that the frame is not in the z-order list, so tests use other levels, 3 and 7, to
    // tell a restored level from a missing one.
    static uint8_t LevelOf(CMDIChild* frame) {
        for (const WNDZORDER& z : gApp.m_ZOrderList) {
            if (z.pWnd == frame) return z.cLevel;
        }
        return 0;
    }

    // Both stay null until OpenTwoFrames has run; Inside dereferences first.
    CMDIChild* first = nullptr;
    CMDIChild* second = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Takes the file apart by hand instead of through ParseThemeFile, so that writer and parser cannot
// agree on a wrong format unnoticed.
TEST_F(ThemeTest, AWrittenFileHasItsHeaderNameAndTheByteSumOfItsBody) {
    OpenTwoFrames();
    const std::string path = WriteTheme("Desk");
    const std::vector<uint8_t> b = ReadBytes(Local(path));
    // "Desk" has four characters and no terminating zero, so the body begins at 12 + 4 = 16.
    ASSERT_GE(b.size(), 16u);
    EXPECT_EQ(At<int16_t>(b, 0), 0);
    EXPECT_EQ(At<int16_t>(b, 6), kUserThemeNumber);
    EXPECT_EQ(At<int16_t>(b, 8), 1);
    EXPECT_EQ(At<int16_t>(b, 10), 4);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "Desk");
    // The start value is 0 here, so the checksum is the plain sum of the body bytes. Unsigned
    // arithmetic keeps a wrap-around defined.
    uint32_t sum = 0;
    for (size_t i = 16; i < b.size(); ++i) sum += b[i];
    EXPECT_EQ(static_cast<uint32_t>(At<int32_t>(b, 2)), sum);
    // Records: the two frames (key, 60-byte state, title), then one per window in type order.
    size_t at = 16;
    // The second number is the frame key for a frame record (type -1) and the data length for a
    // window record, which is enough to identify the four expected entries.
    std::vector<std::pair<int, int>> records;
    // Each record has a ten-byte header: type at 0, number at 2, frame key at 4, data length at 8.
    // Following the lengths must end exactly at the file's size, which is checked after the loop.
    while (at + 10 <= b.size()) {
        const int16_t type = At<int16_t>(b, at);
        const int16_t length = At<int16_t>(b, at + 8);
        records.emplace_back(type, type == -1 ? At<int32_t>(b, at + 4) : length);
        if (type == -1) {
            EXPECT_EQ(At<int16_t>(b, at + 2), -1);
            EXPECT_EQ(b[at + 10 + static_cast<size_t>(length) - 1], 0);  // the title's NUL
        }
        at += 10 + static_cast<size_t>(length);
    }
    EXPECT_EQ(at, b.size());
    // The frames come first, because the windows stand inside them; the lengths 8 and 3 are those
    // of the state blocks set in OpenTwoFrames.
    const std::vector<std::pair<int, int>> expected{{-1, 5000}, {-1, 6800}, {WT_MBP, 8}, {WT_CCIL_MBP, 3}};
    EXPECT_EQ(records, expected);
    // The layout saved with the view arrangement in force.
    std::string previous;
    CAppRegistry().ReadUserValue("PreviousView", previous, 1);
    EXPECT_EQ(previous, std::to_string(gApp.m_nStandardView));
}

// Gives the two frames opposite or different settings, saves them, changes everything and reads
// the file back. Equal settings would hide records that were applied to the wrong frame.
TEST_F(ThemeTest, TwoFramesComeBackAsTheyWereSaved) {
    OpenTwoFrames();
    Place(first, Inside(20, 30, 300, 180));
    Place(second, Inside(340, 60, 260, 150));
    first->SetWindowText("Depth one");
    second->SetWindowText("CCIL depth");
    first->Layout().nMinTrackWidth = 120;
    first->Layout().nMaxTrackHeight = 640;
    first->Layout().cZOrderLevel = 3;
    second->Layout().cZOrderLevel = 7;
    first->ShowTabs();
    second->HideTabs(0);
    first->Layout().cCaptionState = 0;
    second->Layout().cCaptionState = 1;
    first->GetView()->ApplyCaptionState();
    second->GetView()->ApplyCaptionState();
    const bool firstCaption = first->HasCaption();
    const bool secondCaption = second->HasCaption();
    // If both captions were in the same state, the checks after reading could pass without the
    // caption being restored for each frame.
    ASSERT_NE(firstCaption, secondCaption);
    // Where they stand with their tab bars shown or hidden.
    const RECT firstPlace = Placed(first);
    const RECT secondPlace = Placed(second);
    const std::string path = WriteTheme("Two frames");
    // The same layout compares equal to the file; a change does not.
    {
        CTheme theme;
        // The writer is called with 0 in place of the 1 used by WriteTheme and gets the file's
        // checksum to compare with. It hands the checksum of the present layout back through the
        // reference argument.
        const int32_t stored = At<int32_t>(ReadBytes(Local(path)), 2);
        int32_t checksum = 0;
        EXPECT_EQ(theme.WriteThemeFile("Two frames", path, kUserThemeNumber, checksum, 0, stored), 1);
        EXPECT_EQ(checksum, stored);
    }

    // Everything moved, renamed and changed.
    Place(first, Inside(5, 5, 100, 100));
    Place(second, Inside(15, 15, 120, 90));
    first->SetWindowText("moved");
    second->SetWindowText("moved too");
    first->Layout().nMinTrackWidth = 1;
    first->Layout().nMaxTrackHeight = 2;
    first->HideTabs(0);
    second->ShowTabs();
    // With the list emptied, the levels 3 and 7 found after reading can only come from the theme.
    gApp.m_ZOrderList.clear();

    // The 1 after the path applies the theme, and -1 for type and number selects all records. The
    // last 1 is passed where the test then expects gApp to name this theme as the current one.
    ASSERT_EQ(CTheme().ReadThemeFile(path, 1, -1, -1, nullptr, 1), 1);
    EXPECT_TRUE(SameRect(Placed(first), firstPlace));
    EXPECT_TRUE(SameRect(Placed(second), secondPlace));
    EXPECT_EQ(first->GetWindowTextString(), "Depth one");
    EXPECT_EQ(second->GetWindowTextString(), "CCIL depth");
    EXPECT_EQ(first->Layout().nMinTrackWidth, 120);
    EXPECT_EQ(first->Layout().nMaxTrackHeight, 640);
    EXPECT_TRUE(first->AreTabsVisible());
    EXPECT_FALSE(second->AreTabsVisible());
    EXPECT_EQ(first->HasCaption(), firstCaption);
    EXPECT_EQ(second->HasCaption(), secondCaption);
    EXPECT_EQ(LevelOf(first), 3);
    EXPECT_EQ(LevelOf(second), 7);
    // state was not touched after the write, so it still holds what the file must have given back.
    EXPECT_EQ(View(first)->received, View(first)->state);
    EXPECT_EQ(View(second)->received, View(second)->state);
    // The theme is now the one in force, with its stored checksum.
    EXPECT_EQ(gApp.m_strTheme, "Two frames");
    EXPECT_EQ(gApp.m_nThemeChecksum, At<int32_t>(ReadBytes(Local(path)), 2));
}

// Puts two foreign records in front of the real ones: a reader that stopped at them, or skipped by
// a wrong length, would not reach the windows' own records.
TEST_F(ThemeTest, RecordsOfUnknownTypesAndFramesThatAreNotOpenArePassedOver) {
    OpenTwoFrames();
    const std::string path = WriteTheme("Odd");
    std::vector<uint8_t> b = ReadBytes(Local(path));
    // A frame record whose key no frame has, and a record of type 90, before the real ones.
    std::vector<uint8_t> extra(10 + 61, 0);
    Put<int16_t>(extra, 0, -1);
    Put<int16_t>(extra, 2, -1);
    Put<int32_t>(extra, 4, 424242);
    Put<int16_t>(extra, 8, 61);
    // Type 90 in the first byte, data length 3 at offset 8, then the three data bytes 1, 2, 3.
    const std::vector<uint8_t> unknown{90, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 2, 3};
    extra.insert(extra.end(), unknown.begin(), unknown.end());
    // 12 header bytes and the three of "Odd": the insertion point is the first byte of the body.
    b.insert(b.begin() + 12 + 3, extra.begin(), extra.end());
    // Without this the file would be refused for its checksum before the records were looked at.
    FixChecksum(b);
    WriteBytes(Local(path), b);
    View(first)->received.clear();
    ASSERT_EQ(CTheme().ReadThemeFile(path, 1, -1, -1, nullptr, 0), 1);
    EXPECT_EQ(View(first)->received, View(first)->state);
    EXPECT_EQ(View(second)->received, View(second)->state);
}

// The same call either applies one record to its window or, with 0 after the path, returns it to
// the caller. The second form is for a record whose window is not open.
TEST_F(ThemeTest, ASingleRecordIsAppliedAloneAndAFetchReturnsOnlyWhatNoOpenWindowTakes) {
    OpenTwoFrames();
    const std::string path = WriteTheme("Single");
    CTheme theme;
    ASSERT_EQ(theme.ReadThemeFile(path, 1, WT_CCIL_MBP, 0, nullptr, 0), 1);
    EXPECT_EQ(View(first)->applied, 0);
    EXPECT_EQ(View(second)->applied, 1);
    // The window is open: a fetch gives nothing.
    std::vector<uint8_t> data{1};
    ASSERT_EQ(theme.ReadThemeFile(path, 0, WT_CCIL_MBP, 0, &data, 0), 1);
    EXPECT_TRUE(data.empty());
    // Closed, its record comes back as {frame key, length, data}.
    second->DestroyWindow();
    // Waits until gApp no longer finds the window, because the fetch asks whether it is open.
    WaitFor([] { return gApp.GetWindow(WT_CCIL_MBP, 0) == nullptr; });
    ASSERT_EQ(theme.ReadThemeFile(path, 0, WT_CCIL_MBP, 0, &data, 0), 1);
    // Four bytes of frame key, two of length, then the three state bytes; type and number are left
    // out, as the caller named them.
    ASSERT_EQ(data.size(), 6u + 3u);
    EXPECT_EQ(At<int32_t>(data, 0), 6800);
    EXPECT_EQ(At<int16_t>(data, 4), 3);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 6, data.end()), (std::vector<uint8_t>{9, 8, 7}));
}

// Follows numbered watches through two files, "Watches" and "Again", to show which records come
// from open windows and which are carried over from the current theme.
TEST_F(ThemeTest, RecordsOfClosedMarketWatchesAreKeptFromTheCurrentTheme) {
    // The creating function holds a reference to next, so the watches get 1, 2 and 3 in order of
    // creation, and the test can choose the number of a later one by setting it.
    int next = 1;
    CAppFactory::RegisterViewClass("CMarketWatch", [&next] { return static_cast<CMDIChildView*>(new CWatchView(next++)); });
    registered.push_back("CMarketWatch");
    StandInHandler("CMktWatchDBHandler", WT_MARKET_WATCH_DB_HANDLER);
    StartWorker(4);
    std::vector<CMDIChild*> watches;
    for (int i = 0; i < 3; ++i) {
        watches.push_back(CAppFactory().CreateMarketWatch(1));
        ASSERT_NE(watches.back(), nullptr);
    }
    // A slot holds the number of its open watch, and the negative number once that watch is
    // closed: slot 0 goes from 1 to -1.
    for (int i = 0; i < 3; ++i) gApp.m_MarketWatchList[static_cast<size_t>(i)][0] = i + 1;
    const std::string path = WriteTheme("Watches");
    // Watches 1 and 3 closed; 2 open.
    for (int i : {0, 2}) {
        watches[static_cast<size_t>(i)]->DestroyWindow();
        gApp.m_MarketWatchList[static_cast<size_t>(i)][0] = -(i + 1);
    }
    ASSERT_TRUE(WaitFor([] { return gApp.GetWindowCount(WT_MARKET_WATCH) == 1; }));
    auto* two = dynamic_cast<CWatchView*>(watches[1]->GetView());
    ASSERT_EQ(CTheme().ReadThemeFile(path, 1, -1, -1, nullptr, 1), 1);
    // All three records have the same type, so receiving {2, 0} shows that the number was used to
    // choose among them.
    EXPECT_EQ(two->received, (std::vector<uint8_t>{2, 0}));
    // Written again: watch 2 from the window, 1 and 3 copied from the current theme's file.
    two->state = {22, 22, 22};
    const std::string again = WriteTheme("Again");
    THEME_FILE file;
    std::string error;
    ASSERT_TRUE(CTheme::ParseThemeFile(ReadBytes(Local(again)), &file, &error)) << error;
    // Ordered by number, so the comparison does not depend on the order of the records in the
    // file.
    std::map<int, std::vector<uint8_t>> byNumber;
    for (const THEME_RECORD& r : file.records) {
        if (r.nType == WT_MARKET_WATCH) byNumber[r.nNumber] = r.data;
    }
    // (4 and 5 were never open: the first theme gave them the first watch's state.)
    const std::map<int, std::vector<uint8_t>> expected{
        {1, {1, 0}}, {2, {22, 22, 22}}, {3, {3, 0}}, {4, {1, 0}}, {5, {1, 0}}};
    EXPECT_EQ(byNumber, expected);
    // A new market watch takes its record from the current theme.
    gApp.m_strTheme = "Watches";
    // The next view created is again number 3, which has a record in "Watches" but no open window.
    next = 3;
    CMDIChild* reopened = CAppFactory().CreateMarketWatch(1);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(CTheme().ApplyThemeToNewMarketWatch(WT_MARKET_WATCH, 3), 1);
    EXPECT_EQ(dynamic_cast<CWatchView*>(reopened->GetView())->received, (std::vector<uint8_t>{3, 0}));
    // Without a number: the watch in the last used slot.
    two->received.clear();
    EXPECT_EQ(CTheme().ApplyThemeToNewMarketWatch(WT_MARKET_WATCH), 1);
    // {2, 0} is the block from "Watches"; the file "Again" holds {22, 22, 22} for the same watch.
    // The record is thus taken from the theme that m_strTheme names.
    EXPECT_EQ(two->received, (std::vector<uint8_t>{2, 0}));
    gApp.m_strTheme = "Not there";
    EXPECT_EQ(CTheme().ApplyThemeToNewMarketWatch(WT_MARKET_WATCH), 0);
}

// An MBO window stands for the types a theme does not keep; the MBP window must survive the same
// call.
TEST_F(ThemeTest, WindowsThatNoThemeKeepsAreClosedBeforeAThemeIsChosen) {
    OpenTwoFrames();
    StandIn("CMBO", WT_MBO);
    ASSERT_NE(CAppFactory().CreateMBO(1), nullptr);
    CTheme().CloseUnthemedWindows();
    EXPECT_TRUE(WaitFor([] { return gApp.GetWindowCount(WT_MBO) == 0; }));
    EXPECT_EQ(gApp.GetWindowCount(WT_MBP), 1);
}

// A missing file counts as success, 1, in contrast to a damaged one, which gives 0. Both an empty
// path and a path to a file that is not there are tried.
TEST_F(ThemeTest, AMissingFileGivesEveryWindowItsDefaultLayout) {
    OpenTwoFrames();
    ASSERT_EQ(CTheme().ReadThemeFile("", 1, -1, -1, nullptr, 0), 1);
    EXPECT_EQ(View(first)->applied, 1);
    // applied is 1 while received is empty: the view was called, but with null data.
    EXPECT_TRUE(View(first)->received.empty());
    ASSERT_EQ(CTheme().ReadThemeFile(CTheme().GetUserThemeBaseName() + "\\none.thm", 1, -1, -1, nullptr, 0), 1);
    // The second call for this window: one for the empty path, one for the missing file. The fetch
    // that follows must leave the total at 2.
    EXPECT_EQ(View(second)->applied, 2);
    // A fetch asks only: nothing is applied.
    std::vector<uint8_t> data;
    ASSERT_EQ(CTheme().ReadThemeFile("", 0, WT_MBP, 0, &data, 0), 1);
    EXPECT_EQ(View(first)->applied, 2);
}

// Every damaged form changes no window and tells the user why; version refusals have their own text.
TEST_F(ThemeTest, DamagedOrForeignFilesAreRefusedWithoutTouchingAWindow) {
    OpenTwoFrames();
    const RECT place = Inside(40, 40, 200, 120);
    Place(first, place);
    first->SetWindowText("kept");
    const std::string path = WriteTheme("Good");
    const std::vector<uint8_t> good = ReadBytes(Local(path));
    // The window now stands elsewhere than the good file says and has another title. A refusal
    // that came only after part of the file was applied would move it or rename it.
    Place(first, Inside(60, 70, 200, 120));
    const RECT before = Placed(first);
    first->SetWindowText("as it was");
    // "Good" has four letters, so the first record, that of a frame, begins at 16; its length is
    // at body + 8 and its state at body + 10.
    const size_t body = 12 + 4;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        int result;
        const char* message;  // a part of the box's text
    };
    // Cases that damage records also correct the checksum, so that the structure check has to find
    // the fault. The version lies outside the summed body and needs no correction. The foreign
    // bytes pass as a header with an empty name, but start value plus body gives 19280 + 15 =
    // 19295, while the checksum field holds 1311747.
    const std::vector<Case> cases = {
        {"empty", [](auto& b) { b.clear(); }, 0, "shorter than a theme header"},
        {"cut in the header", [](auto& b) { b.resize(7); }, 0, "shorter than a theme header"},
        {"name past the end", [](auto& b) { Put<int16_t>(b, 10, static_cast<int16_t>(b.size())); }, 0, "name runs past"},
        {"negative name length", [](auto& b) { Put<int16_t>(b, 10, -3); }, 0, "name runs past"},
        {"checksum off by one", [](auto& b) { Put<int32_t>(b, 2, At<int32_t>(b, 2) + 1); }, 0, "checksum"},
        {"body byte changed", [](auto& b) { b[b.size() - 1] ^= 0x40; }, 0, "checksum"},
        {"cut in the last record",
         [](auto& b) {
             // The last record still claims three bytes of data while one is left.
             b.resize(b.size() - 2);
             FixChecksum(b);
         },
         0, "runs past the end"},
        {"record header cut",
         [](auto& b) {
             // Three more bytes follow the last whole record, too few for the ten-byte header of
             // another.
             b.insert(b.end(), {4, 0, 0});
             FixChecksum(b);
         },
         0, "cut short"},
        {"record length past the end",
         [body](auto& b) {
             // The length of the first record, far more than the whole file holds.
             Put<int16_t>(b, body + 8, 32000);
             FixChecksum(b);
         },
         0, "runs past the end"},
        {"negative record length",
         [body](auto& b) {
             // Must be refused while it is still a signed number; converted to an unsigned size it
             // would become a huge length.
             Put<int16_t>(b, body + 8, -1);
             FixChecksum(b);
         },
         0, "runs past the end"},
        {"frame record shorter than a state",
         [body](auto& b) {
             // A frame record needs at least the 60 bytes of its state, so 8 is refused even
             // though the bytes are there.
             Put<int16_t>(b, body + 8, 8);
             FixChecksum(b);
         },
         0, "shorter than a frame"},
        {"a frame beyond any screen",
         [body](auto& b) {
             // The third 32-bit value of the frame's state, one above the limit.
             Put<int32_t>(b, body + 10 + 8, kMaxThemeCoordinate + 1);
             FixChecksum(b);
         },
         0, "beyond any screen"},
        {"a frame far off to the left",
         [body](auto& b) {
             // The first 32-bit value of the state, one below the negative limit.
             Put<int32_t>(b, body + 10, -kMaxThemeCoordinate - 1);
             FixChecksum(b);
         },
         0, "beyond any screen"},
        {"foreign bytes", [](auto& b) { b.assign({'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3, 4, 5}); }, 0, "checksum"},
        {"version 2001",
         [](auto& b) { Put<int16_t>(b, 8, 2001); }, 0, "Incompatible Theme Version!Update the Theme file. "},
        {"version 32767", [](auto& b) { Put<int16_t>(b, 8, 32767); }, 0, "Incompatible Theme Version!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy of the good bytes, so the damage does not add up from
        // case to case.
        std::vector<uint8_t> b = good;
        c.change(b);
        WriteBytes(Local(path), b);
        platform::ClearMessageBoxRecords();
        View(first)->applied = 0;
        EXPECT_EQ(CTheme().ReadThemeFile(path, 1, -1, -1, nullptr, 1), c.result);
        EXPECT_TRUE(SameRect(Placed(first), before));
        EXPECT_EQ(first->GetWindowTextString(), "as it was");
        EXPECT_EQ(View(first)->applied, 0);
        // The call asked for the theme to become current; after a refusal the name must still be
        // empty.
        EXPECT_EQ(gApp.m_strTheme, "");
        const auto boxes = Boxes();
        // Exactly one box: the user is told, and only once. ASSERT guards the access to the first
        // entry below.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
    }
    // Accepted: versions up to 2000 and negative ones, and a start value the checksum allows for.
    const std::vector<std::pair<const char*, std::function<void(std::vector<uint8_t>&)>>> accepted = {
        {"version 2000", [](auto& b) { Put<int16_t>(b, 8, 2000); }},
        {"version -1", [](auto& b) { Put<int16_t>(b, 8, -1); }},
        {"start value 7 with the checksum 7 more",
         [](auto& b) {
             // The start value is added into the checksum, so raising it from 0 to 7 needs a
             // stored sum 7 higher to stay valid.
             Put<int16_t>(b, 0, 7);
             Put<int32_t>(b, 2, At<int32_t>(b, 2) + 7);
         }},
    };
    for (const auto& [what, change] : accepted) {
        SCOPED_TRACE(what);
        std::vector<uint8_t> b = good;
        change(b);
        WriteBytes(Local(path), b);
        platform::ClearMessageBoxRecords();
        EXPECT_EQ(CTheme().ReadThemeFile(path, 1, -1, -1, nullptr, 0), 1);
        EXPECT_TRUE(SameRect(Placed(first), place));
        EXPECT_EQ(first->GetWindowTextString(), "kept");
        EXPECT_TRUE(Boxes().empty());
        // Moved and renamed again, so that the next accepted file has to restore the window by
        // itself.
        Place(first, Inside(60, 70, 200, 120));
        first->SetWindowText("as it was");
    }
}

// Needs no windows or fixture, as the parser and the serialiser are static and work on bytes
// alone.
TEST(ThemeFileParser, EveryMutationIsEitherWholeOrRefusedAndNeverReadBeyondTheBytes) {
    // A body of a frame record and two window records.
    std::vector<uint8_t> body;
    // Appends one record in file form: ten header bytes, then the data. The length field is
    // derived from the data, so the seed is consistent by construction.
    auto record = [&](int16_t type, int16_t number, int32_t key, std::vector<uint8_t> data) {
        std::vector<uint8_t> h(10, 0);
        Put<int16_t>(h, 0, type);
        Put<int16_t>(h, 2, number);
        Put<int32_t>(h, 4, key);
        Put<int16_t>(h, 8, static_cast<int16_t>(data.size()));
        body.insert(body.end(), h.begin(), h.end());
        body.insert(body.end(), data.begin(), data.end());
    };
    // 60 bytes of state, five of "Title" and the zero that ends it, 66 in all.
    std::vector<uint8_t> frame(61 + 5, 0);
    std::memcpy(frame.data() + 60, "Title", 5);
    record(-1, -1, 5000, frame);
    record(WT_MBP, 0, 5000, {1, 2, 3, 4});
    // A record without data is legal and takes only its ten header bytes.
    record(WT_MESSAGE_WINDOW, 0, 4000, {});
    const std::vector<uint8_t> seed =
        CTheme::SerialiseThemeFile("Seed", 1001, CTheme::ComputeChecksum(body.data(), body.size(), 0), body);
    THEME_FILE parsed;
    std::string error;
    ASSERT_TRUE(CTheme::ParseThemeFile(seed, &parsed, &error)) << error;
    EXPECT_EQ(parsed.name, "Seed");
    ASSERT_EQ(parsed.records.size(), 3u);
    EXPECT_EQ(parsed.records[1].data, (std::vector<uint8_t>{1, 2, 3, 4}));
    // The places of length fields, where a changed byte shifts everything after it: the name
    // length at 10, the frame record's length at 16 + 8 = 24, and the next record's at 16 + 10 +
    // 66 + 8 = 100.
    const std::vector<robust::Field> fields{{10, 2, false}, {16 + 8, 2, false}, {16 + 10 + 66 + 8, 2, false}};
    // A fixed seed, so that a failing mutation comes back on the next run.
    std::mt19937 rng(20261213);
    int whole = 0;
    robust::ForEachMutation(seed, fields, rng, 400, [&](const robust::Bytes& raw) {
        // With the checksum made right the structure itself is what is tested.
        std::vector<uint8_t> b = raw;
        FixChecksum(b);
        // Asks for storage no larger than the content, so that a read past the end leaves the
        // allocation, where a memory checker can see it.
        b.shrink_to_fit();
        THEME_FILE out;
        std::string why;
        if (CTheme::ParseThemeFile(b, &out, &why)) {
            ++whole;
            // An accepted file must be accounted for to the last byte. For the unchanged seed this
            // is 12 + 4 + 76 + 14 + 10 = 116.
            size_t total = 12 + out.name.size();
            for (const THEME_RECORD& r : out.records) total += 10 + r.data.size();
            EXPECT_EQ(total, b.size());
        } else {
            EXPECT_FALSE(why.empty());
        }
    });
    // Shows that the accepting branch really ran; a parser that refused everything would pass the
    // other checks.
    EXPECT_GT(whole, 0);
}

// The suffix "-Temporary" decides, whatever user or market the name carries: the file of user 30
// goes too, though user 25 is signed on. The one-byte contents are no valid theme and play no
// part.
TEST_F(ThemeTest, TemporaryThemesAreDeletedAndOthersKept) {
    const fs::path folder = Local(CTheme().GetThemeFolder());
    fs::create_directories(folder / "User25CO");
    for (const char* name : {"Theme_25_1-Temporary.thm", "Theme_30_0-Temporary.thm", "ZortCO Standard.thm", "Theme_25_1.thm"})
        WriteBytes(folder / name, {0});
    WriteBytes(folder / "User25CO" / "Theme_25_1-Temporary.thm", {0});
    EXPECT_EQ(CTheme().DeleteTemporaryThemes(), 1);
    EXPECT_FALSE(fs::exists(folder / "Theme_25_1-Temporary.thm"));
    EXPECT_FALSE(fs::exists(folder / "Theme_30_0-Temporary.thm"));
    EXPECT_TRUE(fs::exists(folder / "ZortCO Standard.thm"));
    EXPECT_TRUE(fs::exists(folder / "Theme_25_1.thm"));
    // Only the theme folder itself.
    EXPECT_TRUE(fs::exists(folder / "User25CO" / "Theme_25_1-Temporary.thm"));
    // Without a theme folder there is nothing to delete.
    fs::remove_all(folder);
    EXPECT_EQ(CTheme().DeleteTemporaryThemes(), 1);
}

// Three starts in a row: no choice stored, a user theme chosen, and a chosen theme without a file.
TEST_F(ThemeTest, TheStartupThemeIsTheChosenOneElseTheStandardOneMadeWhenMissing) {
    OpenTwoFrames();
    CAppRegistry registry;
    // Nothing yet: the standard theme is made from the defaults and chosen.
    CTheme().ApplyStartupTheme();
    const fs::path standard = Local(CTheme().GetThemeFolder()) / "ZortCO Standard.thm";
    ASSERT_TRUE(fs::exists(standard));
    const std::vector<uint8_t> b = ReadBytes(standard);
    // Theme number 1 marks the standard theme, in contrast to kUserThemeNumber in files saved by
    // the user; the field after it is the version.
    EXPECT_EQ(At<int16_t>(b, 6), 1);
    EXPECT_EQ(At<int16_t>(b, 8), 1);
    EXPECT_EQ(registry.ReadDefaultTheme(1), "ZortCO Standard");
    EXPECT_EQ(gApp.m_strTheme, "ZortCO Standard");
    EXPECT_EQ(gApp.m_nThemeChecksum, At<int32_t>(b, 2));
    // A user theme chosen for the market is applied and made current; the choice stays.
    const RECT place = Inside(50, 60, 250, 140);
    Place(first, place);
    WriteTheme("Mine");
    // Moved away after saving, so that the rectangle found later must come from "Mine".
    Place(first, Inside(10, 10, 90, 90));
    registry.WriteDefaultTheme("Mine", 1);
    CTheme().ApplyStartupTheme();
    EXPECT_TRUE(SameRect(Placed(first), place));
    EXPECT_EQ(gApp.m_strTheme, "Mine");
    EXPECT_EQ(registry.ReadDefaultTheme(1), "Mine");
    // A chosen theme that is gone gives way to the standard one.
    registry.WriteDefaultTheme("Gone", 1);
    CTheme().ApplyStartupTheme();
    EXPECT_EQ(gApp.m_strTheme, "ZortCO Standard");
    // Falling back also replaces the stored choice, so the next start no longer looks for "Gone".
    EXPECT_EQ(registry.ReadDefaultTheme(1), "ZortCO Standard");
}

// Goes through sign-offs with different choices. What counts as changed is measured against the
// theme in force, so "Mine" is applied and made current first.
TEST_F(ThemeTest, SignOffSavesAChangedLayoutAsTheModifiedThemeOnlyWhenItChanged) {
    OpenTwoFrames();
    CAppRegistry registry;
    const std::string mine = WriteTheme("Mine");
    ASSERT_EQ(CTheme().ReadThemeFile(mine, 1, -1, -1, nullptr, 1), 1);
    registry.WriteDefaultTheme("Mine", 1);
    // The name carries the user, 25, and the market, 1, so a user has one modified theme for each
    // market.
    const fs::path modified = Local(CTheme().GetUserThemeBaseName()) / "Theme_25_1.thm";
    // Unchanged (choice 6): nothing written, the choice kept.
    CTheme().SaveCurrentLayout(6, 1);
    EXPECT_FALSE(fs::exists(modified));
    EXPECT_EQ(registry.ReadDefaultTheme(1), "Mine");
    // Changed: "Mine (Modified)", number 0, chosen for the next logon, found by name only.
    Place(first, Inside(70, 80, 210, 110));
    CTheme().SaveCurrentLayout(6, 1);
    ASSERT_TRUE(fs::exists(modified));
    const std::vector<uint8_t> b = ReadBytes(modified);
    EXPECT_EQ(At<int16_t>(b, 6), 0);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 12 + At<int16_t>(b, 10)), "Mine (Modified)");
    EXPECT_EQ(registry.ReadDefaultTheme(1), "Mine (Modified)");
    std::vector<std::string> names, paths;
    std::vector<int> numbers;
    CTheme().ListThemes(2, names, paths, numbers);
    // Number 0 marks a modified theme. It is left out of this list but can still be opened by name
    // at the next start, when the registry names it.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Mine (Modified)"), 0);
    std::string path;
    int number = -1;
    EXPECT_EQ(CTheme().FindThemeByName("Mine (Modified)", path, number), 1);
    EXPECT_EQ(number, 0);
    // Both markets on and the current one signs off (choice 1): the temporary theme becomes
    // current, "(Modified)" added once however often it repeats.
    gApp.m_MarketSession[0].m_bActive.Store(1);
    // After the first pass the current theme is already called "Mine (Modified)"; the later ones
    // must not make it "Mine (Modified) (Modified)".
    for (int i = 0; i < 3; ++i) CTheme().SaveCurrentLayout(1, 1);
    EXPECT_EQ(gApp.m_strTheme, "Mine (Modified)");
    const fs::path temporary = Local(CTheme().GetThemeFolder()) / "Theme_25_1-Temporary.thm";
    EXPECT_TRUE(fs::exists(temporary));
    gApp.m_MarketSession[0].m_bActive.Store(0);
    // The CM market keeps its modified theme in its own folder (choice 2).
    gApp.m_MarketSession[0].m_nUserId = 31;
    // Set back because the repeated sign-offs above left the modified name as the current one.
    gApp.m_strTheme = "Mine";
    CTheme().SaveCurrentLayout(2, 0);
    EXPECT_TRUE(fs::exists(Local(CTheme().GetMarketUserThemeFolder(0)) / "Theme_31_0.thm"));
    EXPECT_EQ(registry.ReadDefaultTheme(0), "Mine (Modified)");
}

// With choice 5 the file of the current modified theme is removed and not kept for another logon.
TEST_F(ThemeTest, ASignOffOfTheLastMarketDeletesTheCurrentTemporaryTheme) {
    OpenTwoFrames();
    const std::string temporary = CTheme().GetThemeFolder() + "\\" + CTheme().GetModifiedThemeFileName(1, 1);
    int32_t checksum = 0;
    ASSERT_EQ(CTheme().WriteThemeFile("Std (Modified)", temporary, 0, checksum, 1, 0), 1);
    gApp.m_strTheme = "Std (Modified)";
    CTheme().SaveCurrentLayout(5, 1);
    EXPECT_FALSE(fs::exists(Local(temporary)));
}

// Checks the rule in three places: the path builder, the Save Theme dialog and the listing of
// files already in the folder.
TEST_F(ThemeTest, ThemeNamesNeverLeaveTheThemeFolder) {
    CTheme theme;
    const std::string base = theme.GetUserThemeBaseName();
    EXPECT_EQ(theme.GetUserThemeFilePath("Evening"), base + "\\Evening.thm");
    // Dots and spaces inside a name are allowed; only names that are nothing but "." or ".." are
    // refused for their dots.
    EXPECT_EQ(theme.GetUserThemeFilePath("a.b c"), base + "\\a.b c.thm");
    for (const char* bad : {"..\\..\\Colour\\x", "../x", "a/b", "a\\b", "C:x", "..", ".", "tab\there", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CTheme::IsSafeThemeName(bad));
        // An empty path is how a refused name is reported, so callers have to test for it before
        // they use the result.
        EXPECT_TRUE(theme.GetUserThemeFilePath(bad).empty());
        EXPECT_TRUE(CSaveUserTheme::IsRefusedName(bad));
    }
    for (const char* refused : {"a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"}) EXPECT_TRUE(CSaveUserTheme::IsRefusedName(refused));
    EXPECT_FALSE(CSaveUserTheme::IsRefusedName("My layout 2"));
    EXPECT_EQ(CSaveUserTheme::ForbiddenCharactersText(), "Theme Name cannot contain \\/:*?\"<>|");
    // A file whose name holds a backslash (possible on this system) is not listed: read as a
    // path it would point elsewhere.
    const fs::path folder = Local(theme.GetThemeFolder());
    fs::create_directories(folder);
    // A well-formed file with an empty body, whose checksum is 0. Both copies have the same
    // content, so only the file name can decide which one is listed.
    std::vector<uint8_t> file = CTheme::SerialiseThemeFile("Odd", 5, 0, {});
    WriteBytes(folder / "..\\..\\odd.thm", file);
    WriteBytes(folder / "plain.thm", file);
    std::vector<std::string> names, paths;
    std::vector<int> numbers;
    EXPECT_EQ(theme.ListThemes(0, names, paths, numbers), 1);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], theme.GetThemeFolder() + "\\plain.thm");
}

// Adds to the theme fixture a way to act inside a modal dialog, which otherwise blocks the test
// until it is closed.
class SaveThemeDialog : public ThemeTest {
protected:
    // Runs the dialog from the command and acts in it; the boxes shown afterwards are recorded.
    void Run(const std::function<void(CSaveUserTheme&)>& act) {
        // SaveThemeAs returns only when the dialog has ended. The timer fires within the dialog's
        // own event loop and so gives act its turn.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = dynamic_cast<CSaveUserTheme*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
            // The dialog is not up yet, or another window is the modal one; the timer keeps
            // running and tries again.
            if (dlg == nullptr) return;
            // Stopped before act runs, since act may start event processing of its own and would
            // then be entered a second time.
            poll.stop();
            act(*dlg);
            // When act leaves the dialog open, as after a refused name, it is cancelled here so
            // that SaveThemeAs can return.
            if (dlg->IsWindowVisible()) dlg->EndDialog(IDCANCEL);
        });
        poll.start();
        CSaveUserTheme::SaveThemeAs(main);
    }
};

TEST_F(SaveThemeDialog, ANameWithAForbiddenCharacterOrTooLongKeepsTheDialogOpen) {
    OpenTwoFrames();
    bool open = false;
    Run([&](CSaveUserTheme& dlg) {
        EXPECT_EQ(dlg.GetWindowTextString(), "Save Theme");
        dlg.SetDlgItemText(resources::IDC_SAVE_THEME_NAME, "day/night");
        dlg.OnOK();
        // Noted before the ASSERT below, which would leave only this lambda, and before Run
        // cancels the dialog.
        open = dlg.IsWindowVisible() != 0;
        const auto boxes = platform::MessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Theme Name cannot contain \\/:*?\"<>|");
        EXPECT_EQ(boxes[0].caption, "Theme Name");
        // The mask keeps the icon bits of the box type and drops the button bits.
        EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONERROR);
        platform::ClearMessageBoxRecords();
        // The field takes no more than 25 typed characters.
        dlg.SetDlgItemText(resources::IDC_SAVE_THEME_NAME, "");
        CWidgetWnd* name = dlg.GetDlgItem(resources::IDC_SAVE_THEME_NAME);
        name->SetFocus();
        // Sent as key presses because the limit is one on typing: 26 are sent and the last one
        // must be dropped.
        QTest::keyClicks(name->GetSafeWidget(), QString(26, QChar('x')));
        std::string typed;
        dlg.GetDlgItemText(resources::IDC_SAVE_THEME_NAME, typed);
        EXPECT_EQ(typed, std::string(25, 'x'));
    });
    EXPECT_TRUE(open);
    // SetUp makes only the theme folder, so the user's own folder would exist here only if
    // something had been saved.
    EXPECT_FALSE(fs::exists(Local(CTheme().GetUserThemeBaseName())));
}

// Tries the three kinds of target name: a new one, that of a built-in theme, and that of the
// user's own theme.
TEST_F(SaveThemeDialog, ANewNameIsSavedAsAUserThemeAndBuiltInThemesAreNotOverwritten) {
    OpenTwoFrames();
    CTheme().ApplyStartupTheme();  // the standard theme, number 1
    Run([](CSaveUserTheme& dlg) {
        dlg.SetDlgItemText(resources::IDC_SAVE_THEME_NAME, "Evening");
        dlg.OnOK();
    });
    const fs::path evening = Local(CTheme().GetUserThemeBaseName()) / "Evening.thm";
    ASSERT_TRUE(fs::exists(evening));
    EXPECT_EQ(At<int16_t>(ReadBytes(evening), 6), kUserThemeNumber);
    // Saving a copy under a new name does not switch to it.
    EXPECT_EQ(gApp.m_strTheme, "ZortCO Standard");
    // The standard theme, in any case, is refused.
    platform::ClearMessageBoxRecords();
    Run([](CSaveUserTheme& dlg) {
        // Written in lower case on purpose: the comparison with the built-in name must ignore
        // case.
        dlg.SetDlgItemText(resources::IDC_SAVE_THEME_NAME, "zortco standard");
        dlg.OnOK();
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Cannot overwrite theme zortco standard");
    // The user's own theme is overwritten only after Yes.
    Place(first, Inside(30, 40, 200, 100));
    // The frame was moved first, so a save would now give other bytes. Equal bytes after No, and
    // different ones after Yes, then show whether the file was written.
    const auto before = ReadBytes(evening);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDNO; });
    Run([](CSaveUserTheme& dlg) {
        dlg.SetDlgItemText(resources::IDC_SAVE_THEME_NAME, "Evening");
        dlg.OnOK();
    });
    EXPECT_EQ(ReadBytes(evening), before);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDYES; });
    Run([](CSaveUserTheme& dlg) {
        dlg.SetDlgItemText(resources::IDC_SAVE_THEME_NAME, "Evening");
        dlg.OnOK();
    });
    EXPECT_NE(ReadBytes(evening), before);
}
