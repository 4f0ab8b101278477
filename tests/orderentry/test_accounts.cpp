// The order window's client account checks against the client master of the local database,
// and the client master dialog through its stand-in.
#include <cstring>

#include "orderentry/clientdialogs.h"
#include "orders/ordertext.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

// The client master dialog as the dealer uses it: adds the account it was opened for.
class CClientMasterStandIn : public IClientDialogs {
public:
    void ShowClientDetails(int callerType, int market, HWND) override { details.push_back({callerType, market}); }
    void ShowClientMaster(int market, const std::string& account) override {
        opened.push_back({market, account});
        if (addsClient) AddClient(account, "PARTIVA", "");
    }
    static void AddClient(const std::string& account, const std::string& participant, const std::string& pan) {
        AddClientAccount(account, participant, pan);
    }
    std::vector<std::pair<int, int>> details;
    std::vector<std::pair<int, std::string>> opened;
    bool addsClient = true;
};

class AccountTest : public OrderEntryFixture {
protected:
    void SetUp() override {
        OrderEntryFixture::SetUp();
        InstallClientDialogs(&dialogs);
        CClientMasterStandIn::AddClient("CLIVA1", "PARTIVA01", "AAAPL1234C");
        CClientMasterStandIn::AddClient("CLIVA10", "PARTIVA10", "AAAPL5678C");
        CClientMasterStandIn::AddClient("CLIVA2", "", "");
        ASSERT_TRUE(OpenOrder(1));
        // A client order: the account and its participant are the dealer's to type.
        ASSERT_TRUE(ChooseIn(FLD_PROCLI, "CLI"));
    }
    void TearDown() override {
        InstallClientDialogs(nullptr);
        OrderEntryFixture::TearDown();
    }
    static void Enter(int field, const std::string& text) { Order()->SetFieldText(field, text); }
    static std::string MessageLine() {
        CWidgetWnd* centre = Order()->GetLabel(LBL_STATUS_CENTRE);
        return centre->IsWindowVisible() ? centre->GetWindowTextString() : std::string();
    }
    static const char* kMissing;
    CClientMasterStandIn dialogs;
};

const char* AccountTest::kMissing =
    "Account Number not present in the Client Master \n Add the Account Number in Client Master?";

