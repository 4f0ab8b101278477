// The market-by-price window as a dealer meets it: logged on through the real logon window against
// the test host on loopback, F6 pressed over a watch row ("Disable Inquiry" on, so the inquiry
// starts at once), the real helper asking the host or the local store, and the real window showing
// the answer and following the host's broadcasts through the real channel and UI helper.
#pragma once

#include <QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "core/wire.h"
#include "depth/mbp.h"
#include "depth/mbpfo.h"
#include "inquiry/assetwindow.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/inqdbhandler.h"
#include "marketwatch/marketwatch_cells.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "orderentry/otinitiatorimpl.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "ldb/razevurodb.h"
#include "platform/msgbox.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/common/grid_menu.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/shell/shell_fixture.h"

namespace mbptest {

using namespace mwtest;

// Tokens of the generated market (two assets, three expiries, one strike).
inline constexpr int32_t kFuture = 1001;        // FUTIDX of the first asset, first expiry
inline constexpr int32_t kCall = 1002;          // its call
inline constexpr int32_t kSecondFuture = 1004;  // the second expiry's future
inline constexpr int32_t kThirdFuture = 1007;   // the third expiry's future

using gridmenu::Trim;

// The menu a right click on a cell of a depth window's grid opens, flattened ("  " before a
// sub-menu's items, "-" a separator, "[x] " a checked item); the item named choose is chosen.
inline std::vector<std::string> ContextMenuAt(CGridCtrl* grid, int row, int column, const std::string& choose = {}) {
    std::vector<std::string> shown = gridmenu::RightClickMenu(grid, row, column, choose, false);
    shelltest::Settle(50);
    return shown;
}

// The order requests a depth window hands the initiator, kept in place of opening order windows.
inline std::vector<ORDER_ACTION_REQUEST>& RecordedOrderRequests() {
    static std::vector<ORDER_ACTION_REQUEST> requests;
    return requests;
}
class CRecordingInitiator : public COTInitiator {
public:
    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override { RecordedOrderRequests().push_back(request); }
};
// From SetUp to TearDown the initiator is the recording one.
inline void InstallRecordingInitiator() {
    RecordedOrderRequests().clear();
    DeleteOTInitiator();
    InstallOTInitiatorMaker([]() -> COTInitiator* { return new CRecordingInitiator(); });
}
inline void RemoveRecordingInitiator() {
    DeleteOTInitiator();
    InstallOTInitiatorMaker(nullptr);
}

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "&Export" from the grid's menu, the Save As dialog answered with path; what the file holds then.
inline std::string ExportThroughMenu(CGridCtrl* grid, const std::filesystem::path& path) {
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) {
        return platform::FileDialogAnswer{true, path.string(), 1};
    });
    ContextMenuAt(grid, 0, 1, "&Export");
    platform::SetFileDialogHook(nullptr);
    return FileBytes(path);
}

