// The order window opened the ways a dealer opens it: the order keys on a market watch, a depth
// window, the auction inquiry or an outstanding-orders window, and the window's own posts of the
// orders and auction details it fetched. The windows that are not built yet stand in: each fills a
// request from its "row" (what the test sets) and hands it to the initiator as the real one will.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <string>
#include <vector>

#include "marketwatch/marketwatch.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "shell/appcommands.h"
#include "tests/common/recording_wnd.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {

// The row the stand-ins fill their requests from; side and action stay the key's.
inline ORDER_ACTION_REQUEST& Row() {
    static ORDER_ACTION_REQUEST row{};
    return row;
}
inline bool& RowSet() {
    static bool set = false;
    return set;
}
inline void FillFromRow(ORDER_ACTION_REQUEST* r) {
    const int16_t side = r->nSide;
    const int16_t action = r->nAction;
    *r = Row();
    r->nSide = side;
    r->nAction = action;
}
inline void Initiate(ORDER_ACTION_REQUEST r) {
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
}

// The market watch with its order-key fill standing in (the real one fills from its focused row).
class CFillingWatch : public CMarketWatch {
public:
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* r) override {
        if (!RowSet()) return CMarketWatch::FillOrderRequest(r);
        FillFromRow(r);
        return 1;
    }
};

// A depth, auction-inquiry or outstanding-orders window: fills the order keys' requests from its
// row, answers the keys the application forwards to it, and hands a picked row (Enter) on as is.
class CWindowStandIn : public CMDIChildView {
public:
    explicit CWindowStandIn(int type) : CMDIChildView(type) {}
    // A frame the focus list keeps, as the depth and list windows' frames are.
    void SetFrameState() override {
        if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = 0;
    }
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* r) override {
        FillFromRow(r);
        return 1;
    }
    void OnDefaultAction() override {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_ORDER_COMMAND || msg == WM_OUTSTANDING_ORDERS_ACTION) {
            ORDER_ACTION_REQUEST r{};
            if (GetWindowType() == WT_AUCTION_INQUIRY) {
                r.nSide = static_cast<int16_t>(wParam);
                r.nAction = kActionNewOrder;
            } else {
                r.nSide = 1;
                r.nAction = static_cast<int16_t>(wParam);
            }
            FillFromRow(&r);
            ++commands;
            Initiate(r);
            return 0;
        }
        return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override {
        if (nChar == VK_RETURN) {
            Initiate(Row());
            return;
        }
        CMDIChildView::OnKeyDown(nChar, repeat, flags);
    }
    int commands = 0;
};

class OpenFixture : public OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
        Row() = ORDER_ACTION_REQUEST{};
        RowSet() = false;
        CAppFactory::RegisterViewClass("CMarketWatch", [] { return static_cast<CMDIChildView*>(new CFillingWatch()); });
        if (logOnHere) {
            ASSERT_TRUE(LogOn());
            platform::ClearMessageBoxRecords();
            QApplication::setActiveWindow(main->MainWindow());
        }
    }
    void TearDown() override {
        for (const std::string& name : standIns) CAppFactory::UnregisterClass(name);
        RowSet() = false;
        gApp.m_Utility.m_bOrderWindowWait = 0;
        OrderEntryFixture::TearDown();
    }

    // A stand-in of the window type, made and shown as its key would, heading the focus list.
    CWindowStandIn* ShowStandIn(const char* viewClass, int type, CMDIChild* (CAppFactory::*create)(int)) {
        CMDIChild* frame = nullptr;
        if (auto* made = dynamic_cast<CWindowStandIn*>(gApp.GetWindow(type, 0))) {
            frame = made->GetFrame();
        } else {
            CAppFactory::RegisterViewClass(viewClass,
                                           [type] { return static_cast<CMDIChildView*>(new CWindowStandIn(type)); });
            standIns.push_back(viewClass);
            frame = (CAppFactory().*create)(1);
        }
        if (frame == nullptr) return nullptr;
        frame->ShowChild(SW_SHOW);
        auto* view = dynamic_cast<CWindowStandIn*>(frame->GetView());
        if (view != nullptr) view->SetFocus();
        platform::PumpMessages();
        return view;
    }
    // A contract of the host's market on the stand-ins' row.
    static void RowContract(const std::string& instrument, const std::string& symbol, const std::string& quantity,
                            const std::string& price) {
        ORDER_ACTION_REQUEST& r = Row();
        ordertext::Put(r.cInstrument, instrument);
        ordertext::Put(r.cSymbol, symbol);
        ordertext::Put(r.cExpiryDate, gApp.m_Utility.LookupSymbolText(symbol));
        ordertext::Put(r.cStrikePrice, "-1");
        ordertext::Put(r.cQuantity, quantity);
        ordertext::Put(r.cPrice, price);
        RowSet() = true;
    }
    static std::string Label(int label) { return Order()->GetLabel(label)->GetWindowTextString(); }
    static bool Shown(int field) { return Order()->GetControl(field)->IsWindowVisible() != 0; }
    static bool Open(int field) { return Order()->GetControl(field)->IsWindowEnabled() != 0; }
    // The focus lies in the frame of that view.
    static bool FocusIn(CMDIChildView* view) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* frame = view != nullptr && view->GetFrame() != nullptr ? view->GetFrame()->SubWindow() : nullptr;
        return focus != nullptr && frame != nullptr && (focus == frame || frame->isAncestorOf(focus));
    }
    // Pool nodes some holder still has.
    static int HeldNodes() { return CreatedPoolNodes() - FreePoolNodes(); }
    // The window's own post of an order it fetched (kinds 1, 2) or of auction details (4).
    static bool PostFetched(int kind, const ORDER_INFO& order) {
        return gApp.m_Utility.PostToWindow(Order()->GetSafeHwnd(), WM_OPEN_WINDOW, static_cast<WORD>(kind), &order,
                                           static_cast<WORD>(sizeof order)) != 0;
    }
    // Shift with the key on the market watch.
    void PressShifted(Qt::Key key) { PressOnWatch(key, Qt::ShiftModifier); }
    static bool WaitShown() { return PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }); }

    bool logOnHere = true;
    std::vector<std::string> standIns;
};

}  // namespace oetest
