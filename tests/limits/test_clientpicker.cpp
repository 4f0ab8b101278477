// The pick-a-client dialog and the client master as the order window opens them: Down in the
// account field, and the question that offers to add a missing account.
#include "tests/limits/limits_fixture.h"

#include "tests/common/recording_wnd.h"

namespace limitstest {
namespace {

class ClientPickerTest : public ClientMasterFixture {
protected:
    void SetUp() override {
        ClientMasterFixture::SetUp();
        if (HasFatalFailure()) return;
        oetest::AddClientAccount("PICK1", "PART100", "ABCDE1234F");
        oetest::AddClientAccount("PICK2", "", "PAN_EXEMPT");
        AddForeignClient("PICK0");
        ASSERT_TRUE(OpenOrder(1));
        ASSERT_TRUE(ChooseIn(FLD_PROCLI, "CLI"));
    }
    // Down in the account field; look() runs while the picker is up.
    bool WithPicker(const std::function<void(CClientDetails&, Hand&)>& look) {
        return modaltest::WithModalDialog<CClientDetails>([&] { PressIn(FLD_ACCOUNT, Qt::Key_Down); },
                                                          [&](CClientDetails& d) {
                                                              Activate(d);
                                                              Hand h(d);
                                                              look(d, h);
                                                          });
    }
};

TEST_F(ClientPickerTest, DownInTheAccountListsTheMembersClientsAndOkFillsTheForm) {
    TypeInto(FLD_PARTICIPANT, "PARTICIPANT");
    ASSERT_TRUE(WithPicker([&](CClientDetails& d, Hand& h) {
        EXPECT_EQ(d.GetWindowTextString(), "Client Details");
        EXPECT_EQ(h.Headings(IDC_CLD_LIST), (std::vector<std::string>{"Id", "Client", "Participant", "PAN"}));
        EXPECT_EQ(h.Column(IDC_CLD_LIST, 0), (std::vector<std::string>{"PICK1", "PICK2"}));
        EXPECT_EQ(h.Column(IDC_CLD_LIST, 3), (std::vector<std::string>{"ABCDE1234F", "PAN_EXEMPT"}));
        EXPECT_EQ(h.Selected(IDC_CLD_LIST), (std::vector<int>{0}));
        // A client without a participant trades through the member.
        h.ClickRow(IDC_CLD_LIST, 1);
        h.Click(IDOK);
    }));
    ASSERT_TRUE(PumpUntil([] { return Field(FLD_ACCOUNT) == "PICK2"; })) << Field(FLD_ACCOUNT);
    EXPECT_EQ(Field(FLD_PARTICIPANT), "M0001");
    dealerkeys::ActivateAsTheWindowManagerWould(OrderFrame());
    EXPECT_TRUE(Focused(FLD_ACCOUNT));
    // A double-click takes its row.
    ASSERT_TRUE(WithPicker([&](CClientDetails&, Hand& h) { h.DoubleClickRow(IDC_CLD_LIST, 0); }));
    ASSERT_TRUE(PumpUntil([] { return Field(FLD_ACCOUNT) == "PICK1"; }));
    EXPECT_EQ(Field(FLD_PARTICIPANT), "PART100");
    // Cancel changes nothing.
    ASSERT_TRUE(WithPicker([&](CClientDetails&, Hand& h) {
        h.ClickRow(IDC_CLD_LIST, 1);
        h.Click(IDCANCEL);
    }));
    Settle();
    EXPECT_EQ(Field(FLD_ACCOUNT), "PICK1");
    EXPECT_EQ(Field(FLD_PARTICIPANT), "PART100");
    dealerkeys::ActivateAsTheWindowManagerWould(OrderFrame());
    EXPECT_TRUE(Focused(FLD_ACCOUNT));
}

// The answer goes to the window that opened the picker, not to the first of its type.
TEST_F(ClientPickerTest, ThePickerAnswersItsOpenerOnly) {
    TypeInto(FLD_ACCOUNT, "TYPED1");
    CRecordingWnd opener;
    bool looked = modaltest::WithModalDialog<CClientDetails>(
        [&] { GetClientDialogs()->ShowClientDetails(WT_ORDER_WINDOW, 1, opener.GetSafeHwnd()); },
        [&](CClientDetails&) {
            CWidgetWnd* ok = nullptr;
            if (auto* d = dynamic_cast<CClientDetails*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget())))
                ok = d->GetDlgItem(IDOK);
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok->GetSafeWidget(), Qt::LeftButton);
            platform::PumpMessages();
        });
    ASSERT_TRUE(looked);
    ASSERT_TRUE(PumpUntil([&] { return !opener.received.empty(); }));
    ASSERT_EQ(opener.received.size(), 1u);
    EXPECT_EQ(opener.received[0].msg, WM_CLIENT_DETAILS_CLOSED);
    EXPECT_EQ(HIWORD(opener.received[0].wParam), sizeof(ldb_client_info));
    Settle();
    EXPECT_EQ(Field(FLD_ACCOUNT), "TYPED1");
    // An opener gone before the choice gets nothing, and nobody else does.
    HWND goneHandle = nullptr;
    {
        CRecordingWnd gone;
        goneHandle = gone.GetSafeHwnd();
    }
    looked = modaltest::WithModalDialog<CClientDetails>(
        [&] { GetClientDialogs()->ShowClientDetails(WT_ORDER_WINDOW, 1, goneHandle); },
        [&](CClientDetails& d) { d.OnOK(); });
    ASSERT_TRUE(looked);
    Settle();
    EXPECT_EQ(Field(FLD_ACCOUNT), "TYPED1");
}

// The add-account question's Yes opens the client master on the account; once added there, the
// order goes on with the client's PAN.
using AddAccountTest = OrderFlowFixture;

TEST_F(AddAccountTest, TheQuestionsYesOpensTheClientMasterAndTheOrderGoesOn) {
    // The dealer's order-entry default "Client A/C check warning required".
    gApp.m_nOrderEntryDefault2[1] = 1;
    yesNoAnswer = IDYES;
    bool looked = modaltest::WithModalDialog<CClientMasterDlg>([&] { ASSERT_TRUE(EnterClientOrder("NEWCLI1")); },
                                                              [&](CClientMasterDlg& d) {
        Activate(d);
        Hand h(d);
        EXPECT_EQ(d.Market(), 1);
        EXPECT_EQ(h.Text(IDC_CLM_ACCOUNT), "NEWCLI1");
        EXPECT_TRUE(CWidgetWnd::GetFocus() == d.GetDlgItem(IDC_CLM_ACCOUNT));
        h.Type(IDC_CLM_NAME, "NEWCLIENT");
        h.Type(IDC_CLM_PAN, "ABCDE1234F");
        h.Click(IDC_CLM_ADD);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmAdded);
        h.Click(IDC_CLM_EXIT);
    });
    ASSERT_TRUE(looked) << StatusLine() << " " << Boxes().size();
    ASSERT_TRUE(PumpUntil([&] { return !Requests().empty(); })) << StatusLine();
    const testhost::Bytes request = Requests().front();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + orderreq::kPan), 10), "ABCDE1234F");
    EXPECT_EQ(Field(FLD_PARTICIPANT), "M0001");
}

}  // namespace
}  // namespace limitstest
