// The give-up trades dialog as the member's corporate manager uses it: Ctrl+G, the trades other
// members gave up to the member (given up by the test host), and the answers the host gets.
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/modal_dialog.h"
#include "tests/trades/trades_fixture.h"
#include "trades/giveuptrddlg.h"

namespace {

class GiveUpTrades : public tradestest::TradesFixture {
protected:
    void SetUp() override {
        TradesFixture::SetUp();
        if (HasFatalFailure()) return;
        CGiveUpTrdDlg::Install();
        CGiveUpTrdDlg::ResetApproveAllPending();
        // A member of a category that takes give-ups (1 and 2 do not).
        testhost::SignOnValues values;
        values.memberCategory = 4;
        host.SetSignOnValues(20, values);
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_GIVE_UP_TRADES, {});
        TradesFixture::TearDown();
    }
    // A trade of the corporate manager's own, given up to his member by the host: its fill number,
    // once the terminal has stored the pending give-up.
    int32_t GivenUp(int16_t side) {
        const testhost::ContractLine& f = futures[0];
        testhost::OrderSpec own = crossedorders::DealerOrder(f, side, f.regularLot, 10000, "CLIGVU");
        own.userId = 20;
        EXPECT_GT(host.PlaceOrder(own), 0);
        const size_t before = host.Trades().size();
        EXPECT_GT(host.PlaceOrder(crossedorders::CounterOrder(own)), 0);
        if (host.Trades().size() <= before) return 0;
        const int32_t fill = host.Trades().back().fillNumber;
        const size_t stored = StoredGiveUps().size();
        EXPECT_TRUE(host.SendParticipantNotice(4508, fill, "M0001"));
        EXPECT_TRUE(PumpUntil([&] { return StoredGiveUps().size() == stored + 1; }));
        return fill;
    }
    static std::vector<ldb_gvup_info> StoredGiveUps() {
        std::vector<ldb_gvup_info> rows;
        gApp.m_pDB->ReadMultipleGvUpInfo(rows, 1);
        return rows;
    }
    double OrderOf(int32_t fill) const {
        for (const testhost::HostTrade& t : host.Trades())
            if (t.fillNumber == fill) return t.buyUser == 20 ? t.buyOrder : t.sellOrder;
        return 0;
    }
    bool WithDialog(const std::function<void(CGiveUpTrdDlg&)>& look) {
        return modaltest::WithModalDialog<CGiveUpTrdDlg>(
            [&] {
                dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
                dealerkeys::Press(main->MainWindow(), Qt::Key_G, Qt::ControlModifier);
            },
            look);
    }
    static CListCtrl* List(CGiveUpTrdDlg& d) { return dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_GVU_LIST)); }
    // The list's column of every row, top first.
    static std::vector<std::string> Column(CGiveUpTrdDlg& d, int column) {
        std::vector<std::string> out;
        CListCtrl* list = List(d);
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column));
        return out;
    }
    static void Click(CGiveUpTrdDlg& d, int id) {
        CWidgetWnd* b = d.GetDlgItem(id);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    }
    // A click on a row of the list (Ctrl adds it to the selection).
    static void ClickRow(CGiveUpTrdDlg& d, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto* view = qobject_cast<QTreeView*>(List(d)->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, r.center());
        platform::PumpMessages();
    }
    static std::string Status(CGiveUpTrdDlg& d) {
        std::string text;
        d.GetDlgItemText(resources::IDC_GVU_STATUS, text);
        return text;
    }
    static std::vector<testhost::Bytes> OfCode(const std::vector<testhost::Bytes>& requests, int16_t code) {
        std::vector<testhost::Bytes> out;
        for (const testhost::Bytes& r : requests)
            if (static_cast<int16_t>(ReadBE16(r.data() + 10)) == code) out.push_back(r);
        return out;
    }
};

