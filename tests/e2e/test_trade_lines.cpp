// An order of a logged-on dealer, through the order helper, confirmed by the test host and traded
// against another member's resting order; its lines as the message windows the logon opened show
// them. Everything runs as in the terminal: the logon typed into the logon window, the worker
// threads, the interactive channel, the message server's thread and its dispatch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "controls/controlmakers.h"
#include "core/wire.h"
#include "logon/logonwnd.h"
#include "messages/messagewindow.h"
#include "messages/onlinefilter.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/windowtypes.h"
#include "shell/appfactory.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"

using namespace logontest;

namespace {

class TradeLinesEndToEnd : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        resources::Install();
        controls::InstallControlMakers();
        InstallShellHooks();
        CMsgServerTH::InstallFactory();
        COTHostHelperFO::Install();
        CMessageWindow::Register();
        COnLineFilter::Install();
        GetNetEnvironment().Reset();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LocalAddress"), "127.0.0.1");
        CAppRegistry().WriteMarketDefaultAt(1, "CO");
        CAppSession::InstallThreadDatabaseCommands();
        ASSERT_TRUE(host.Start({})) << host.Error();
        ServeLogonOnLoopback(host);
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 1;
        spec.participants = 1;
        spec.securities = 1;
        host.SetMarket(testhost::BuildHostMarket(spec));
        main = new CZORTMain();
        ASSERT_TRUE(main->CreateFrame());
        main->ShowWindow(SW_SHOWMAXIMIZED);
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(main->StartWorkerThreads());
        ASSERT_EQ(main->GetWorker(2)->CreateInteractiveWindows(), 1);
        ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
        logon = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0));
        ASSERT_NE(logon, nullptr);
    }
    void TearDown() override {
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        delete main;
        platform::PumpMessages();
        host.Stop();
        CThreadWnd::ClearRegistrations();
        GetNetEnvironment().Reset();
        for (const char* name : {"CLogon", "CReportWnd", "CMessageServer", "CInqDBHandler", "CMessageWindow"})
            CAppFactory::UnregisterClass(name);
        CMessageServer::InstallFilterMaker(nullptr);
        DeleteOTHostHelperFO();
        InstallOTHostHelperMaker(nullptr);
        LocalDatabaseFixture::TearDown();
    }

    void LogOn() {
        TypeIntoLogon(logon, kLogonUserIdField, "25");
        TypeIntoLogon(logon, kLogonMemberIdField, "m0001");
        TypeIntoLogon(logon, kLogonPasswordField, "Deal@025");
        TypeIntoLogon(logon, kLogonPasswordField, "\r");
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bBroadcastHold.load() == 0; }));
        ASSERT_NE(Pane(0), nullptr);
    }
    static CMessageWindow* Pane(int i) { return dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, i)); }
    // Every line the panes hold.
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (int p = 0; p < 2; ++p)
            if (CMessageWindow* pane = Pane(p))
                for (int slot = 0; slot < CMessageWindow::kRingLines; ++slot) out.push_back(pane->GetRingLine(slot));
        return out;
    }
    static bool Shows(const std::string& line) {
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }
    // The first futures contract of the downloaded master.
    static ldb_security_info AFuture() {
        std::vector<ldb_security_info> all;
        EXPECT_GT(gApp.m_pDB->ReadAllSecurityRecords(all), 0);
        for (const ldb_security_info& s : all)
            if (std::strncmp(s.cInstrumentName, "FUT", 3) == 0) return s;
        ADD_FAILURE() << "no futures contract in the master";
        return {};
    }
    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
    // A new client order of 100 at 100.00, as the order window hands it to the order model.
    static ORDER_INFO Buy(const ldb_security_info& s) {
        ORDER_INFO o{};
        o.nAction = kActionNew;
        o.iBookType = kBookRegularLot;
        o.iBuySell = 1;
        o.lToken = s.lToken;
        Put(o.cInstrumentName, s.cInstrumentName);
        Put(o.cSymbol, s.cSymbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(s.lExpiryDate, expiry, nullptr);
        Put(o.cExpiryDate, expiry);
        Put(o.cStrikePrice, "-1");
        Put(o.cOptionType, "XX");
        Put(o.cPrice, "100.00");
        Put(o.cTriggerPrice, kNoTrigger);
        Put(o.cQuantity, "100");
        Put(o.cDisclosedVol, kNoDisclosed);
        Put(o.cMinFillQty, kNoMinFill);
        Put(o.cGoodTillDate, kNoDate);
        Put(o.cAccountNumber, "AB1234");
        Put(o.cParticipant, kNoParticipant);
        Put(o.cOpBrokerId, kNoCounterParty);
        Put(o.cOERemarks, kNoRemarks);
        o.cOrderKind = 'L';
        o.cOpenClose = 'O';
        o.iProClient = 2;
        o.iValidity = 1;
        return o;
    }
    // The host's messages of code to the dealer (network order).
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    static std::string TimeText(int32_t seconds) {
        char time[16] = {};
        CUtility::SecondsToTimeText(seconds, time);
        return time;
    }

    testhost::CTestHost host;
    CZORTMain* main = nullptr;
    CLogon* logon = nullptr;
};

}  // namespace

