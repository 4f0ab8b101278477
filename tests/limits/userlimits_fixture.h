// The user limits tests' common ground: logged on through the real logon window (a branch
// manager of branch 2 added to the host's users), the page in a sheet of its own, and what they
// ask of the test host besides the limits table: a contract of a segment and an order resting in
// the books, which the used values are made of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "limits/userlimits.h"
#include "limits/usrbrlimitssheet.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/limits/limits_fixture.h"

#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"

namespace limitstest {

// The first token whose instrument starts with prefix ("FUT", "OPT"); 0 when none.
inline int32_t FirstToken(testhost::CTestHost& host, const std::string& prefix) {
    int32_t token = 0;
    host.EditMarket([&](testhost::HostMarket& m) {
        for (const testhost::ContractLine& c : m.contracts)
            if (token == 0 && c.instrument.rfind(prefix, 0) == 0) token = c.token;
    });
    return token;
}

// A buy order of the member's user resting on the first future: 50 at 100.00, 0.05 lakhs used.
inline double RestFuturesBuy(testhost::CTestHost& host, int32_t userId) {
    testhost::OrderSpec buy;
    buy.token = FirstToken(host, "FUT");
    buy.side = 1;
    buy.volume = 50;
    buy.price = 10000;
    buy.userId = userId;
    buy.brokerId = "M0001";
    return host.PlaceOrder(buy);
}

// Print clicked, and clicked again while its preview is up: the print view's lines as the second
// click left them, which must be the running job's own. Counts the previews shown.
inline std::vector<std::string> PrintWhilePrinting(const Hand& hand, int printId, int& previews) {
    std::vector<std::string> duringJob;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        CPrintView::Get().m_Lines = {"the running job's lines"};
        hand.Click(printId);
        duringJob = CPrintView::Get().m_Lines;
        return IDCANCEL;
    });
    hand.Click(printId);
    return duringJob;
}

class UserLimitsFixture : public ClientMasterFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        ClientMasterFixture::SetUp();
        if (HasFatalFailure()) return;
        host.AddLogonUser(50, "Brmg@050", 5, "M0001", 2, "BRANCH MANAGER FIFTY");
    }
    // How many requests of code the host received.
    size_t SentCount(int16_t code) const {
        size_t n = 0;
        for (const auto& f : host.Received()) n += f.Code() == code ? 1 : 0;
        return n;
    }
};

// The user and branch limits sheet with its real pages, as a corporate manager of a member of
// the category given opens it: Ctrl+Shift+L on the market watch.
class UsrBrSheetFixture : public UserLimitsFixture {
protected:
    void SetUp() override {
        UserLimitsFixture::SetUp();
        if (HasFatalFailure()) return;
        CUsrBrLimitsSheet::Install();
    }
    void TearDown() override {
        CloseSheet();
        for (LimitsPageKind kind : {LimitsPageKind::Branch, LimitsPageKind::User, LimitsPageKind::Collateral})
            CUsrBrLimitsSheet::RegisterPage(kind, {});
        VEVARORADEre::SetCommandTarget(ID_USER_BRANCH_LIMITS, {});
        UserLimitsFixture::TearDown();
    }
    void LogOnManager(int16_t category = 2) {
        testhost::SignOnValues values;
        values.memberCategory = category;
        host.SetSignOnValues(20, values);
        ASSERT_TRUE(LogOn(20, "Corp@020"));
    }
    CUsrBrLimitsSheet* PressLimitsKey() {
        host.ClearReceived();
        PressOnWatch(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        platform::PumpMessages();
        return CUsrBrLimitsSheet::Kept();
    }
    static void CloseSheet() {
        if (CUsrBrLimitsSheet* s = CUsrBrLimitsSheet::Kept()) s->DestroyWindow();
        platform::PumpMessages();
    }
};

// The order price limits: logged on to a market of contracts that have not expired (expired
// limits are purged as they are read) and whose currency futures all have a tick, so that a
// setting applies to every one of them.
class PriceLimitsFixture : public UserLimitsFixture {
protected:
    void SetUp() override {
        UserLimitsFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(UseTradedFutures());
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts)
                if (c.tickSize == 0) c.tickSize = 25;
        });
        ASSERT_TRUE(LogOn());
    }
};

// A limits page in a sheet of its own, driven by hand.
template <typename Page>
class PageInSheetFixture : public UserLimitsFixture {
protected:
    void TearDown() override {
        if (sheet) sheet->DestroyWindow();
        platform::PumpMessages();
        sheet.reset();
        page.reset();
        UserLimitsFixture::TearDown();
    }
    void OpenPage(int user, const std::string& password, const std::string& caption) {
        ASSERT_TRUE(LogOn(user, password));
        host.ClearReceived();
        page = std::make_unique<Page>();
        sheet = std::make_unique<CPropertySheet>(caption);
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(nullptr));
        platform::PumpMessages();
        hand = std::make_unique<Hand>(*page);
    }

    std::unique_ptr<Page> page;
    std::unique_ptr<CPropertySheet> sheet;
    std::unique_ptr<Hand> hand;
};

class UserLimitsPageFixture : public PageInSheetFixture<CUserLimits> {
protected:
    void Open(int user, const std::string& password) { OpenPage(user, password, "User/Branch Order Value Limits"); }
    std::string Status() const { return hand->Text(IDC_UL_STATUS); }
};

}  // namespace limitstest