TEST_F(AccountTest, TheMembersOwnIdIsRefusedAsAClientAccount) {
    Enter(FLD_ACCOUNT, "M0001");
    Order()->CheckAccount(1, 1);
    EXPECT_EQ(MessageLine(), "Client Account Number cannot be trading member's own Trading Member Id.");
    EXPECT_EQ(Order()->GetLastAccount(), "M0001");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AccountTest, OnlyTheExactAccountGivesItsParticipant) {
    struct CASE {
        const char* account;
        const char* participant;  // null: not found
    };
    // "CLIVA1" is the start of "CLIVA10": the prefix search finds both, the exact one is taken.
    const CASE cases[] = {{"CLIVA1", "PARTIVA01"}, {"CLIVA10", "PARTIVA10"}, {"CLIVA2", "M0001"}, {"CLIVA", nullptr}};
    for (const CASE& c : cases) {
        Enter(FLD_PARTICIPANT, "PARTICIPANT");
        Enter(FLD_ACCOUNT, c.account);
        EXPECT_EQ(Order()->RefreshParticipant(), c.participant ? 1 : 0) << c.account;
        EXPECT_EQ(Field(FLD_PARTICIPANT), c.participant ? c.participant : "PARTICIPANT") << c.account;
        // The same account again is not looked up: a participant typed over stays.
        Enter(FLD_PARTICIPANT, "TYPEDOVER");
        EXPECT_EQ(Order()->RefreshParticipant(), 0) << c.account;
        EXPECT_EQ(Field(FLD_PARTICIPANT), "TYPEDOVER") << c.account;
    }
    // The client check fills the participant the same way, with its text selected.
    Enter(FLD_ACCOUNT, "CLIVA10");
    Order()->ClearLastAccount();
    Order()->CheckAccount(1, 1);
    EXPECT_EQ(Field(FLD_PARTICIPANT), "PARTIVA10");
    EXPECT_EQ(Order()->GetLastParticipant(), "PARTIVA10");
    EXPECT_EQ(Order()->GetClientParticipant("CLIVA10"), "PARTIVA10");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(AccountTest, AMissingAccountIsOfferedToTheClientMaster) {
    struct CASE {
        int addSwitch;
        int answer;
        int refill;
        bool asked;
        bool opened;
        const char* participant;
        const char* message;
    };
    const CASE cases[] = {
        // Yes: the client master opens for the account; with the refill flag it is looked up again.
        {1, IDYES, 1, true, true, "PARTIVA", ""},
        {1, IDYES, 0, true, true, "PARTICIPANT", ""},
        // No: the question stays in the message line.
        {1, IDNO, 1, true, false, "PARTICIPANT", kMissing},
        // Switch 0: nobody is asked.
        {0, IDYES, 1, false, false, "PARTICIPANT", kMissing},
    };
    int n = 0;
    for (const CASE& c : cases) {
        const std::string account = "NEWCLI" + std::to_string(n++);
        dialogs.opened.clear();
        platform::ClearMessageBoxRecords();
        Order()->UpdateWindow();
        Order()->GetLabel(LBL_STATUS_CENTRE)->ShowWindow(SW_HIDE);
        Enter(FLD_PARTICIPANT, "PARTICIPANT");
        Enter(FLD_ACCOUNT, account);
        Order()->GetControl(FLD_QUANTITY)->SetFocus();
        yesNoAnswer = c.answer;
        Order()->CheckAccount(c.addSwitch, c.refill);
        Settle();
        ASSERT_EQ(Boxes().size(), c.asked ? 1u : 0u) << account;
        if (c.asked) {
            EXPECT_EQ(Boxes()[0], kMissing);
        }
        EXPECT_EQ(dialogs.opened.size(), c.opened ? 1u : 0u) << account;
        if (c.opened) {
            EXPECT_EQ(dialogs.opened[0].first, 1);
            EXPECT_EQ(dialogs.opened[0].second, account);
            EXPECT_TRUE(Focused(FLD_ACCOUNT)) << account;
        } else {
            EXPECT_TRUE(Focused(FLD_QUANTITY)) << account;
        }
        EXPECT_EQ(Field(FLD_PARTICIPANT), c.participant) << account;
        EXPECT_EQ(MessageLine(), c.message) << account;
        EXPECT_EQ(Order()->GetLastAccount(), account);
    }
}

TEST_F(AccountTest, ThePanOfTheAccountComesFromTheClientMaster) {
    struct CASE {
        const char* account;
        const char* pan;
        int missing;
    };
    const CASE cases[] = {{"CLIVA1", "AAAPL1234C", 0}, {"CLIVA2", "", 1}, {"NOSUCH", "", 1}, {"CLIVA", "", 1}};
    for (const CASE& c : cases) {
        Enter(FLD_ACCOUNT, c.account);
        EXPECT_EQ(Order()->GetAccountPan(), c.pan) << c.account;
        EXPECT_EQ(Order()->IsAccountPanMissing(), c.missing) << c.account;
    }
    // That the PAN reaches the order and never the log is shown where the order goes
    // (SendTest.ThePanIsCheckedBeforeTheOrderGoes).
}

TEST_F(AccountTest, TheClientDetailsDialogAnswersWithTheChosenClient) {
    // Cancelled: only the focus moves to the account.
    Order()->GetControl(FLD_QUANTITY)->SetFocus();
    Order()->PostMessage(WM_CLIENT_DETAILS_CLOSED, 1, 0);
    ASSERT_TRUE(PumpUntil([] { return Focused(FLD_ACCOUNT); }));
    // A client with an empty participant keeps the participant field as it was.
    ldb_client_info chosen{};
    ordertext::Put(chosen.cAccountNumber, "CLIVA2");
    Enter(FLD_PARTICIPANT, "PARTIVA01");
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(Order(), WM_CLIENT_DETAILS_CLOSED, 0, &chosen, sizeof chosen));
    ASSERT_TRUE(PumpUntil([] { return Field(FLD_ACCOUNT) == "CLIVA2"; }));
    EXPECT_EQ(Field(FLD_PARTICIPANT), "PARTIVA01");
    EXPECT_EQ(Order()->GetLastAccount(), "CLIVA2");
}

}  // namespace
}  // namespace oetest