TEST_F(TradeLinesEndToEnd, AnOrderIsRequestedConfirmedAndTradedInTheMessageWindow) {
    LogOn();
    const ldb_security_info s = AFuture();
    testhost::OrderSpec resting;
    resting.token = s.lToken;
    resting.side = 2;
    resting.volume = 100;
    resting.price = 10000;
    resting.userId = 7;
    resting.brokerId = "M0002";
    ASSERT_GT(host.PlaceOrder(resting), 0);

    const ORDER_INFO buy = Buy(s);
    ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&buy, nullptr), 1);
    ASSERT_TRUE(PumpUntil([&] { return !Own(2222).empty(); }));
    const testhost::Bytes requested = Own(2001).at(0);
    const testhost::Bytes confirmed = Own(2073).at(0);
    const testhost::Bytes traded = Own(2222).at(0);

    char number[32];
    std::snprintf(number, sizeof number, "%.0f", std::bit_cast<double>(ReadBE64(confirmed.data() + 98)));
    char expiry[16] = {};
    CUtility::FormatDateTime(s.lExpiryDate, expiry, nullptr);
    std::string contract = std::string(s.cInstrumentName) + " " + s.cSymbol;
    std::string padded = contract;
    padded.resize(17, ' ');
    const std::string branch = std::to_string(gApp.m_MarketSession[1].GetShared().nBranchNumber);
    // The order's terms as the order lines give them, then the handler's word.
    const std::string terms1 = "ORDER " + std::string(number) + "   O U  BUY 100  " + padded + " " + expiry + "  N  ";
    const std::string terms2 = "\t\tat  100.00 DAY For 25   M0001 For CLI AB1234 ";
    const std::string start2001 = TimeText(static_cast<int32_t>(ReadBE32(requested.data() + 4))) + "  M/C :0  ";
    const std::string start2073 = TimeText(static_cast<int32_t>(ReadBE32(confirmed.data() + 4))) + "  M/C :0  ";

    ldb_security_info security{};
    gApp.m_pDB->GetSymbolPrecision(s.cSymbol, &security);
    char amount[48];
    std::snprintf(amount, sizeof amount, "%.2f", 100.0 * 100 * security.lPriceMultiplier);
    const std::string trade1 = TimeText(static_cast<int32_t>(ReadBE32(traded.data() + 114))) +
                               "  M/C :0  TRD : BOUGHT for Ord " + number + "   O U " + contract + " " + expiry +
                               " N  100 OF";
    const std::string trade2 = "\t\t100 at 100.00 Amt " + std::string(amount) + " CLI AB1234 Trd " +
                               std::to_string(ReadBE32(traded.data() + 96)) + "   Usr 25   Br " + branch + "  \t";

    const std::vector<std::string> expected = {
        start2001 + terms1, terms2 + "REQUESTED\t", start2073 + terms1, terms2 + "CONFIRMED\t", trade1, trade2,
    };
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& line : expected)
            if (!Shows(line)) return false;
        return true;
    }));
    for (const std::string& line : expected) EXPECT_TRUE(Shows(line)) << "not shown: " << line;
    if (HasFailure())
        for (const std::string& line : Lines())
            if (!line.empty()) ADD_FAILURE() << "shown: " << line;
    EXPECT_TRUE(host.OrderFaults().empty());
}
