// The net position window's tests: the terminal logged on against the test host, Alt+F6 through
// the frame's keys, and helpers that make trades at the host and read the sheet's controls.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "testhost/orderbook.h"
#include "core/wire.h"
#include "testhost/masterfiles.h"
#include "positions/netpossheet.h"
#include "session/windowtypes.h"
#include "resources/commandids.h"
#include "winbase/app.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/modal_dialog.h"
#include "tests/positions/expl_fixture.h"
#include "session/startupobjects.h"
#include "ldb/rdmdb.h"
#include "core/utility.h"
#include <functional>
#include <memory>

namespace netpostest {

// The own side of a trade made at the host.
struct OwnOrder {
    std::string account = "CLIENT1";
    int32_t userId = 25;
    int16_t proClient = 2;
    double* number = nullptr;  // set to the own order's number
    int32_t* fill = nullptr;   // set to the trade's fill number
    char giveUp = 'P';         // the give-up flag the trade carries
    bool confirmed = true;     // false: entered at another terminal, no local order row here
};

// A selection picked in the sheet (with the account typed for A/C NO), the rows it shows as
// RowWords gives them and the status line.
struct NetPosPick {
    int selection;
    const char* account;
    std::vector<std::string> rows;
    std::string status;
};

class NetPositionTest : public expltest::ExPlFixture {
protected:
    void SetUp() override {
        // The application's start-up objects make a session of their own: they come first.
        statics = std::make_unique<CStartupObjects>();
        expltest::ExPlFixture::SetUp();
        if (HasFatalFailure()) return;
        // Alt+F6 reaches the frame's accelerators and the application's commands as in the terminal.
        app = std::make_unique<VEVARORADEre>(*statics);
        app->RegisterMenuCommands();
        app->InstallMessageFilter();
        CNetPosSheet::Install();
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_NET_POSITION, {});
        expltest::ExPlFixture::TearDown();
        app.reset();
        statics.reset();
    }
    // A key in the open sheet, where its keyboard is.
    static void Key(CNetPosSheet& sheet, Qt::Key key) { dealerkeys::Press(sheet.GetSafeWidget(), key); }
    // Empties an edit of the page and types text into it, by keys.
    static void Retype(CNetPosSheet& sheet, int id, const std::string& text) {
        CWidgetWnd* edit = sheet.Page()->GetDlgItem(id);
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        platform::PumpMessages();
        Key(sheet, Qt::Key_End);
        for (int i = 0; i < 12; ++i) Key(sheet, Qt::Key_Backspace);
        if (!text.empty()) dealerkeys::Type(sheet.GetSafeWidget(), QString::fromStdString(text));
    }
    static int ListCount(CNetPosSheet& sheet) {
        auto* list = dynamic_cast<CListBox*>(sheet.Page()->GetDlgItem(netposctl::kList));
        return list != nullptr ? list->GetCount() : -1;
    }
    // Every derivative of the host's market.
    std::vector<testhost::ContractLine> Derivatives() {
        std::vector<testhost::ContractLine> out;
        host.EditMarket([&](testhost::HostMarket& m) {
            for (const testhost::ContractLine& c : m.contracts)
                if (c.token >= 1001) out.push_back(c);
        });
        return out;
    }