// Ctrl+G lists the two trades given up to the member as pending; Approve with both selected sends
// one 4500 each, as the host reads it, and once the host has approved them the approved view
// lists them.
TEST_F(GiveUpTrades, ApproveSendsOneRequestPerSelectedTradeAndTheApprovedViewListsThem) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t first = GivenUp(1), second = GivenUp(2);
    ASSERT_TRUE(first != 0 && second != 0);
    std::vector<std::string> fills = {std::to_string(first), std::to_string(second)};
    std::sort(fills.begin(), fills.end());
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        EXPECT_EQ(gApp.GetWindow(WT_GIVE_UP_TRADE, 0), &d);
        std::vector<std::string> listed = Column(d, 0);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, fills);
        EXPECT_EQ(Column(d, 11), (std::vector<std::string>{"P", "P"}));
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        ClickRow(d, 0);
        ClickRow(d, 1, Qt::ControlModifier);
        ASSERT_TRUE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        Click(d, resources::IDC_GVU_APPROVE);
        // "Sending Message To Host - Please wait." until the host's confirmations clear it.
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(first), first) == 'A' &&
                                           host.GiveUpState(OrderOf(second), second) == 'A'; }));
        // The list stays as it was until the dealer asks again.
        EXPECT_EQ(Column(d, 11), (std::vector<std::string>{"P", "P"}));
        Click(d, resources::IDC_GVU_APPROVED);
        ASSERT_TRUE(PumpUntil([&] {
            Click(d, resources::IDC_GVU_REFRESH);
            return Column(d, 11) == std::vector<std::string>{"A", "A"};
        }));
        Click(d, resources::IDC_GVU_PENDING);
        EXPECT_TRUE(Column(d, 0).empty());
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.GetWindow(WT_GIVE_UP_TRADE, 0), nullptr);
    const std::vector<testhost::Bytes> sent = OfCode(host.GiveUpRequests(), 4500);
    ASSERT_EQ(sent.size(), 2u);
    for (const testhost::Bytes& r : sent) {
        const int32_t fill = static_cast<int32_t>(ReadBE32(r.data() + 50));
        ASSERT_TRUE(fill == first || fill == second);
        EXPECT_EQ(r.size(), 122u);
        EXPECT_EQ(std::bit_cast<double>(ReadBE64(r.data() + 42)), OrderOf(fill));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 54), 6), futures[0].instrument);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 82)), futures[0].regularLot);
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(r.data() + 96)), fill == first ? 1 : 2);
        EXPECT_EQ(r[104], 'N');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 107), 12), "M0001       ");
    }
}

// Approve All asks the host once (46 bytes with the member's id); while it is under way an answer
// needs a second click, and then finds the trade already approved by it.
TEST_F(GiveUpTrades, ApproveAllAndTheSecondClickItAsksFor) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t fill = GivenUp(1);
    ASSERT_NE(fill, 0);
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        Click(d, resources::IDC_GVU_APPROVE_ALL);
        EXPECT_EQ(Status(d), "Your request for Giveup Approve All has been accepted");
        EXPECT_TRUE(CGiveUpTrdDlg::IsApproveAllPending());
        ASSERT_TRUE(PumpUntil([&] {
            std::vector<ldb_gvup_info> rows = StoredGiveUps();
            return rows.size() == 1 && rows[0].cState == 'A';
        }));
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "You have already clicked on 'Approve all'.Please click 'Approve' again");
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "Record(s) already approved/rejected.Refresh for new status");
    });
    EXPECT_TRUE(looked);
    const std::vector<testhost::Bytes> all = OfCode(host.GiveUpRequests(), 4513);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].size(), 46u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all[0].data() + 40), 5), "M0001");
    EXPECT_TRUE(OfCode(host.GiveUpRequests(), 4500).empty());
}

// A give-up the exchange cancels while the dialog shows it: Approve says so and sends nothing;
// a host refusal's text is shown as the host wrote it.
TEST_F(GiveUpTrades, ACancelledGiveUpSendsNothingAndTheHostsRefusalIsShown) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t cancelled = GivenUp(1);
    ASSERT_NE(cancelled, 0);
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        ASSERT_EQ(Column(d, 0), std::vector<std::string>{std::to_string(cancelled)});
        ASSERT_TRUE(host.SendParticipantNotice(4510, cancelled, "M0001"));
        ASSERT_TRUE(PumpUntil([&] { return StoredGiveUps().size() == 1 && StoredGiveUps()[0].cFrom4510 == 'Y'; }));
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "Trade already cancelled");
        Click(d, resources::IDC_GVU_REFRESH);
        EXPECT_TRUE(Column(d, 0).empty());
        // Approve All with nothing pending: the host's refusal, as its text.
        Click(d, resources::IDC_GVU_APPROVE_ALL);
        ASSERT_TRUE(PumpUntil([&] { return Status(d) == "No pending give up trades"; }));
        EXPECT_FALSE(CGiveUpTrdDlg::IsApproveAllPending());
    });
    EXPECT_TRUE(looked);
    EXPECT_TRUE(OfCode(host.GiveUpRequests(), 4500).empty());
}

}  // namespace
