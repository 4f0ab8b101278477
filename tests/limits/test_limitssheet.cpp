// The "Order Limits" sheet opened by Ctrl+Shift+O on the market watch, logged on through the real
// logon window: its pages in order with the order limits page's default button, a user's limits
// from the test host, the market price protection page's saves, refusals and file and the band
// price an order then takes from it, and the sheet of the CM market alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/wire.h"
#include "limits/limitssheet.h"
#include "limits/ordlim.h"
#include "net/netenvironment.h"
#include "platform/paths.h"
#include "resources/commandids.h"
#include "winbase/app.h"
#include "session/usersettings.h"
#include "tests/common/modal_dialog.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;
using limitstest::Hand;
namespace fs = std::filesystem;

class LimitsSheet : public limitstest::UserLimitsFixture {
protected:
    void SetUp() override {
        UserLimitsFixture::SetUp();
        if (HasFatalFailure()) return;
        CLimitsSheet::Install();
    }
    void TearDown() override {
        gApp.m_MarketSession[0].Reset();
        gApp.m_nMarket = 1;
        CLimitsSheet::SetAssetPrecisionMaker({});
        VEVARORADEre::SetCommandTarget(ID_ORDER_LIMITS, {});
        UserLimitsFixture::TearDown();
    }
    // Ctrl+Shift+O pressed on the market watch; look runs inside the sheet's modal loop.
    bool WithSheet(const std::function<void(CLimitsSheet&)>& look) {
        return modaltest::WithModalDialog<CLimitsSheet>(
            [&] { PressOnWatch(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier); }, look);
    }
    static std::vector<std::string> Captions(CLimitsSheet& s) {
        std::vector<std::string> out;
        for (int i = 0; i < s.GetPageCount(); ++i) out.push_back(s.GetPage(i)->Caption());
        return out;
    }
    static std::string MppFile() { return CUtility::ToLocalPath(usersettings::MppFilePath(1)); }
    // The CM market has no logon of its own here: its session is set as a branch manager's.
    static void CmSignedOn() {
        CMarketSession& cm = gApp.m_MarketSession[0];
        cm.m_nUserType = kUserTypeBranchManager;
        cm.m_nUserId = 21;
        cm.m_strMember = "M0001";
        cm.m_bActive.Store(1);
    }
    static void Activate(CDialog& d) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        platform::PumpMessages();
    }
};

TEST_F(LimitsSheet, TheSheetHoldsItsPagesInOrderAndShowsAUsersLimitsFromTheHost) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    // The asset precision page joins through its maker; a stand-in here.
    CLimitsSheet::SetAssetPrecisionMaker([] {
        static DialogTemplate t;
        t.caption = "Asset Precision";
        t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        t.cx = 200;
        t.cy = 100;
        return std::make_unique<CPropertyPage>(&t);
    });
    const bool looked = WithSheet([&](CLimitsSheet& sheet) {
        std::string title;
        sheet.GetWindowText(title);
        EXPECT_EQ(title, "Order Limits");
        EXPECT_EQ(Captions(sheet), (std::vector<std::string>{"Order Price Limits", "Spread Order Price Limits",
                                                              "Asset Precision", "Order Limits", "MPP"}));
        EXPECT_EQ(gApp.GetDialog(kKeptOrderLimits), &sheet);
        sheet.SetActivePage(3);
        auto* page = dynamic_cast<COrdLim*>(sheet.GetPage(3));
        ASSERT_NE(page, nullptr);
        Hand hand(*page);
        ASSERT_TRUE(PumpUntil([&] { return hand.Text(IDC_OL_VALUE) == "   5.00"; }));
        EXPECT_EQ(hand.Text(IDC_OL_USERS), "25");
        EXPECT_EQ(hand.Text(IDC_OL_QUANTITY), "0");
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.GetDialog(kKeptOrderLimits), nullptr);
}

