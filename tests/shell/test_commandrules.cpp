// The main frame's command enabling: the rules by sessions, types, categories and settings, the
// refusal of a disabled command whatever sends it, and the caption's texts.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "session/startupobjects.h"
#include "winbase/app.h"
#include "winbase/commandrules.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

// Tests the command rules at two levels. The first tests fill a COMMAND_STATE by hand and pass it
// with a command id to EvaluateCommandRule, so no window is needed. The later ones change gApp's
// market sessions and settings and watch what a real frame does with them: whether WM_COMMAND
// reaches a registered handler, how the menu entries look, and what the caption says. Slot 0 of
// every per-market array is CM and slot 1 is CO.
COMMAND_STATE Nobody() { return COMMAND_STATE{}; }

// Builds the state for one table row. A market's user type is stored even when its active flag is
// false, which is how the rows for a logged-off session get a leftover type: With(true, 0, false,
// 4, 0) is a CM session beside an inactive CO record of type 4. The category belongs to CO alone.
COMMAND_STATE With(bool cm, int cmType, bool co, int coType, int category) {
    COMMAND_STATE s;
    s.active[0] = cm;
    s.active[1] = co;
    s.userType[0] = cmType;
    s.userType[1] = coType;
    s.coCategory = category;
    // Derived from the flags so that the two cannot disagree: 2 for a state with both markets, 1
    // for either alone.
    s.activeCount = (cm ? 1 : 0) + (co ? 1 : 0);
    return s;
}

// One expectation. There is no field for hasRule, because each id in the table is expected to have
// a rule.
struct RuleCase {
    const char* what;
    UINT id;
    COMMAND_STATE state;
    bool enabled;
};

}  // namespace

TEST(CommandRules, EnablingByMarketsTypesAndCategories) {
    const COMMAND_STATE cmDealer = With(true, 0, false, 0, 0);
    const COMMAND_STATE coDealer = With(false, 0, true, 0, 0);
    const COMMAND_STATE coCorp = With(false, 0, true, 4, 0);
    // Category 3 works in both directions for the same user type: it opens 32868, which category 0
    // is refused, and closes 32869 and 32882.
    const COMMAND_STATE coCorpCat3 = With(false, 0, true, 4, 3);
    const COMMAND_STATE coInquiry = With(false, 0, true, 3, 0);
    // The one state here with two active markets. It shows that 32783 is refused with both logged
    // on, though a single market is enough for it.
    const COMMAND_STATE both = With(true, 5, true, 0, 0);
    // Many rows come in pairs that differ in one input, so a failure points at that input. For
    // example, 32829 is enabled for type 4 with category 0 and refused for the same type with
    // category 1.
    const RuleCase cases[] = {
        {"order entry always", 7008, Nobody(), true},
        {"CM command before logon", 7020, Nobody(), false},
        {"CM command with CM", 7020, cmDealer, true},
        {"CM command with CO only", 7020, coDealer, false},
        {"CO command before logon", 7024, Nobody(), false},
        {"CO command with CO", 7024, coDealer, true},
        {"CO command with CM only", 32818, cmDealer, false},
        {"log-out before logon", 32803, Nobody(), false},
        {"log-out with one market", 32803, cmDealer, true},
        {"return to logon with one market", 32783, coDealer, true},
        {"return to logon with both", 32783, both, false},
        {"kill switch for a CO dealer", 32881, coDealer, true},
        {"kill switch never for an inquiry user", 32881, coInquiry, false},
        {"kill switch never for category 3", 32881, With(false, 0, true, 0, 3), false},
        {"member kill switch for a CO corporate manager", 32882, coCorp, true},
        {"member kill switch not for category 3", 32882, coCorpCat3, false},
        {"trade status for a CO corporate manager", 222, coCorp, true},
        {"reset password for an active CO corporate manager", 32872, coCorp, true},
        {"unlock user for a CO corporate manager", 32878, coCorp, true},
        {"limits for a CO dealer", 32835, coDealer, true},
        {"reset user id not for a CO dealer", 32848, coDealer, false},
        {"reset user id for a CM branch manager", 32848, With(true, 5, false, 0, 0), true},
        {"give-up for a CO corporate manager", 32829, coCorp, true},
        {"give-up not for category 1", 32829, With(false, 0, true, 4, 1), false},
        {"close-out for category 3 corporate manager", 32868, coCorpCat3, true},
        {"close-out not for category 0", 32868, coCorp, false},
        {"multiple trade cancel not for category 3", 32869, coCorpCat3, false},
        {"multiple trade cancel for CO", 32869, coDealer, true},
        {"multiple trade cancel not for an inquiry user", 32869, coInquiry, false},
        // Rights of a market that is not logged on count for nothing: a CO corporate manager's
        // type left behind by a log-off grants no CO right to the CM session.
        {"no unlock from a logged-off CO session", 32878, With(true, 0, false, 4, 0), false},
        {"no member kill switch from a logged-off CO session", 32882, With(true, 0, false, 4, 0), false},
        {"no limits from a logged-off CO dealer", 32835, With(true, 2, false, 0, 0), false},
        {"no kill switch without a CO session", 32881, With(true, 0, false, 0, 0), false},
        {"no limits before any logon (type 0 is the empty record's)", 32835, Nobody(), false},
    };
    for (const RuleCase& c : cases) {
        const COMMAND_RULE rule = EvaluateCommandRule(c.id, c.state);
        // Checked apart from the enabled flag, so a row expecting false cannot pass merely because
        // its id has no rule.
        EXPECT_TRUE(rule.hasRule) << c.what;
        EXPECT_EQ(rule.enabled, c.enabled) << c.what;
    }
    // An id outside the rules is reported through hasRule.
    EXPECT_FALSE(EvaluateCommandRule(7007, Nobody()).hasRule);
}

