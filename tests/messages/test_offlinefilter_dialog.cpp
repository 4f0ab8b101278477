// The offline filter dialog over stored messages: the account a "PRO" choice shows, the typing
// rules of the time fields and the key-filtered fields, the refusals of a time range, and the
// filters that "&Save", "&Next", "&View" and "&Cancel" leave in the list.
#include <QApplication>
#include <QTest>

#include "messages/offlinefilter.h"
#include "platform/keys.h"
#include "tests/messages/message_fixture.h"

using namespace messagetest;
using namespace controls;

namespace {

// Turns a date and a time, written the way the dialog's fields show them, into the seconds that
// messages and filters carry, so expected times can be given as offsets from one base.
int32_t At(const char* date, const char* time) {
    return CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, time);
}

// Each test starts with three stored messages and an open dialog. The messages are stored before
// the dialog is created because its time fields come up filled from the stored range, as the
// second test checks.
class OffLineFilterDialogTest : public MessageWindowFixture {
protected:
    void SetUp() override {
        MessageWindowFixture::SetUp();
        first = At("13DEC2026", "10:00:00");
        // The messages lie at 10:00:00, 10:01:00 and 11:00:00, so the stored range runs over one
        // hour and mixes two categories.
        Store({Message(first, "ORD", {"order one"}), Message(first + 60, "TRD", {"trade one"}),
               Message(first + 3600, "ORD", {"order two"})});
        dialog = std::make_unique<COffLineFilter>();
        // A failure here ends SetUp and skips the test body, but TearDown still runs, which is why
        // TearDown checks both the pointer and the window handle.
        ASSERT_TRUE(dialog->Create(146, nullptr));
        dialog->ShowWindow(SW_SHOW);
        // Drops whatever was recorded while the dialog opened, so that Boxes() in a test holds
        // only what the test itself caused.
        platform::ClearMessageBoxRecords();
    }
    void TearDown() override {
        // The window has to go before its object, and both before the base fixture is taken down.
        if (dialog && dialog->GetSafeHwnd() != nullptr) dialog->DestroyWindow();
        dialog.reset();
        MessageWindowFixture::TearDown();
    }
    // The id must belong to a combo box of the dialog: for another control the cast gives null,
    // and the result is dereferenced.
    CComboBox& Combo(int id) { return *dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)); }
    // Setting the selection from code sends no notification, so the CBN_SELCHANGE a user's choice
    // would cause is sent by hand; without it the dialog would not react to the new text. The
    // assertion leaves only this helper, not the calling test.
    void Choose(int id, const char* text) {
        CComboBox& c = Combo(id);
        const int i = c.FindStringExact(-1, text);
        ASSERT_GE(i, 0) << text;
        c.SetCurSel(i);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c.GetSafeHwnd()));
    }
    // The click goes to the dialog as a command and not through the button, so a disabled button
    // would not hold it back. Tests that care about the enabled state check it separately.
    void Press(int id) {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->GetSafeHwnd()));
    }
    std::string Text(int id) { return dialog->GetDlgItem(id)->GetWindowTextString(); }
    void SetText(int id, const std::string& text) { dialog->GetDlgItem(id)->SetWindowText(text); }
    // Sends a key press for each character, which is what the typing rules act on, whereas SetText
    // replaces the whole text without any key. The window is activated and the control focused
    // first, as for a real user.
    void Type(int id, const std::string& text) {
        CWidgetWnd* w = dialog->GetDlgItem(id);
        QApplication::setActiveWindow(dialog->GetSafeWidget()->window());
        w->SetFocus();
        QTest::keyClicks(w->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }

    int32_t first = 0;
    std::unique_ptr<COffLineFilter> dialog;
};

TEST_F(OffLineFilterDialogTest, ProShowsTheMemberIdOfTheFiltersOwnMarket) {
    // The two markets get different member ids, so taking the id from the wrong session would show
    // up. "CO" belongs to index 1.
    gApp.m_MarketSession[0].m_strMember = "CM999";
    gApp.m_MarketSession[1].m_strMember = "M0001";
    EXPECT_EQ(Text(COffLineFilter::IDC_MARKET), "CO");
    Choose(COffLineFilter::IDC_PRO_CLI, "PRO");
    EXPECT_EQ(Text(COffLineFilter::IDC_ACCOUNT), "M0001");
    EXPECT_FALSE(dialog->GetDlgItem(COffLineFilter::IDC_ACCOUNT)->IsWindowEnabled());
    Choose(COffLineFilter::IDC_PRO_CLI, "CLI");
    EXPECT_EQ(Text(COffLineFilter::IDC_ACCOUNT), "ACCOUNT");
    EXPECT_TRUE(dialog->GetDlgItem(COffLineFilter::IDC_ACCOUNT)->IsWindowEnabled());
    Choose(COffLineFilter::IDC_PRO_CLI, "ALL");
    EXPECT_EQ(Text(COffLineFilter::IDC_ACCOUNT), "");
}