// The link lost while the sheet is open: the sign-off closes it with the session's other kept
// dialogs (it deletes what the session keeps), and the sheet's run ends with it.
TEST_F(LimitsSheet, ALostLinkClosesTheOpenSheet) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    bool lost = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (lost || dynamic_cast<CLimitsSheet*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget())) == nullptr) return;
        lost = true;
        poll.stop();
        EXPECT_NE(gApp.GetDialog(kKeptOrderLimits), nullptr);
        host.CloseConnection();
    });
    // Only against a hang: a sheet that stays is ended.
    QObject failsafe;
    bool hung = false;
    QTimer::singleShot(60000, &failsafe, [&] {
        if (auto* d = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()))) {
            hung = true;
            d->EndDialog(IDCANCEL);
        }
    });
    poll.start();
    PressOnWatch(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(lost);
    EXPECT_FALSE(hung);
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 0; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(gApp.GetDialog(kKeptOrderLimits), nullptr);
}

TEST_F(LimitsSheet, TheMarketPriceProtectionIsSavedToTheUsersFileAndTheNextLogonStartsWithIt) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    std::error_code ec;
    fs::remove(MppFile(), ec);
    gApp.m_dMppValue[1] = 0;
    const bool looked = WithSheet([&](CLimitsSheet& sheet) {
        sheet.SetActivePage(sheet.GetPageCount() - 1);
        auto* page = dynamic_cast<CMppSave*>(sheet.GetPage(sheet.GetPageCount() - 1));
        ASSERT_NE(page, nullptr);
        Hand hand(*page);
        // The CO market shows a stored 0 as an empty field.
        EXPECT_EQ(hand.Text(IDC_MPP_PERCENT), "");
        const struct {
            const char* typed;
            const char* status;
        } refusals[] = {
            {"", "Market Price Protection Limit percent not entered"},
            {"0", "Values Not changed"},
        };
        for (const auto& r : refusals) {
            hand.Type(IDC_MPP_PERCENT, r.typed);
            hand.Click(IDOK);
            EXPECT_EQ(hand.Text(IDC_MPP_STATUS), r.status) << r.typed;
            EXPECT_FALSE(fs::exists(MppFile()));
        }
        // A third integer digit cannot be typed.
        hand.Type(IDC_MPP_PERCENT, "123");
        EXPECT_EQ(hand.Text(IDC_MPP_PERCENT), "12");
        hand.Type(IDC_MPP_PERCENT, "2.5");
        hand.Click(IDOK);
        EXPECT_EQ(hand.Text(IDC_MPP_STATUS), "Update successful");
        EXPECT_EQ(limitstest::Slurp(MppFile()), "2.500000");
        EXPECT_EQ(gApp.m_dMppValue[1], 2.5);
        hand.Click(IDOK);
        EXPECT_EQ(hand.Text(IDC_MPP_STATUS), "Values Not changed");

        // A folder that cannot take the file: file and percent stay.
        fs::create_directories(MppFile() + ".new");
        hand.Type(IDC_MPP_PERCENT, "3");
        hand.Click(IDOK);
        EXPECT_EQ(hand.Text(IDC_MPP_STATUS), "MPP file not saved.");
        EXPECT_EQ(limitstest::Slurp(MppFile()), "2.500000");
        EXPECT_EQ(gApp.m_dMppValue[1], 2.5);
        fs::remove_all(MppFile() + ".new", ec);
    });
    EXPECT_TRUE(looked);
    // The next logon of the user reads it back.
    ASSERT_TRUE(LogOff());
    gApp.m_dMppValue[1] = 0;
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    EXPECT_EQ(gApp.m_dMppValue[1], 2.5);
    fs::remove(MppFile(), ec);

    // A buy's band price (Page Up in the price) is the contract's reference raised by the 2.5 %.
    QApplication::setActiveWindow(main->MainWindow());
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRD", "DEBTIVA"));
    ldb_security_info s{};
    CUtility::ParseContractFields("FUTIRD", "DEBTIVA", gApp.m_Utility.LookupSymbolText("DEBTIVA"), "", "", &s);
    ASSERT_GT(s.lTickSize, 0);
    int64_t band = static_cast<int64_t>(static_cast<double>(s.lFaceValue) * 1.025);
    if (band % s.lTickSize != 0) band += s.lTickSize - band % s.lTickSize;
    ASSERT_NE(band, s.lFaceValue);
    TypeInto(FLD_PRICE, "1");
    TypeInto(FLD_PRICEDEC, "00");
    PressIn(FLD_PRICEDEC, Qt::Key_PageUp);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d.%02d", static_cast<int>(band / 100), static_cast<int>(band % 100));
    EXPECT_EQ(Field(FLD_PRICE) + "." + Field(FLD_PRICEDEC), expected);
    EXPECT_EQ(Field(FLD_VALIDITY), "IOC");
    ASSERT_TRUE(EscapeOrder());
}