// The check result has three values: 1 sets the mark, 0 clears it and -1 leaves the menu entry as
// it is. The same state is built up step by step, so each expectation also depends on the
// assignments above it.
TEST(CommandRules, ChecksFollowSettingsAndWindows) {
    COMMAND_STATE s;
    s.disablePrimary = true;
    s.frameHasMenu = true;
    EXPECT_EQ(EvaluateCommandRule(32850, s).check, 1);
    EXPECT_EQ(EvaluateCommandRule(32852, s).check, 0);
    EXPECT_EQ(EvaluateCommandRule(32780, s).check, 1);
    // The message window's check follows its frame height, and stays as it is without one.
    EXPECT_EQ(EvaluateCommandRule(32791, s).check, -1);
    s.messageWindowExists = true;
    s.messageWindowHeight = 196;
    // Heights of 196 and 36 give opposite results; 36 is also the height the factory gives a new
    // message window. The test does not fix where between them the change lies.
    EXPECT_EQ(EvaluateCommandRule(32791, s).check, 1);
    s.messageWindowHeight = 36;
    EXPECT_EQ(EvaluateCommandRule(32791, s).check, 0);
    // The CM ticker's check is set only while the CO ticker exists.
    s.cmTickerVisible = true;
    EXPECT_EQ(EvaluateCommandRule(32781, s).check, -1);
    s.coTickerExists = true;
    EXPECT_EQ(EvaluateCommandRule(32781, s).check, 1);
}

class CommandGateTest : public ShellFixture {};

// The application object with its own session, and a frame that starts no threads.
class AppCommandTest : public ::testing::Test {
protected:
    // The registry is emptied and the folders made before any object is built, so settings left by
    // an earlier test are not picked up.
    void SetUp() override {
        platform::ResetRegistryForTests();
        platform::EnsureFolders();
        // Answers each message box with OK, so none waits for a user during the run.
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        statics = std::make_unique<CStartupObjects>();
        // The application is built on the startup objects, so they must exist first and be
        // released after it.
        app = std::make_unique<VEVARORADEre>(*statics);
        main = new CZORTMain();
        ASSERT_TRUE(main->CreateFrame());
    }
    // Takes things down in the reverse order of SetUp: frame, application, startup objects. It
    // also runs when the assertion on CreateFrame has failed, hence the test for a window handle.
    void TearDown() override {
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        delete main;
        app.reset();
        statics.reset();
        platform::ClearMessageBoxHook();
        platform::ResetRegistryForTests();
    }
    // Declared first, so it is constructed before the other members and destroyed after them.
    TempHome home;
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
    CZORTMain* main = nullptr;
};