TEST_F(OffLineFilterDialogTest, TheStoredRangeFillsTheTimesAndTheCategoriesOfferTheFixedOnes) {
    EXPECT_EQ(Text(COffLineFilter::IDC_START_DATE), "13DEC2026");
    EXPECT_EQ(Text(COffLineFilter::IDC_START_TIME), "10:00:00");
    EXPECT_EQ(Text(COffLineFilter::IDC_END_DATE), "13DEC2026");
    EXPECT_EQ(Text(COffLineFilter::IDC_END_TIME), "11:01:00");  // the last message plus a minute
    for (const char* c : {"ALL", "SYS", "ORD", "TRD", "CLI", "PRT", "MWL", "MAR", "TMD"})
        EXPECT_GE(Combo(COffLineFilter::IDC_CATEGORY).FindStringExact(-1, c), 0) << c;
    EXPECT_EQ(Combo(COffLineFilter::IDC_CATEGORY).GetCurSel(), Combo(COffLineFilter::IDC_CATEGORY).FindStringExact(-1, "ALL"));
    // Categories without a contract close the contract fields.
    Choose(COffLineFilter::IDC_CATEGORY, "SYS");
    EXPECT_FALSE(dialog->GetDlgItem(IDC_CS_INSTRUMENT)->IsWindowEnabled());
    Choose(COffLineFilter::IDC_CATEGORY, "TRD");
    EXPECT_TRUE(dialog->GetDlgItem(IDC_CS_INSTRUMENT)->IsWindowEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(COffLineFilter::IDC_PARTICIPANT)->IsWindowEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(COffLineFilter::IDC_TRADE_STATUS)->IsWindowEnabled());
}

TEST_F(OffLineFilterDialogTest, TimeFieldsTakeDigitsAndPutTheColonsIn) {
    // The field opens with the stored start time, so it is emptied before each run of keys;
    // otherwise the digits would meet the old text.
    SetText(COffLineFilter::IDC_START_TIME, "");
    Type(COffLineFilter::IDC_START_TIME, "135");
    EXPECT_EQ(Text(COffLineFilter::IDC_START_TIME), "13:5");
    SetText(COffLineFilter::IDC_START_TIME, "");
    // The refused 7 leaves no colon behind either: the separator appears only together with an
    // accepted third digit.
    Type(COffLineFilter::IDC_START_TIME, "137");  // no tens of minutes above 5
    EXPECT_EQ(Text(COffLineFilter::IDC_START_TIME), "13");
    SetText(COffLineFilter::IDC_START_TIME, "");
    Type(COffLineFilter::IDC_START_TIME, "3x24");  // no hour 3x, no letters, no hour 24
    EXPECT_EQ(Text(COffLineFilter::IDC_START_TIME), "2");
    SetText(COffLineFilter::IDC_START_TIME, "");
    Type(COffLineFilter::IDC_START_TIME, "123456");
    EXPECT_EQ(Text(COffLineFilter::IDC_START_TIME), "12:34:56");
}

TEST_F(OffLineFilterDialogTest, ABlankInAKeyFilteredFieldIsAnImproperEntry) {
    Choose(COffLineFilter::IDC_CATEGORY, "ORD");
    Type(COffLineFilter::IDC_PARTICIPANT, "P 1");
    EXPECT_EQ(Text(COffLineFilter::IDC_PARTICIPANT), "P1");
    // One blank gives exactly one box, and typing goes on after it: the 1 that follows still
    // reaches the field.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Improper Entry"});
}

TEST_F(OffLineFilterDialogTest, ATimeRangeOutsideTheStoredMessagesOrReversedIsRefused) {
    SetText(COffLineFilter::IDC_START_TIME, "09:58:59");  // 61 seconds before the first message
    Press(COffLineFilter::IDC_VIEW);
    EXPECT_EQ(Text(COffLineFilter::IDC_STATUS), "Messages start at 13DEC2026 10:00:00");
    EXPECT_TRUE(dialog->GetFilters().empty());

    // Both times lie inside the stored range, so only their order can be the reason for the
    // refusal.
    SetText(COffLineFilter::IDC_START_TIME, "10:30:00");
    SetText(COffLineFilter::IDC_END_TIME, "10:20:00");
    Press(COffLineFilter::IDC_SAVE);
    EXPECT_EQ(Text(COffLineFilter::IDC_STATUS), "  Start Date Greater Than End Date ");
    EXPECT_TRUE(dialog->GetFilters().empty());
    // A refused save leaves the button enabled, so the range can be corrected and saved again, as
    // the next step tries.
    EXPECT_TRUE(dialog->GetDlgItem(COffLineFilter::IDC_SAVE)->IsWindowEnabled());

    // The start is still 10:30:00, so the order is right again and only the end is wrong, by one
    // second.
    SetText(COffLineFilter::IDC_END_TIME, "11:01:01");  // a second past the last message's minute
    Press(COffLineFilter::IDC_SAVE);
    EXPECT_EQ(Text(COffLineFilter::IDC_STATUS), "Messages end at 13DEC2026 11:01:00");
    EXPECT_TRUE(dialog->GetFilters().empty());
}