// The CM channel talks to a host of its own that counts its connection as the CM user's.
class LimitsSheetOnCm : public LimitsSheet {
protected:
    void MoreChannelSettings(CNetEnvironment& env) override {
        ASSERT_TRUE(logontest::ServeCmUserOnLoopback(cmHost, env)) << cmHost.Error();
    }
    void TearDown() override {
        LimitsSheet::TearDown();
        cmHost.Stop();
    }
    testhost::CTestHost cmHost;
};

// Only the CM market logged on: the order limits page in its CM view and the price protection page,
// "&Set" the default button, the CM user's own limits set at the CM host by keys, and the CM percent
// shown as "0.00" where the CO view leaves it empty.
TEST_F(LimitsSheetOnCm, WithoutTheCoMarketTheSheetHoldsTheTwoPagesOfTheCmMarket) {
    ASSERT_TRUE(LogOn(25, "Deal@025"));
    CmSignedOn();
    gApp.m_MarketSession[0].UpdateShared([](MARKET_SHARED& shared) {
        shared.dOrderQuantityLimit = -1;
        shared.dOrderValueLimit = -1;
    });
    gApp.m_Utility.LogOffMarket(1);
    ASSERT_EQ(gApp.m_nMarket.load(), 0);
    QApplication::setActiveWindow(main->MainWindow());
    const bool looked = WithSheet([&](CLimitsSheet& sheet) {
        Activate(sheet);
        EXPECT_EQ(Captions(sheet), (std::vector<std::string>{"Order Limits", "MPP"}));
        auto* limits = dynamic_cast<COrdLim*>(sheet.GetActivePage());
        ASSERT_NE(limits, nullptr);
        EXPECT_EQ(limits->Market(), 0);
        Hand hand(*limits);
        EXPECT_FALSE(hand.Enabled(IDC_OL_CO));
        EXPECT_FALSE(hand.W(IDC_OL_CHECK)->isVisible());
        // Enter in the sheet presses "&Set": the unlimited values are no change; new ones go to
        // the CM host as the CM user's own and come back into his session.
        Hand(sheet).Key(Qt::Key_Return);
        EXPECT_EQ(hand.Text(IDC_OL_STATUS), "Values not changed");
        hand.Click(IDC_OL_UNLIMITED);
        hand.Type(IDC_OL_QUANTITY, "300");
        hand.Type(IDC_OL_VALUE, "4");
        Hand(sheet).Key(Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return hand.Text(IDC_OL_STATUS) == "Update successful"; }));
        ASSERT_EQ(cmHost.Received().size(), 1u);
        EXPECT_EQ(cmHost.Received()[0].Code(), 5721);
        EXPECT_EQ(ReadBE32(cmHost.Received()[0].body.data() + 46), 21u);
        EXPECT_EQ(gApp.m_MarketSession[0].GetShared().dOrderQuantityLimit, 300.0);
        EXPECT_EQ(gApp.m_MarketSession[0].GetShared().dOrderValueLimit, 40000000.0);

        sheet.SetActivePage(1);
        auto* mpp = dynamic_cast<CMppSave*>(sheet.GetPage(1));
        ASSERT_NE(mpp, nullptr);
        Hand mppHand(*mpp);
        EXPECT_EQ(mpp->IsDlgButtonChecked(IDC_MPP_CM), static_cast<UINT>(BST_CHECKED));
        EXPECT_FALSE(mppHand.Enabled(IDC_MPP_CO));
        EXPECT_EQ(mppHand.Text(IDC_MPP_PERCENT), "0.00");
    });
    EXPECT_TRUE(looked);
}

}  // namespace
