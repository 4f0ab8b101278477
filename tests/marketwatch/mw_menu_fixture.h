// A watch with contracts in its first rows, and the context menu as the dealer meets it: opened
// by a real right click on the grid, its items read and one chosen through the menu hook.
#pragma once

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/menu.h"
#include "testhost/hostmarket.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/shell/shell_fixture.h"

namespace mwtest {

class WatchMenuFixture : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        list.reset();
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
    }
    // Logged on with the watches of paneInfo; the first holds `count` contracts from position 0.
    void LogOnWithRows(size_t count, const char* paneInfo = "1,0,MW1:2,0,MW2") {
        UseRowsMarket();
        WriteUserSetting("PaneInfo", paneInfo);
        ASSERT_TRUE(LogOn());
        ASSERT_LE(count, 6u);
        for (int32_t t = 70001; t < 70001 + static_cast<int32_t>(count); ++t) tokens.push_back(t);
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, tokens, 0));
        list->Select({});
        ASSERT_EQ(RowToken(static_cast<int>(count) - 1), tokens.back());
        QApplication::setActiveWindow(main->MainWindow());
    }
    // The host's small market the rows are made of (contracts from token 70001).
    void UseRowsMarket() {
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 1;
        // The order-entry futures expire at 14:30, so that their texts find them again.
        spec.orderEntryContracts = true;
        host.SetMarket(testhost::BuildHostMarket(spec));
        if (marketEdit) host.EditMarket(marketEdit);
    }
    int32_t RowToken(int position) const { return grid->GetRowData(watch->RowAtPosition(position), kMwAttrToken); }
    QPoint RowPoint(int position) const {
        const RECT r = grid->GetCellRect(watch->RowAtPosition(position), 1);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The contract's text as the menu names it: the cells of columns 0 to 4.
    std::string ContractText(int position) const {
        std::string text;
        for (int c = 0; c < 5; ++c) text += (c ? " " : "") + grid->GetItemText(watch->RowAtPosition(position), c);
        return text;
    }

    // The menu opened by a right click on the row at position, flattened: a sub-menu's items
    // follow it indented by two blanks, a separator is "-". The item at path ("Parent>Item" or
    // "Item") is chosen; its command has run when this returns.
    std::vector<std::string> RightClick(int position, const std::string& choose = {}) {
        std::vector<std::string> shown;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            std::string parent;
            for (const platform::PopupMenuItem& item : request.items) {
                const bool separator = item.text.empty() && item.id == 0;
                shown.push_back(std::string(static_cast<size_t>(2 * item.depth), ' ') + (separator ? "-" : item.text));
                if (item.depth == 0) parent = item.text;
                const std::string path = item.depth == 0 ? item.text : parent + ">" + item.text;
                if (!choose.empty() && path == choose) chosen = item.id;
            }
            return chosen;
        });
        QTest::mouseClick(grid->ClientWidget(), Qt::RightButton, Qt::NoModifier, RowPoint(position));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        return shown;
    }
    // Until the watch objects number count (a removed pane's window goes once the loop is idle).
    static bool WaitForWatches(int count) {
        return PumpUntil([count] { return CMarketWatch::GetLiveCount() == count && WatchCount() == count; });
    }
    static bool Has(const std::vector<std::string>& items, const std::string& text) {
        return std::find(items.begin(), items.end(), text) != items.end();
    }

    testhost::MarketSpec spec;
    // What a test changes in the host's market before the logon downloads it.
    std::function<void(testhost::HostMarket&)> marketEdit;
    std::vector<int32_t> tokens;
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    std::unique_ptr<CSecurityListStandIn> list;
};

}  // namespace mwtest