// Follows the button cycle: saving adds a filter and locks "&Save" until "&Next" is pressed,
// "&View" adds the current entry without a separate save and ends the dialog, and "&Cancel"
// empties the list. The count goes 1, 2, 0.
TEST_F(OffLineFilterDialogTest, SaveNextAndViewBuildOneFilterEachAndCancelDropsThem) {
    Choose(COffLineFilter::IDC_CATEGORY, "ORD");
    Press(COffLineFilter::IDC_SAVE);
    ASSERT_EQ(dialog->GetFilters().size(), 1u);
    EXPECT_EQ(Text(COffLineFilter::IDC_STATUS), "Filter Saved");
    EXPECT_FALSE(dialog->GetDlgItem(COffLineFilter::IDC_SAVE)->IsWindowEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(COffLineFilter::IDC_NEXT)->IsWindowEnabled());
    // Refers to a filter owned by the list, so it must not be used once the list is emptied below.
    const Filter& orders = *dialog->GetFilters()[0];
    EXPECT_EQ(orders.strMarket, "CO");
    EXPECT_EQ(orders.strCategory, "ORD");
    EXPECT_EQ(orders.lStartTime, first);
    // 3600 seconds to the last message plus the extra minute, which is the 11:01:00 shown in the
    // end field.
    EXPECT_EQ(orders.lEndTime, first + 3660);

    Press(COffLineFilter::IDC_NEXT);
    EXPECT_TRUE(dialog->GetDlgItem(COffLineFilter::IDC_SAVE)->IsWindowEnabled());
    Choose(COffLineFilter::IDC_CATEGORY, "TRD");
    Choose(COffLineFilter::IDC_TRADE_STATUS, "REJECTED");
    Press(COffLineFilter::IDC_VIEW);
    ASSERT_EQ(dialog->GetFilters().size(), 2u);
    EXPECT_EQ(dialog->GetFilters()[1]->strCategory, "TRD");
    EXPECT_EQ(dialog->GetFilters()[1]->nTradeStatus, 2);
    EXPECT_FALSE(dialog->IsWindowVisible());  // ended

    // Both filters read together: the orders and no trade (none was rejected).
    EXPECT_TRUE(dialog->IsMessageAccepted(Message(first, "ORD", {"order one"})));
    // The second filter asks for status 2, and a plain "TRD" record does not count as rejected;
    // the first filter takes only orders.
    EXPECT_FALSE(dialog->IsMessageAccepted(Message(first + 60, "TRD", {"trade one"})));

    // The dialog object outlives its ended window, so the command still reaches it and clears the
    // list.
    Press(COffLineFilter::IDC_CANCEL_FILTER);
    EXPECT_TRUE(dialog->GetFilters().empty());
}

TEST_F(OffLineFilterDialogTest, AnUnknownSymbolIsRefusedAndEmptied) {
    gApp.m_SymbolList = {"NIVRA"};
    Choose(COffLineFilter::IDC_CATEGORY, "ORD");
    dialog->GetDlgItem(IDC_CS_SYMBOL)->EnableWindow(TRUE);
    SetText(IDC_CS_SYMBOL, "BANKX");
    Press(COffLineFilter::IDC_SAVE);
    EXPECT_EQ(Text(COffLineFilter::IDC_STATUS), "\t\tInvalid Symbol\t\t\t");
    EXPECT_EQ(Text(IDC_CS_SYMBOL), "");
    EXPECT_TRUE(dialog->GetFilters().empty());
    // Lower case is accepted and the filter keeps the listed spelling. This save also shows that
    // the earlier refusal did not lock the dialog.
    SetText(IDC_CS_SYMBOL, "nivra");
    Press(COffLineFilter::IDC_SAVE);
    ASSERT_EQ(dialog->GetFilters().size(), 1u);
    EXPECT_EQ(dialog->GetFilters()[0]->strSymbol, "NIVRA");
}

}  // namespace