TEST_F(AppCommandTest, ADisabledCommandIsRefusedWhenItArrivesByMenuKeyOrToolbar) {
    int ran = 0;
    // SendMessage returns only when the message has been handled, so the counter can be read
    // straight after each call.
    app->RegisterCommand(7024, [&] { ++ran; });
    // No CO session: the spread order command is refused by every road.
    main->SendMessage(WM_COMMAND, 7024, 0);
    main->SendMessage(WM_COMMAND, MAKEWPARAM(7024, 1), 0);  // an accelerator
    // The three forms differ only in their parameters: a menu sends zero in the high word and in
    // lParam, an accelerator 1 in the high word, and a control its window handle in lParam.
    main->SendMessage(WM_COMMAND, 7024, reinterpret_cast<LPARAM>(main->GetSafeHwnd()));  // a button
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(main->IsCommandEnabled(7024));
    // Only the CO flag changes between the refusal and the run, so the flag alone decides here.
    gApp.m_MarketSession[1].m_bActive.Store(1);
    EXPECT_TRUE(main->IsCommandEnabled(7024));
    main->SendMessage(WM_COMMAND, 7024, 0);
    EXPECT_EQ(ran, 1);
    // After the CO market logs off, its rights no longer count.
    gApp.m_MarketSession[1].m_nUserType = 4;
    // Adds 10 rather than 1, so the total tells which handler ran: 1 from 7024 plus 10 gives 11.
    app->RegisterCommand(32878, [&] { ran += 10; });
    main->SendMessage(WM_COMMAND, 32878, 0);
    EXPECT_EQ(ran, 11);
    // The type 4 stays in the CO slot while CM becomes active. The refusal therefore comes from
    // the inactive CO session, not from having no session at all.
    gApp.m_MarketSession[1].m_bActive.Store(0);
    gApp.m_MarketSession[0].m_bActive.Store(1);
    main->SendMessage(WM_COMMAND, 32878, 0);
    EXPECT_EQ(ran, 11);
}

TEST_F(CommandGateTest, TheMenuGreysAndChecksByTheRules) {
    ASSERT_TRUE(main->LoadMenuBar(resources::IDR_MAIN_MENU));
    // Set before aboutToShow is emitted below, since the entries are expected to reflect the state
    // at that moment.
    gApp.m_bDisablePrimary = 1;
    QAction* logout = nullptr;
    QAction* disableInquiry = nullptr;
    for (QAction* top : main->MainWindow()->menuBar()->actions()) {
        // Emitted by hand in place of opening the menu, which the test never does.
        emit top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions()) {
            // Entries are found by the command id kept in the action's data, so their texts may
            // change freely.
            if (a->data().toUInt() == ID_APP_LOGOUT) logout = a;
            if (a->data().toUInt() == 32850) disableInquiry = a;
        }
    }
    ASSERT_NE(logout, nullptr);
    ASSERT_NE(disableInquiry, nullptr);
    EXPECT_FALSE(logout->isEnabled());
    EXPECT_TRUE(disableInquiry->isChecked());
}

TEST_F(CommandGateTest, TheCaptionNamesTheVersionOrTheLoggedOnUsers) {
    EXPECT_EQ(main->BuildCaptionText(), "ZORT-CO- Version 1.5.3" + gApp.m_Clock.GetCaptionText());
    CMarketSession& co = gApp.m_MarketSession[1];
    co.m_bActive.Store(1);
    // The padding must not reach the caption: the expected text has a single space before the
    // broker's bracket.
    co.m_strMemberName = "ACME TRADING   ";
    co.UpdateShared([](MARKET_SHARED& s) { s.strBrokerId = "B01"; });
    co.m_nUserId = 42;
    co.m_nUserType = 4;
    gApp.m_nLogonMarket = 1;
    gApp.m_nMarket = 1;
    EXPECT_EQ(CZORTMain::BuildSessionText(" - "), " - ACME TRADING [B01] CO-42 [CORP MGR] ");
    // Both markets with one broker: the second part leaves the member name out.
    CMarketSession& cm = gApp.m_MarketSession[0];
    cm.m_bActive.Store(1);
    cm.m_strMemberName = "ACME TRADING";
    cm.UpdateShared([](MARKET_SHARED& s) { s.strBrokerId = "B01"; });
    cm.m_nUserId = 7;
    cm.m_nUserType = 0;
    // The current market moves to CM while the logon market stays CO, and the CO part still comes
    // first.
    gApp.m_nMarket = 0;
    EXPECT_EQ(CZORTMain::BuildSessionText(" "), " ACME TRADING [B01] CO-42 [CORP MGR] / CM-7 [DEALER] ");
    cm.UpdateShared([](MARKET_SHARED& s) { s.strBrokerId = "B02"; });
    // With different brokers the second part repeats the member name. A type without a name drops
    // its bracket and the space after it, so the text ends at CM-7.
    cm.m_nUserType = 9;  // no name
    EXPECT_EQ(CZORTMain::BuildSessionText(" "), " ACME TRADING [B01] CO-42 [CORP MGR] /ACME TRADING CM-7");
    // The link's state shows after the users.
    gApp.m_nBroadcastDown = 2;
    EXPECT_NE(main->BuildCaptionText().find("BROADCAST DOWN"), std::string::npos);
}
