// The market-by-aggregate window as a dealer meets it: logged on through the real logon window
// against the test host on loopback, Ctrl+Shift+F6 over a watch row, the entries stepped through
// with the keys, the host answering from its books and broadcasting while its feed is on.
#pragma once

#include <functional>

#include "controls/gedit.h"
#include "depth/mbawnd.h"
#include "tests/depth/mbp_fixture.h"

namespace mbatest {

using namespace mbptest;

class MbaFixture : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        CMBAWnd::Register();
    }
    void TearDown() override {
        MbpFixture::TearDown();
        CAppFactory::UnregisterClass("CMBAWnd");
    }
    // Logged on as MbpFixture does, with the assets' multiplier 1 (a value is quantity x price).
    void LogOnWithUnitMultiplier() {
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        spec.firstStrike = 201;
        spec.orderEntryContracts = true;
        market = testhost::GenerateMarket(spec);
        testhost::HostMarket hm = testhost::BuildHostMarket(spec);
        for (testhost::HostAsset& a : hm.assets) a.multiplier = 1;
        if (editMarket) editMarket(hm);
        host.SetMarket(hm);
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, {kFuture, kCall, kSecondFuture, kThirdFuture}, 0));
        list->Select({});
        ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(watch->RowAtPosition(3), kMwAttrToken) == kThirdFuture; }));
        ASSERT_NE(Mba(), nullptr) << "the logon made the window, hidden";
        EXPECT_FALSE(Shown());
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    // Changes to the host's market before the logon.
    std::function<void(testhost::HostMarket&)> editMarket;
    static CMBAWnd* Mba() { return dynamic_cast<CMBAWnd*>(gApp.GetWindow(WT_MBA, 0)); }
    static bool Shown() { return Mba() != nullptr && Mba()->GetFrame() != nullptr && Mba()->GetFrame()->IsWindowVisible(); }
    // Ctrl+Shift+F6 over a watch row (none: -1, no row selected).
    void OpenOver(int position) {
        if (position >= 0) grid->SelectRow(watch->RowAtPosition(position), 1);
        else grid->SelectRow(-1, 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, grid->GetSafeWidget());
        platform::PumpMessages();
        ASSERT_TRUE(PumpUntil([] { return Shown(); }));
    }
    // A key into the window, where the focus is.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(key, mods, Mba()->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    int FocusedEntry() const {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kMbaEditCount; ++i)
            if (focus != nullptr && focus == Mba()->GetControl(i)) return i;
        return -1;
    }
    // The focus on an entry (clicked into, as the dealer would), its item chosen with the arrows.
    void Choose(int entry, const std::string& item) {
        CWidgetWnd* e = Mba()->GetControl(entry);
        QTest::mouseClick(e->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
        ASSERT_EQ(FocusedEntry(), entry);
        for (int i = 0; i < 12 && Mba()->EntryText(entry) != item; ++i) Key(Qt::Key_Down);
        ASSERT_EQ(Mba()->EntryText(entry), item);
    }
    // The entry emptied and the text typed into it.
    void Type(int entry, const std::string& text) {
        CWidgetWnd* e = Mba()->GetControl(entry);
        QTest::mouseClick(e->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
        ASSERT_EQ(FocusedEntry(), entry);
        Key(Qt::Key_End);
        for (size_t i = 0; i < 14; ++i) Key(Qt::Key_Backspace);
        for (char c : text) {
            QTest::keyClick(e->GetSafeWidget(), c);
            platform::PumpMessages();
        }
        ASSERT_EQ(Mba()->EntryText(entry), text);
    }
    // The requests of these codes the host received so far.
    std::vector<testhost::Bytes> Requests(std::initializer_list<int16_t> codes) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            for (int16_t c : codes)
                if (f.Code() == c) out.push_back(f.body);
        return out;
    }
    static std::string Cell(UINT id, int row, int column) { return Trim(Mba()->Grid(id)->GetItemText(row, column)); }
    // A grid's filled rows, their five cells joined by "|".
    static std::vector<std::string> Rows(UINT id) {
        std::vector<std::string> out;
        for (int r = 0; r < 5; ++r) {
            std::string line;
            bool any = false;
            for (int c = 0; c < 5; ++c) {
                const std::string t = Cell(id, r, c);
                any = any || !t.empty();
                line += (c ? "|" : "") + t;
            }
            if (any) out.push_back(line);
        }
        return out;
    }
    static std::string Status() { return Mba()->LabelText(kMbaStatusLabel); }
    static std::string Mid() { return Trim(Mba()->LabelText(kMbaMidLabel)); }
    // Entry 2 (increment colours), 1 (decrement) or 0 of a cell's mark.
    static std::string MarkOf(UINT id, int row, int column) {
        CGridCtrl* g = Mba()->Grid(id);
        if (!g->IsItemMarked(row, column)) return "plain";
        const COLORREF bk = g->GetItemMarkBkColor(row, column);
        if (bk == Mba()->Colours().c[5]) return "increment";
        if (bk == Mba()->Colours().c[6]) return "decrement";
        return "plain";
    }
    // A book round 100.00 on a future: buyers at 100.00 and below, sellers from 100.10 up.
    void RestBook(int32_t token) {
        Rest(token, 1, 50, 10000);
        Rest(token, 1, 100, 9990);
        Rest(token, 1, 150, 9980);
        Rest(token, 2, 50, 10010);
        Rest(token, 2, 200, 10020);
    }
};

}  // namespace mbatest