    // The host's market with the currency family DINARO (quoted to four decimals, multiplier
    // 1000) beside the usual one, its derivatives expiring at 14:30 and priced anywhere.
    void UseCurrencyMarket() {
        testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
        spec.chainFamilies = true;
        host.SetMarket(testhost::BuildHostMarket(spec));
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts) {
                if (c.token < 1001) continue;
                c.expiry = c.expiry / expltest::kDay * expltest::kDay + 52200;
                c.bandLow = 1;
                c.bandHigh = 100000000;
            }
        });
    }
    // The contract of the host's market by instrument, symbol, strike and option type.
    testhost::ContractLine ContractOf(const std::string& instrument, const std::string& symbol, int32_t strike,
                                      const std::string& optionType) {
        for (const testhost::ContractLine& c : Contracts(instrument))
            if (c.symbol == symbol && (strike < 0 || c.strike == strike) && c.optionType == optionType) return c;
        ADD_FAILURE() << instrument << " " << symbol << " " << strike << " " << optionType;
        return {};
    }

    // User 7 of member M0002's order of the contract, as the host's own books take it.
    static testhost::OrderSpec OtherMembersOrder(const testhost::ContractLine& c, int16_t side, int32_t quantity,
                                                 int32_t price) {
        testhost::OrderSpec o;
        o.token = c.token;
        o.instrument = c.instrument;
        o.symbol = c.symbol;
        o.expiry = c.expiry;
        o.strike = c.strike;
        o.optionType = c.optionType;
        o.side = side;
        o.volume = quantity;
        o.price = price;
        o.userId = 7;
        o.brokerId = "M0002";
        o.account = "OTHER01";
        return o;
    }
    // The host refuses the give-up of a trade of the dealer's (4507, participant PART100); returns
    // once the trade is stored with the refusal's 'R'.
    void RefuseGiveUp(const testhost::ContractLine& c, double orderNumber, int32_t fill, int16_t side,
                      int32_t quantity, int32_t price) {
        testhost::GiveUpSpec rejected;
        rejected.code = 4507;
        rejected.orderNumber = orderNumber;
        rejected.tradeNumber = fill;
        rejected.token = c.token;
        rejected.quantity = quantity;
        rejected.price = price;
        rejected.brokerId = "M0009";
        rejected.side = side;
        rejected.participant = "PART100";
        ASSERT_TRUE(host.SendGiveUp(rejected));
        ASSERT_TRUE(PumpUntil([&] {
            std::vector<ldb_order_info> rows;
            gApp.m_pDB->GetMultipleOrderTradeStatus(rows, 1);
            return std::any_of(rows.begin(), rows.end(), [&](const ldb_order_info& r) {
                return r.iOrderTradeStatus == 18 && r.iLatestStatus == 2 && r.cExtraFlag == 'R' && r.lFillNumber == fill;
            });
        }));
    }
    // A corporate manager of member type 4 (user 20) logs on; without host queries his session
    // sends no manager's query (nor a participant's) to the host.
    void LogOnCorporateManager(bool hostQueries) {
        if (!hostQueries) {
            testhost::SystemInfoValues values;
            values.flags = 0x3C;
            host.SetSystemInfo(values);
        }
        testhost::SignOnValues corporate;
        corporate.memberCategory = 4;
        host.SetSignOnValues(20, corporate);
        LogOnAs("20", "Corp@020");
    }

    // Dealer 25 (member M0001; or the order's user and account) trades quantity at price against
    // user 7 of M0002 on the host's side; returns once the own trade row is stored.
    void DealerTrades(const testhost::ContractLine& c, int16_t side, int32_t quantity, int32_t price,
                      const OwnOrder& order = OwnOrder{}) {
        const testhost::OrderSpec other = OtherMembersOrder(c, side == 1 ? 2 : 1, quantity, price);
        ASSERT_GT(host.PlaceOrder(other), 0);
        testhost::OrderSpec own = other;
        own.side = side;
        own.userId = order.userId;
        own.brokerId = "M0001";
        own.account = order.account;
        own.proClient = order.proClient;
        own.giveUp = order.giveUp;
        own.confirmed = order.confirmed;
        const size_t before = StoredTrades();
        const double number = host.PlaceOrder(own);
        ASSERT_GT(number, 0);
        if (order.number != nullptr) *order.number = number;
        if (order.fill != nullptr) *order.fill = host.Trades().back().fillNumber;
        ASSERT_TRUE(PumpUntil([&] { return StoredTrades() > before; }));
    }
    // An open position brought forward, stored as the upload stores it.
    static void StorePosition(int32_t token, const std::string& account, int32_t openBuy, int32_t openSell,
                              double price) {
        OPNP_UPDATE u{};
        u.rec.lToken = token;
        std::memcpy(u.rec.cAccount, account.data(), std::min(account.size(), sizeof u.rec.cAccount));
        u.rec.lNumbers[0] = openBuy;
        u.rec.lNumbers[2] = openSell;
        u.rec.dValue = price;
        u.nMarket = 1;
        std::memcpy(u.Key, &token, 4);
        std::memcpy(u.Key + 4, u.rec.cAccount, 12);
        ASSERT_EQ(gApp.m_pDB->UpdateNetPos(u), LDB_OK);
    }
    // A proprietary open position (owner: the member or a participant), as the database keeps them.
    static void StoreProPosition(int32_t token, const std::string& owner, int16_t proClient, int32_t bought,
                                 int32_t sold, const std::string& boughtValue, const std::string& soldValue) {
        ldb_opnp_pro_info p{};
        std::memcpy(p.cOwnerId, owner.data(), std::min(owner.size(), sizeof p.cOwnerId - 1));
        p.iProClient = proClient;
        p.lBoughtQty = bought;
        p.lSoldQty = sold;
        std::memcpy(p.cBoughtValue, boughtValue.data(), std::min(boughtValue.size(), sizeof p.cBoughtValue));
        std::memcpy(p.cSoldValue, soldValue.data(), std::min(soldValue.size(), sizeof p.cSoldValue));
        p.lToken = token;
        auto* db = dynamic_cast<CRDMDB*>(gApp.m_pDB);
        ASSERT_NE(db, nullptr);
        DB_CONTEXT* ctx = db->GetDBContext(1);
        CRDMAppDatabase& app = db->AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(ldbrec::kProOpenNetPos, ctx->number, "w", ctx), 0);
        ASSERT_EQ(app.FillNewRecord(ldbrec::kProOpenNetPos, ctx->number, &p, ctx), 0);
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }
    // A button of the page or the sheet, clicked.
    template <class W>
    static void Click(W& owner, int id) {
        CWidgetWnd* w = owner.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        auto* b = dynamic_cast<QAbstractButton*>(w->GetSafeWidget());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    static size_t StoredTrades() {
        std::vector<ldb_order_info> rows;
        gApp.m_pDB->GetMultipleOrderTradeStatus(rows, 1);
        size_t n = 0;
        for (const ldb_order_info& r : rows) n += r.iOrderTradeStatus == 11 && r.iLatestStatus == 2;
        return n;
    }

    // Alt+F6 in the main frame; look() runs with the open sheet.
    bool WithSheet(const std::function<void(CNetPosSheet&)>& look) {
        return modaltest::WithModalDialog<CNetPosSheet>(
            [&] { dealerkeys::Press(main->MainWindow(), Qt::Key_F6, Qt::AltModifier); }, look);
    }
    static std::vector<std::string> ListLines(CNetPosSheet& sheet) {
        std::vector<std::string> lines;
        auto* list = dynamic_cast<CListBox*>(sheet.Page()->GetDlgItem(netposctl::kList));
        if (list == nullptr) return lines;
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string line;
            list->GetText(i, line);
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Item(CNetPosSheet& sheet, int id) {
        std::string text;
        sheet.Page()->GetDlgItemText(id, text);
        return text;
    }

    // Each four-line row as "symbol expiry | bought line's words | sold line's words".
    static std::vector<std::string> RowWords(const std::vector<std::string>& lines) {
        auto words = [](const std::string& line) {
            std::istringstream in(line);
            std::vector<std::string> out;
            for (std::string w; in >> w;) out.push_back(w);
            return out;
        };
        auto join = [](const std::vector<std::string>& w, size_t from) {
            std::string s;
            for (size_t i = from; i < w.size(); ++i) s += (s.empty() ? "" : " ") + w[i];
            return s;
        };
        std::vector<std::string> rows;
        for (size_t i = 0; i + 3 < lines.size(); i += 4)
            rows.push_back(join(words(lines[i]), 1) + " | " + join(words(lines[i + 1]), 0) + " | " +
                           join(words(lines[i + 2]), 0));
        return rows;
    }
    static void PickSelection(CNetPosSheet& sheet, int index) {
        auto* combo = dynamic_cast<CComboBox*>(sheet.Page()->GetDlgItem(netposctl::kSelection));
        ASSERT_NE(combo, nullptr);
        // A/C NO takes the keyboard to its account: the combo is focused for each key.
        auto press = [&](Qt::Key key) {
            combo->SetFocus();
            platform::PumpMessages();
            Key(sheet, key);
        };
        press(Qt::Key_Home);
        for (int i = 0; i < index; ++i) press(Qt::Key_Down);
        platform::PumpMessages();
        ASSERT_EQ(combo->GetCurSel(), index);
    }

    void PickAll(CNetPosSheet& sheet, const std::vector<NetPosPick>& picks) {
        for (const NetPosPick& p : picks) {
            PickSelection(sheet, p.selection);
            ASSERT_FALSE(HasFatalFailure());
            if (p.account != nullptr) {
                Retype(sheet, netposctl::kAccount, p.account);
                Key(sheet, Qt::Key_Return);
            }
            EXPECT_EQ(RowWords(ListLines(sheet)), p.rows) << p.selection << " " << (p.account ? p.account : "");
            EXPECT_EQ(Item(sheet, netposctl::kStatus), p.status) << p.selection;
        }
    }

    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
};

}  // namespace netpostest
