// The terminal logged on against the test host, with the exercise helper installed, for the
// exercise tests: the market's contracts get expiries at 14:30 (as the request's expiry text
// gives them) and the fields a test sets before the logon's download.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <mutex>

#include "core/utility.h"
#include "messages/messagewindow.h"
#include "net/slipposter.h"
#include "ldb/rdmdb.h"
#include "positions/expl.h"
#include "positions/explhosthelperfo.h"
#include "tests/common/app_log.h"
#include "tests/orders/order_app_fixture.h"

namespace expltest {

constexpr int32_t kDay = 86400;

// The print thread as the dispatcher hands it exercise slips (on the message server's thread).
class CExPlSlips : public CSlipPoster {
public:
    void PostOrderSlip(const uint8_t*, size_t) override {}
    void PostTradeSlip(const uint8_t*, size_t) override {}
    void PostExerciseSlip(const uint8_t* p, size_t n) override {
        std::lock_guard guard(m_lock);
        m_slips.emplace_back(p, p + n);
    }
    void PostSpreadOrderSlip(const uint8_t*, size_t) override {}
    void PostGiveUpSlip(const uint8_t*, size_t) override {}
    void LoadOnlinePrintSettings() override {}
    std::vector<std::vector<uint8_t>> Slips() {
        std::lock_guard guard(m_lock);
        return m_slips;
    }

private:
    std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_slips;
};

class ExPlFixture : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        orderstest::OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        CExPlHostHelperFO::Install();
        // The logon makes the real message window, which shows the lines.
        CMessageWindow::Register();
        InstallSlipPoster(&slips);
        ASSERT_EQ(1, CUtility::GetTodaySeconds(&today));
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts)
                if (c.token >= 1001) c.expiry = c.expiry / kDay * kDay + 52200;
        });
    }
    void TearDown() override {
        // The message thread reads both while it runs: the base ends it first.
        orderstest::OrderAppFixture::TearDown();
        InstallExPlHostHelperMaker(nullptr);
        InstallSlipPoster(nullptr);
    }

    // The logon, and its message download ended (a message sent meanwhile would come twice).
    void LogOn() {
        orderstest::OrderAppFixture::LogOn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    }
    // Another user of the member logs on by keystrokes.
    void LogOnAs(const std::string& user, const std::string& password) {
        Type(kLogonUserIdField, user);
        Type(kLogonMemberIdField, "m0001");
        Type(kLogonPasswordField, password);
        Type(kLogonPasswordField, "\r");
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    }

    // The derivatives of the host's market of an instrument, in token order.
    std::vector<testhost::ContractLine> Contracts(const std::string& instrument) {
        std::vector<testhost::ContractLine> out;
        host.EditMarket([&](testhost::HostMarket& m) {
            for (const testhost::ContractLine& c : m.contracts)
                if (c.instrument == instrument && c.token >= 1001) out.push_back(c);
        });
        return out;
    }
    void EditContract(int32_t token, const std::function<void(testhost::ContractLine&)>& edit) {
        host.EditMarket([&](testhost::HostMarket& m) { edit(*m.FindContract(token)); });
    }

    static EXPL_ENTRY_DATA Entry(const testhost::ContractLine& c, int16_t kind, int32_t quantity, ExPlOwner owner,
                                 const std::string& account = "") {
        EXPL_ENTRY_DATA e{};
        std::snprintf(e.cInstrument, sizeof e.cInstrument, "%s", c.instrument.c_str());
        std::snprintf(e.cSymbol, sizeof e.cSymbol, "%s", c.symbol.c_str());
        CUtility::FormatDateTime(c.expiry, e.cExpiry, nullptr);
        std::snprintf(e.cStrike, sizeof e.cStrike, "%.2f", c.strike / 100.0);
        std::snprintf(e.cOptionType, sizeof e.cOptionType, "%s", c.optionType.c_str());
        e.iKind = kind;
        e.cKindLetter = kind == kExPlKindExercise ? 'E' : 'P';
        e.iMarketType = 1;
        e.iExerciseChoice = 1;
        e.lQuantity = quantity;
        e.iOwner = EntryOwnerCode(owner);
        std::snprintf(e.cAccount, sizeof e.cAccount, "%s", account.c_str());
        std::snprintf(e.cTMId, sizeof e.cTMId, "%s", OwnMember().c_str());
        std::snprintf(e.cParticipant, sizeof e.cParticipant, "%s", OwnMember().c_str());
        std::snprintf(e.cUserId, sizeof e.cUserId, "25");
        std::snprintf(e.cBranch, sizeof e.cBranch, "1");
        return e;
    }
    // Validates and sends as the entry page does; the host's request bytes.
    testhost::Bytes Send(EXPL_ENTRY_DATA rec, int32_t code) {
        CExPL checks;
        ldb_security_info sec{};
        EXPECT_EQ(1, checks.LookupContract(rec, &sec));
        std::snprintf(rec.cStrike, sizeof rec.cStrike, "%d", sec.lStrikePrice);
        CExPlHostHelperFO helper;
        helper.SetContract(sec);
        const size_t before = host.ExPlRequests().size();
        EXPECT_EQ(1, helper.SendRequest(rec, code, 0));
        EXPECT_TRUE(PumpUntil([&] { return host.ExPlRequests().size() > before; }));
        const auto all = host.ExPlRequests();
        return all.empty() ? testhost::Bytes{} : all.back();
    }
    // The number of the latest stored request.
    static double LastNumber() {
        std::vector<ldb_expl_info> all;
        gApp.m_pDB->GetExPlInfo(all);
        return all.empty() ? 0 : all.back().dExPLNumber;
    }
    static std::string OwnMember() { return gApp.m_MarketSession[1].GetShared().strBrokerId.substr(0, 5); }

    // The stored states of a request, in key order.
    static std::vector<ldb_expl_info> Stored(double number) {
        std::vector<ldb_expl_info> all, out;
        gApp.m_pDB->GetExPlInfo(all);
        for (const ldb_expl_info& r : all)
            if (r.dExPLNumber == number) out.push_back(r);
        return out;
    }
    // The lines of the message window's busier pane that hold every piece (both panes may show
    // a line).
    static int LinesWith(const std::vector<std::string>& pieces) {
        int most = 0;
        for (int slot = 0; slot < 2; ++slot) {
            const auto* pane = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot));
            if (pane == nullptr) continue;
            constexpr int kRing = CMessageWindow::kRingLines;
            int n = 0;
            for (int back = pane->GetCount() - 1; back >= 0; --back) {
                const std::string line = pane->GetRingLine(((pane->GetHead() - 1 - back) % kRing + kRing) % kRing);
                bool all = true;
                for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
                n += all;
            }
            most = std::max(most, n);
        }
        return most;
    }

    // What the panes show, for a failure's message.
    static std::string ShownLines() {
        std::string out;
        for (const std::string& line : orderstest::ShownPaneLines()) out += "[" + line + "]\n";
        return out;
    }

    int32_t today = 0;
    CExPlSlips slips;
};

}  // namespace expltest
