// A limit a corporate manager sets on a limits page stops the order he then types: the test host
// applies the order limits, the user's and the branch's order value limits to the orders it takes,
// as the exchange does. Each page sets one limit by clicks and typed keys; the order goes from the
// order window by keys; the host's answer to it is read where the terminal received it.
#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

#include "limits/ordlim.h"
#include "limits/branchlimits.h"
#include "limits/userlimits.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;
using limitstest::Hand;

class LimitsStopOrders : public limitstest::UserLimitsFixture {
protected:
    void SetUp() override {
        COTHostHelperFO::Install();
        UserLimitsFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(UseTradedFutures());
        ASSERT_TRUE(LogOn(20, "Corp@020"));
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        gApp.m_bOrderConfirmation = 0;
        gApp.m_ClientDetail[1] = CLIENT_DETAIL{};
        oetest::AddClientAccount("CLIVA1", "", "AAAPL1234C");
    }
    void TearDown() override {
        ClosePage();
        if (Order() != nullptr) Order()->live = false;
        UserLimitsFixture::TearDown();
        DeleteOTHostHelperFO();
    }

    // The page in a sheet of its own, the keyboard on it.
    template <typename Page>
    void OpenPage(const std::string& caption) {
        page = std::make_unique<Page>();
        sheet = std::make_unique<CPropertySheet>(caption);
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(nullptr));
        Activate(*sheet);
        hand = std::make_unique<Hand>(*page);
    }
    void ClosePage() {
        hand.reset();
        if (sheet) sheet->DestroyWindow();
        platform::PumpMessages();
        sheet.reset();
        page.reset();
    }
    // A combo's entry chosen by the Down key.
    bool Choose(int id, const std::string& text) {
        auto* combo = dynamic_cast<QComboBox*>(hand->W(id));
        if (combo == nullptr || !PumpUntil([&] { return combo->findText(QString::fromStdString(text)) != -1; }))
            return false;
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < 120 && combo->currentText().toStdString() != text; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        return combo->currentText().toStdString() == text;
    }
    bool WaitText(int id, const std::string& text) {
        return PumpUntil([&] { return hand->Text(id) == text; });
    }

    // F1 on the watch, a client order of quantity at 100.00 on the traded future AURIVA typed
    // field by field, then the keypad Enter; the host's answer to it: 2073 entered, 2231 refused
    // (with its error), 0 when none came.
    std::pair<int16_t, int16_t> TypeOrder(const char* quantity) {
        const auto answers = [&] {
            std::vector<testhost::Bytes> out;
            for (const testhost::OrderMessage& m : host.OrderMessages())
                if (m.userId == 20 && (m.Code() == 2073 || m.Code() == 2231)) out.push_back(m.msg);
            return out;
        };
        const size_t before = answers().size();
        QApplication::setActiveWindow(main->MainWindow());
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA") || !ChooseIn(FLD_BOOKTYPE, "RL")) return {0, 0};
        Order()->live = true;
        TypeInto(FLD_QUANTITY, quantity);
        TypeInto(FLD_PRICE, "100");
        TypeInto(FLD_PRICEDEC, "00");
        if (!ChooseIn(FLD_PROCLI, "CLI")) return {0, 0};
        TypeInto(FLD_ACCOUNT, "CLIVA1");
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        if (!PumpUntil([&] { return answers().size() > before; })) return {0, 0};
        const testhost::Bytes answer = answers()[before];
        EscapeOrder();
        return {static_cast<int16_t>(ReadBE16(answer.data() + 10)), static_cast<int16_t>(ReadBE16(answer.data() + 12))};
    }
    using Answer = std::pair<int16_t, int16_t>;

    std::unique_ptr<CPropertyPage> page;
    std::unique_ptr<CPropertySheet> sheet;
    std::unique_ptr<Hand> hand;
};

// The user limits page: his own futures buy limit of 0.40 lakh (Rs 40,000). An order of 500 at
// 100.00 (Rs 50,000) is refused with the user's code; one of 300 goes, and then uses the limit
// up to Rs 30,000, so that another of 200 is refused too.
TEST_F(LimitsStopOrders, TheUserLimitsPagesLimitStopsTheOrder) {
    OpenPage<CUserLimits>("User/Branch Order Value Limits");
    ASSERT_TRUE(Choose(IDC_UL_USERS, "20"));
    hand->Click(IDC_UL_ASK);
    ASSERT_TRUE(WaitText(IDC_UL_USER_ID, "20"));
    hand->Click(IDC_UL_FUT_BUY_UNLIMITED);
    hand->Type(IDC_UL_FUT_BUY_NEW, "0.4");
    hand->Click(IDC_UL_MODIFY);
    ASSERT_TRUE(WaitText(IDC_UL_STATUS, "Modify Successful"));
    ClosePage();
    EXPECT_EQ(TypeOrder("500"), Answer(2231, testhost::kErrorUserValueLimit));
    EXPECT_EQ(TypeOrder("300"), Answer(2073, 0));
    EXPECT_EQ(TypeOrder("200"), Answer(2231, testhost::kErrorUserValueLimit));
}

// The branch limits page: branch 1's futures buy limit of 0.40 lakh stops the order of its
// manager.
TEST_F(LimitsStopOrders, TheBranchLimitsPagesLimitStopsTheOrder) {
    OpenPage<CBranchLimits>("User/Branch Order Value Limits");
    ASSERT_TRUE(Choose(IDC_BL_BRANCHES, "1"));
    hand->Click(IDC_BL_ASK);
    ASSERT_TRUE(WaitText(IDC_BL_BRANCH_ID, "1"));
    hand->Click(IDC_BL_FUT_BUY_UNLIMITED);
    hand->Type(IDC_BL_FUT_BUY_NEW, "0.4");
    hand->Click(IDC_BL_MODIFY);
    ASSERT_TRUE(WaitText(IDC_BL_STATUS, "Modify Successful"));
    ClosePage();
    EXPECT_EQ(TypeOrder("500"), Answer(2231, testhost::kErrorBranchValueLimit));
    EXPECT_EQ(TypeOrder("300"), Answer(2073, 0));
}

// The order limits page: his own order quantity limit of 400 stops an order of 500; one of 400
// goes.
TEST_F(LimitsStopOrders, TheOrderLimitsPagesLimitStopsTheOrder) {
    OpenPage<COrdLim>("Order Limits");
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_OL_SET) && hand->Text(IDC_OL_USERS) == "20"; }));
    ASSERT_TRUE(WaitText(IDC_OL_VALUE, "   5.00"));
    hand->Type(IDC_OL_QUANTITY, "400");
    hand->Type(IDC_OL_VALUE, "8");
    hand->Click(IDC_OL_SET);
    ASSERT_TRUE(WaitText(IDC_OL_STATUS, "Update successful"));
    ClosePage();
    EXPECT_EQ(TypeOrder("500"), Answer(2231, testhost::kErrorOrderQuantityLimit));
    EXPECT_EQ(TypeOrder("400"), Answer(2073, 0));
}

}  // namespace