class MbpFixture : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        app->InstallMessageFilter();
        CComInquiryWnd::Register();
        CMBP::Register();
        CMBPFO::Register();
        CAssetWindow::Register();  // the logon makes the asset board, which forwards the underlying
        CInqDBHandler::ClearStoredMarket0Mbp();
    }
    void TearDown() override {
        list.reset();
        broadcast.Close();
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
        for (int kind : {1, 11}) CComInquiryWnd::RegisterHelper(kind, nullptr);
        for (const char* name : {"CComInquiryWnd", "CMBP"}) CAppFactory::UnregisterClass(name);
        CAssetWindow::Unregister();
    }
    // Logged on with the first future in row 0, its call in row 1, the second and third expiries' futures in
    // rows 2 and 3 (or the rows given); "Disable Inquiry" on.
    void LogOnWithRows(const std::vector<int32_t>& rows = {kFuture, kCall, kSecondFuture, kThirdFuture}) {
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        spec.firstStrike = 201;
        spec.orderEntryContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, rows, 0));
        list->Select({});
        const int last = static_cast<int>(rows.size()) - 1;
        ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(watch->RowAtPosition(last), kMwAttrToken) == rows.back(); }));
        gApp.m_bDisablePrimary = 1;
        ASSERT_NE(Mbp(0), nullptr) << "the logon made two hidden windows";
        ASSERT_NE(Mbp(1), nullptr);
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    static CMBP* Mbp(int slot) { return dynamic_cast<CMBP*>(gApp.GetWindow(WT_MBP, slot)); }
    static bool Shown(CMBP* w) { return w != nullptr && w->GetFrame() != nullptr && w->GetFrame()->IsWindowVisible(); }
    // F6 over a watch row, as the dealer presses it.
    void F6(int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F6, Qt::NoModifier, grid->GetSafeWidget());
        platform::PumpMessages();
    }
    // The common inquiry window, its keys and its entries as the dealer steps through them.
    static CComInquiryWnd* Inquiry() { return dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0)); }
    void KeyIn(Qt::Key key) {
        Press(key, Qt::NoModifier, Inquiry()->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    int FocusedEntry() const {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kInquiryControlCount; ++i)
            if (focus != nullptr && focus == Inquiry()->GetControl(i)) return i;
        return -1;
    }
    void StepTo(int control, const std::string& text) {
        for (int i = 0; i < 40 && FocusedEntry() != control; ++i) KeyIn(Qt::Key_Tab);
        ASSERT_EQ(FocusedEntry(), control);
        for (int i = 0; i < 30 && Inquiry()->EntryText(control) != text; ++i) KeyIn(Qt::Key_Down);
        ASSERT_EQ(Inquiry()->EntryText(control), text);
    }
    // Another member's resting order in the host's book.
    void Rest(int32_t token, int16_t side, int32_t volume, int32_t price, int16_t book = 1) {
        testhost::OrderSpec s;
        s.book = book;
        s.token = token;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.userId = 7;
        s.brokerId = "M0002";
        ASSERT_NE(host.PlaceOrder(s), 0);
    }
    // A book round 100.00 on the first future: two buy orders at the best, four more levels below,
    // one beyond the picture; five sell levels and one more.
    void FillBook() {
        Rest(kFuture, 1, 50, 10000);
        Rest(kFuture, 1, 100, 10000);
        for (int32_t p : {9995, 9990, 9985, 9980, 9975}) Rest(kFuture, 1, 50, p);
        for (int32_t p : {10100, 10105, 10110, 10115, 10120, 10125}) Rest(kFuture, 2, 100, p);
    }
    // The window on the first future's book.
    CMBP* OpenBook() {
        FillBook();
        F6(0);
        CMBP* w = Mbp(0);
        EXPECT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 2) == "100.00"; }));
        return w;
    }
    // The 1020s the host received so far.
    std::vector<testhost::Bytes> DepthRequests() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == 1020) out.push_back(f.body);
        return out;
    }
    static std::string Cell(CMBP* w, UINT grid, int row, int column) { return Trim(w->Grid(grid)->GetItemText(row, column)); }
    // The ladders as "orders/quantity/price" per level, buy then sell, filled levels only.
    static std::vector<std::string> Ladder(CMBP* w, UINT id) {
        std::vector<std::string> out;
        CGridCtrl* g = w->Grid(id);
        for (int r = 0; r < 5; ++r) {
            const bool buy = id == kMbpBuyGrid;
            const std::string orders = Trim(g->GetItemText(r, buy ? 0 : 2));
            const std::string price = Trim(g->GetItemText(r, buy ? 2 : 0));
            if (orders.empty() && price.empty()) continue;
            out.push_back(orders + "/" + Trim(g->GetItemText(r, 1)) + "/" + price);
        }
        return out;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }

    testhost::MarketSpec spec;
    testhost::GeneratedMarket market;
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    std::unique_ptr<CSecurityListStandIn> list;
    CLoopbackBroadcast broadcast;
};

// A depth fixture with the terminal's own order window and initiator, as the depth windows meet them.
template <class Base>
class WithOrderWindow : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        DeleteOTInitiator();
        COrderWindow::Register();
        COTInitiatorImpl::Install();
    }
    void TearDown() override {
        DeleteOTInitiator();
        InstallOTInitiatorMaker(nullptr);
        Base::TearDown();
        CAppFactory::UnregisterClass("COrderWindow");
    }
    static COrderWindow* Order() { return dynamic_cast<COrderWindow*>(gApp.GetWindow(WT_ORDER_WINDOW, 0)); }
    static bool OrderShown() { return Order() != nullptr && Order()->GetFrame()->IsWindowVisible(); }
    static std::string Form(int field) { return Order()->FieldText(field); }
};

}  // namespace mbptest
