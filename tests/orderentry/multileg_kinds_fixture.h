// The multi-leg order window as a dealer opens it: registered before the logon, which pre-creates
// it hidden, and opened by the order keys on the market watch. The watch's focused row stands in
// for the spread and combination rows that the watch does not show yet: it fills the request from
// the test's row and answers the helper object's row queries (the spread price of a spread row,
// the value of a combination row) from the texts the test sets.
#pragma once

#include <string>
#include <vector>

#include "orderentry/multilegorderwindow.h"
#include "tests/orderentry/multileg_typing.h"
#include "tests/orderentry/open_fixture.h"

namespace oetest {

// What the focused row of the stand-in watch is and shows.
struct WATCH_ROW {
    int market = -1;            // the row's market kind (5 spread, 7 combination); -1 the watch's own
    std::string spreadText;     // the spread row's price text, either side
    std::string valueText;      // the combination row's value text, either side
    bool combinationRow = false;  // the fill marks a request from a combination row
};
inline WATCH_ROW& WatchRow() {
    static WATCH_ROW row;
    return row;
}

class CSpreadRowWatch : public CFillingWatch {
public:
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* r) override {
        const BOOL filled = CFillingWatch::FillOrderRequest(r);
        if (RowSet()) gApp.m_bCombinationRow = WatchRow().combinationRow ? 1 : 0;
        return filled;
    }
    std::string GetFocusedRowTextKind5(int side) override {
        return WatchRow().market == 5 ? WatchRow().spreadText : CFillingWatch::GetFocusedRowTextKind5(side);
    }
    std::string GetFocusedRowTextKind7(int16_t side) override {
        return WatchRow().market == 7 ? WatchRow().valueText : CFillingWatch::GetFocusedRowTextKind7(side);
    }
    int GetFocusedRowMarket() override {
        return WatchRow().market >= 0 ? WatchRow().market : CFillingWatch::GetFocusedRowMarket();
    }
};

class MultiLegKindsFixture : public OpenFixture {
protected:
    void SetUp() override {
        logOnHere = false;
        OpenFixture::SetUp();
        WatchRow() = WATCH_ROW{};
        CAppFactory::RegisterViewClass("CMarketWatch", [] { return static_cast<CMDIChildView*>(new CSpreadRowWatch()); });
        CMultiLegOrderWindow::Register();
        ASSERT_NO_FATAL_FAILURE(BeforeLogOn());
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_NE(MultiLeg(), nullptr);
    }
    // What a derived fixture adds to the terminal and the host before the dealer logs on.
    virtual void BeforeLogOn() {}
    void TearDown() override {
        gApp.m_bCombinationRow = 0;
        gApp.SetOptionChainActive(0);
        WatchRow() = WATCH_ROW{};
        OpenFixture::TearDown();
        CAppFactory::UnregisterClass("CMultiLegOrderWindow");
    }

    static CMultiLegOrderWindow* MultiLeg() {
        return dynamic_cast<CMultiLegOrderWindow*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    }
    static bool MultiLegShown() { return MultiLeg() != nullptr && MultiLeg()->GetFrame()->IsWindowVisible(); }

    // A spread of two futures of the host's market on the watch's row; legs: the request's number
    // of legs (4 offers every kind).
    static void RowSpread(const std::string& instrument1, const std::string& symbol1, const std::string& instrument2,
                          const std::string& symbol2, int32_t legs = 4) {
        ORDER_ACTION_REQUEST& r = Row();
        r = ORDER_ACTION_REQUEST{};
        r.nRequester = kRequesterMarketWatch;
        r.nMarket = 1;
        ordertext::Put(r.cBook, "RL");
        ordertext::Put(r.cInstrument, instrument1);
        ordertext::Put(r.cSymbol, symbol1);
        ordertext::Put(r.cExpiryDate, gApp.m_Utility.LookupSymbolText(symbol1));
        ordertext::Put(r.cQuantity, "ORD QTY");
        ordertext::Put(r.cPrice, "PRICE DIFF");
        ordertext::Put(r.cLeg2Instrument, instrument2);
        ordertext::Put(r.cLeg2Symbol, symbol2);
        ordertext::Put(r.cLeg2ExpiryDate, gApp.m_Utility.LookupSymbolText(symbol2));
        ordertext::Put(r.cLeg2Quantity, "ORD QTY");
        ordertext::Put(r.cLeg2Price, "ORD PRC");
        r.lLegsOrFocus = legs;
        RowSet() = true;
    }
    // Ctrl+F3 (or another order key) on the watch; true once the multi-leg window shows.
    bool OpenMultiLeg(Qt::Key key = Qt::Key_F3, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        PressOnWatch(key, modifiers);
        return PumpUntil([] { return MultiLegShown() && MultiLeg()->GetRequest() != nullptr; });
    }
    // The multi-leg window as the dealer sees it (its frame): where its keys must be pressed.
    static QWidget* MultiLegFrame() {
        return MultiLeg() != nullptr && MultiLeg()->GetFrame() != nullptr ? MultiLeg()->GetFrame()->GetSafeWidget()
                                                                            : nullptr;
    }
    // A key pressed where the dealer's keyboard is, which must be in the multi-leg window.
    static bool PressInMultiLeg(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return dealerkeys::Press(MultiLegFrame(), key, modifiers);
    }
    bool EscapeMultiLeg() {
        return PressInMultiLeg(Qt::Key_Escape) && PumpUntil([] { return !MultiLegShown(); });
    }

    static std::string ML(int field) { return MultiLeg()->FieldText(field); }
    static std::string MLLabel(int label) { return MultiLeg()->GetLabel(label)->GetWindowTextString(); }
    // The control's own state, whether or not the window is shown.
    static bool MLShown(int field) { return (MultiLeg()->GetControl(field)->GetStyle() & WS_VISIBLE) != 0; }
    static bool MLLabelShown(int label) { return (MultiLeg()->GetLabel(label)->GetStyle() & WS_VISIBLE) != 0; }
    static bool MLOpen(int field) { return MultiLeg()->GetControl(field)->IsWindowEnabled() != 0; }
    static bool MLChecked(int field) {
        auto* box = dynamic_cast<CButton*>(MultiLeg()->GetControl(field));
        return box != nullptr && box->GetCheck() == BST_CHECKED;
    }
    static int MLMode(int field) {
        const CGEdit* edit = MultiLeg()->Field(field);
        return edit != nullptr ? edit->GetInputMode() : -1;
    }
    static std::vector<std::string> MLItems(int field) {
        std::vector<std::string> items;
        if (const CGEdit* edit = MultiLeg()->Field(field))
            for (int i = 0; i < edit->GetItemCount(); ++i) items.push_back(edit->GetItemText(i));
        return items;
    }
    // A key pressed in a field of the multi-leg window.
    static void PressInML(int field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mltyping::Press(MultiLeg(), field, key, modifiers);
    }
    static bool ChooseInML(int field, const std::string& text) { return mltyping::Choose(MultiLeg(), field, text); }
    static void TypeInML(int field, const std::string& text) { mltyping::TypeIn(MultiLeg(), field, text); }
};

}  // namespace oetest
