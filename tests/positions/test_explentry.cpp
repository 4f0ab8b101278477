// The exercise sheet's entry page against the test host: a request entered, modified and
// cancelled from the page, the refusals it shows and the account field's typing.

#include "core/wire.h"
#include "positions/expldlg.h"
#include "positions/explsecondary.h"
#include "positions/explstatus.h"
#include "tests/positions/expl_sheet.h"

namespace {

namespace st = explstatusctl;
namespace en = explentryctl;

// The usual order is to prepare the contracts, log on, open the exercise market, select a contract
// in the watch and then drive the sheet inside RunSheet. A test counts the requests before a click
// and waits for the count to rise before it reads the last one.
class ExPlEntryTest : public expltest::ExPlSheetFixture {
protected:
    void SetUp() override {
        expltest::ExPlSheetFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // must be looked for here before the contracts are used.
        if (HasFatalFailure()) return;
        options = Contracts("OPTIDX");
        ASSERT_FALSE(options.empty());
        // Options exercisable today, lot 25 above a base of 50; the first with a strike in paise.
        for (const auto& o : options)
            EditContract(o.token, [&](testhost::ContractLine& c) {
                c.exerciseFlags[0] = 'Y';
                c.exerciseFlags[1] = 'Y';
                c.exerciseStart = today - 5 * expltest::kDay;
                c.exerciseEnd = today + 5 * expltest::kDay;
                c.minimumLot = 50;
                c.regularLot = 25;
            });
        // This strike is 15500.25, so one that was rounded or cut to whole rupees on its way would
        // differ from 1550025 in the request.
        EditContract(options[0].token, [](testhost::ContractLine& c) { c.strike = 1550025; });
        // The vector holds copies from before the edits; reading it again gives the tests the new
        // strike to select and compare by.
        options = Contracts("OPTIDX");
    }

    // The dealer logs on and the exchange opens the exercise market.
    void LogOnWithExerciseOpen() {
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(host.SendHostMessage(testhost::BuildMarketStatus(6511, "EX", 1, "Exercise market open")));
        // Add is refused while the market is closed, so the helper waits until the session has
        // taken in the status, not just until the host has sent it.
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].GetShared().nExStatus[1] == 1; }));
    }

    size_t Requests() { return host.ExPlRequests().size(); }
    // Calling back() on an empty list is undefined, so use this only after Requests() has shown
    // that a request arrived.
    testhost::Bytes LastRequest() { return host.ExPlRequests().back(); }
    static double NumberIn(const testhost::Bytes& m) {
        uint64_t bits = ReadBE64(m.data() + 76);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::vector<testhost::ContractLine> options;
};

TEST_F(ExPlEntryTest, ARequestIsEnteredModifiedAndCancelledFromThePage) {
    LogOnWithExerciseOpen();
    const testhost::ContractLine& c = options[0];
    SelectInWatch(c);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& status = sheet.StatusPage();
        CExPlSecondary& entry = sheet.EntryPage();
        Click(status, st::kAdd);
        // Page 0 is the status page and page 1 the entry page. If Add was refused, the reason
        // stands on the status page, so its message is printed with the failure.
        ASSERT_EQ(1, sheet.GetActiveIndex()) << Text(status, st::kMessage);
        // A new request starts as proprietary, which needs no account, so the account field is
        // closed until Pro is cleared.
        EXPECT_EQ(BST_CHECKED, entry.IsDlgButtonChecked(explctl::kPro));
        EXPECT_FALSE(entry.GetDlgItem(explctl::kAccount)->IsWindowEnabled());

        // The entry: 4000 as the page read it, then the host's numbers.
        size_t before = Requests();
        Retype(sheet, entry, explctl::kQuantity, "75");
        Click(entry, en::kSave);
        ASSERT_TRUE(PumpUntil([&] { return Requests() == before + 1; }));
        testhost::Bytes m = LastRequest();
        EXPECT_EQ(4000, ReadBE16(m.data() + 10));
        EXPECT_EQ(static_cast<uint32_t>(c.token), ReadBE32(m.data() + 42));
        EXPECT_EQ(1550025u, ReadBE32(m.data() + 66));
        EXPECT_EQ(75u, ReadBE32(m.data() + 96));
        EXPECT_EQ(2, ReadBE16(m.data() + 100));  // PRO
        EXPECT_EQ(1, ReadBE16(m.data() + 102));
        EXPECT_EQ(25, ReadBE16(m.data() + 110));
        ASSERT_TRUE(PumpUntil([&] { return Text(entry, en::kMessage).find("confirmed") != std::string::npos; }))
            << Text(entry, en::kMessage);
        std::vector<ldb_expl_info> all;
        ASSERT_TRUE(PumpUntil([&] {
            all.clear();
            gApp.m_pDB->GetExPlInfo(all);
            return all.size() == 1;
        }));
        const double number = all[0].dExPLNumber;
        EXPECT_EQ("Exercise Number E" + NumberText(number) + " confirmed", Text(entry, en::kMessage));
        EXPECT_EQ(1, all[0].iState);
        // Once the entry is confirmed the page cannot save it again; the request is changed by
        // opening it from the list.
        EXPECT_FALSE(entry.GetDlgItem(en::kSave)->IsWindowEnabled());
        EXPECT_FALSE(sheet.WaitCursorShown());

        // Back on the status page the stored request is listed; a double click opens it.
        Click(entry, en::kExit);
        ASSERT_EQ(0, sheet.GetActiveIndex());
        ASSERT_EQ(1u, status.Lines().size());
        DoubleClickRow(status, 0);
        ASSERT_EQ(1, sheet.GetActiveIndex()) << Text(status, st::kMessage);
        EXPECT_EQ("75", Text(entry, explctl::kQuantity));
        EXPECT_TRUE(entry.GetDlgItem(en::kModify)->IsWindowEnabled());
        // A listed request opens for reading; its quantity stays closed until Modify is pressed.
        EXPECT_FALSE(entry.GetDlgItem(explctl::kQuantity)->IsWindowEnabled());

        // Nothing changed: nothing sent.
        Click(entry, en::kModify);
        before = Requests();
        Click(entry, en::kSave);
        EXPECT_EQ("Record not Modified", Text(entry, en::kMessage));
        // The message loop runs ten times so that a request sent by mistake would have time to
        // reach the host before the counts are compared.
        for (int i = 0; i < 10; ++i) platform::PumpMessages();
        EXPECT_EQ(before, Requests());

        Retype(sheet, entry, explctl::kQuantity, "100");
        Click(entry, en::kSave);
        ASSERT_TRUE(PumpUntil([&] { return Requests() == before + 1; }));
        m = LastRequest();
        EXPECT_EQ(4005, ReadBE16(m.data() + 10));
        EXPECT_EQ(number, NumberIn(m));
        EXPECT_EQ(100u, ReadBE32(m.data() + 96));
        // The modification carries the log time of the stored entry, read before the change, not
        // the time at which it is saved.
        EXPECT_EQ(static_cast<uint32_t>(all[0].lLogTime), ReadBE32(m.data() + 104));
        ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 2; }));
        auto stored = Stored(number);
        EXPECT_EQ(0, stored[0].iLatest);
        EXPECT_EQ(1, stored[1].iLatest);
        EXPECT_EQ(2, stored[1].iState);
        ASSERT_TRUE(PumpUntil([&] { return Text(entry, en::kMessage).find("modified by trader") != std::string::npos; }));

        // The cancellation sends the strike exactly, in paise.
        Click(entry, en::kExit);
        // Two states are stored by now, but the list shows the request once, by its latest state,
        // hence the quantity of 100 below.
        ASSERT_EQ(1u, status.Lines().size());
        DoubleClickRow(status, 0);
        ASSERT_EQ(1, sheet.GetActiveIndex());
        EXPECT_EQ("100", Text(entry, explctl::kQuantity));
        Click(entry, en::kDelete);
        before = Requests();
        Click(entry, en::kSave);
        ASSERT_TRUE(PumpUntil([&] { return Requests() == before + 1; }));
        m = LastRequest();
        EXPECT_EQ(4008, ReadBE16(m.data() + 10));
        EXPECT_EQ(1550025u, ReadBE32(m.data() + 66));
        EXPECT_EQ(number, NumberIn(m));
        ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 3; }));
        EXPECT_EQ(3, Stored(number).back().iState);
        EXPECT_TRUE(host.ExPlFaults().empty());

        // The modification's and the cancellation's answers heard again, with the numbers they
        // came with, as a download after a kill replays them: no state is added.
        size_t replayed = 0;
        for (testhost::Bytes answer : host.ExPlAnswers()) {
            const int16_t code = static_cast<int16_t>(ReadBE16(answer.data() + 10));
            // The answers that brought state 2 and state 3 are the ones played again; the entry's
            // confirmation has a test of its own below.
            if (code != 4007 && code != 4010) continue;
            ASSERT_TRUE(host.ReplayHostMessage(answer));
            ++replayed;
        }
        // Without this count the test would pass even if no answer had been replayed at all.
        ASSERT_EQ(2u, replayed);
        // The exchange's entry of another request, after them, shows that they were handled.
        testhost::ExPlPush later;
        later.token = c.token;
        later.quantity = 75;
        const double next = host.SendExPlAnswer(later);
        ASSERT_NE(0, next);
        // The replays went out before this answer, so once its row is stored they have been dealt
        // with and the count of three states is final.
        ASSERT_TRUE(PumpUntil([&] { return Stored(next).size() == 1; }));
        const std::vector<ldb_expl_info> states = Stored(number);
        ASSERT_EQ(3u, states.size());
        EXPECT_EQ(1, std::count_if(states.begin(), states.end(), [](const ldb_expl_info& s) { return s.iLatest == 1; }));
        EXPECT_EQ(3, states.back().iState);
        EXPECT_EQ(1, states.back().iLatest);
    });
}

// Save pressed twice before the host answers sends one entry; the entry's confirmation heard
// again (as a download after a kill replays it) adds no second state, and the request is listed
// once.
TEST_F(ExPlEntryTest, ASecondSaveSendsNothingMoreAndAReplayedEntryAddsNoSecondState) {
    LogOnWithExerciseOpen();
    SelectInWatch(options[1]);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& status = sheet.StatusPage();
        CExPlSecondary& entry = sheet.EntryPage();
        Click(status, st::kAdd);
        ASSERT_EQ(1, sheet.GetActiveIndex());
        Retype(sheet, entry, explctl::kQuantity, "75");
        const size_t before = Requests();
        // Both presses before anything comes back.
        QWidget* save = entry.GetDlgItem(en::kSave)->GetSafeWidget();
        // The clicks go straight to the widget, one after the other, with no message loop run by
        // the test in between; otherwise the first answer could close the button before the second
        // press.
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return Text(entry, en::kMessage).find("confirmed") != std::string::npos; }))
            << Text(entry, en::kMessage);
        for (int i = 0; i < 10; ++i) platform::PumpMessages();
        ASSERT_EQ(before + 1, Requests());
        std::vector<ldb_expl_info> all;
        ASSERT_TRUE(PumpUntil([&] {
            all.clear();
            gApp.m_pDB->GetExPlInfo(all);
            return all.size() == 1;
        }));
        const double number = all[0].dExPLNumber;

        testhost::ExPlPush replay;
        replay.number = number;
        replay.code = 4002;
        ASSERT_EQ(number, host.SendExPlAnswer(replay));
        // The replayed answer is shown with another text than the first, entered by exchange
        // instead of confirmed, so this wait cannot be met by the message already on the page.
        ASSERT_TRUE(PumpUntil([&] { return Text(entry, en::kMessage).find("entered by exchange") != std::string::npos; }))
            << Text(entry, en::kMessage);
        for (int i = 0; i < 10; ++i) platform::PumpMessages();
        const std::vector<ldb_expl_info> stored = Stored(number);
        ASSERT_EQ(1u, stored.size());
        EXPECT_EQ(1, stored[0].iLatest);
        EXPECT_EQ(1, stored[0].iState);
        Click(entry, en::kExit);
        ASSERT_EQ(0, sheet.GetActiveIndex());
        EXPECT_EQ(1u, status.Lines().size());
    });
}

TEST_F(ExPlEntryTest, RefusalsShowTheirTextsAndOpenTheirControls) {
    LogOnWithExerciseOpen();
    SelectInWatch(options[1]);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& status = sheet.StatusPage();
        CExPlSecondary& entry = sheet.EntryPage();
        Click(status, st::kAdd);
        ASSERT_EQ(1, sheet.GetActiveIndex());

        // A quantity off the lot stays on the page.
        size_t before = Requests();
        // 60 is the base of 50 plus 10, which is not a whole lot of 25, so the page refuses it
        // itself and the request count stays the same.
        Retype(sheet, entry, explctl::kQuantity, "60");
        Click(entry, en::kSave);
        EXPECT_EQ(LoadString(10040), Text(entry, en::kMessage));
        EXPECT_EQ(before, Requests());

        // The host's refusals of a sent request.
        struct Row {
            int16_t error;
            std::string text;
        };
        const std::vector<Row> rows = {
            {16328, "Quantity is not a multiple of regular lot."},
            {16532, "Participant/CM Id Link not found"},
            {16533, "Enter either TM or participant"},
        };
        // The page stays open after a refusal, so each row corrects and sends again without
        // another Add. The three texts differ, so a row cannot pass on the message of the one
        // before.
        for (const Row& r : rows) {
            SCOPED_TRACE(r.error);
            host.ScriptExPlRefusal(4000, r.error, 2);
            Retype(sheet, entry, explctl::kQuantity, "75");
            before = Requests();
            Click(entry, en::kSave);
            ASSERT_TRUE(PumpUntil([&] { return Text(entry, en::kMessage) == r.text; })) << Text(entry, en::kMessage);
            EXPECT_TRUE(entry.GetDlgItem(explctl::kQuantity)->IsWindowEnabled());
            // A proprietary request's refusal opens its account.
            EXPECT_TRUE(entry.GetDlgItem(explctl::kAccount)->IsWindowEnabled());
            if (r.error == 16532) {
                EXPECT_FALSE(entry.GetDlgItem(explctl::kPro)->IsWindowEnabled());
            }
            // A refusal must end the wait just as a confirmation does, or the page would look busy
            // after the host has answered.
            EXPECT_FALSE(sheet.WaitCursorShown());
        }
    });
}

TEST_F(ExPlEntryTest, TheAccountTakesLettersAndDigitsOnly) {
    LogOnWithExerciseOpen();
    SelectInWatch(options[1]);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlSecondary& entry = sheet.EntryPage();
        Click(sheet.StatusPage(), st::kAdd);
        ASSERT_EQ(1, sheet.GetActiveIndex());
        // Pro is checked when the page opens, so this click clears it and opens the account field
        // for typing.
        Click(entry, explctl::kPro);
        EXPECT_TRUE(entry.GetDlgItem(explctl::kAccount)->IsWindowEnabled());
        // The hyphen and the slash are dropped, and the characters after them are still taken,
        // which gives AB12.
        Retype(sheet, entry, explctl::kAccount, "AB-1/2");
        EXPECT_EQ("AB12", Text(entry, explctl::kAccount));
    });
}

TEST_F(ExPlEntryTest, NoRequestWhileTheExerciseMarketIsClosed) {
    // The logon alone leaves the exercise market closed, so Add refuses and the sheet stays on
    // page 0 with the reason in its message.
    LogOn();
    SelectInWatch(options[1]);
    RunSheet([&](CExPlDlg& sheet) {
        Click(sheet.StatusPage(), st::kAdd);
        EXPECT_EQ(0, sheet.GetActiveIndex());
        EXPECT_EQ("Exercise Normal Market  not Open", Text(sheet.StatusPage(), st::kMessage));
    });
}

}  // namespace

namespace {

TEST_F(ExPlEntryTest, ARequestListedFromTheHostOpensWithItsColumnsAndProprietaryWhenItsAccountIsTheTMId) {
    // A branch manager who names no user lists from the host.
    host.AddLogonUser(50, "Brmg@050", 5, "M0001", 1, "BRANCH MANAGER FIFTY");
    LogOnAs("50", "Brmg@050");
    // LogOnWithExerciseOpen would log on the dealer, so the market is opened by hand for this
    // user.
    ASSERT_TRUE(host.SendHostMessage(testhost::BuildMarketStatus(6511, "EX", 1, "Exercise market open")));
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].GetShared().nExStatus[1] == 1; }));
    const testhost::ContractLine& c = options[1];
    testhost::ExPlPush p;
    p.token = c.token;
    p.quantity = 75;
    // Owner 2 with the TM id as account is a proprietary request. The page shows that as Pro with
    // an empty account, instead of the id in the account field.
    p.owner = 2;
    p.account = OwnMember();
    p.tmId = OwnMember();
    p.participant = OwnMember();
    p.remarks = "HEDGE";
    p.user = 50;
    p.branch = 1;
    const double number = host.SendExPlAnswer(p);
    // The request is in the local store as well, so finding it in the list proves nothing about
    // its origin; FromDatabase below tells that the list came from the host.
    ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 1; }));
    SelectInWatch(c);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& status = sheet.StatusPage();
        CExPlSecondary& entry = sheet.EntryPage();
        Retype(sheet, status, explstatusctl::kUser, "");
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        // Both conditions are needed: a line can be there while the listing still runs, and the
        // end of the wait cursor marks its completion.
        ASSERT_TRUE(PumpUntil([&] { return status.Lines().size() == 1 && !sheet.WaitCursorShown(); }));
        ASSERT_FALSE(status.FromDatabase());
        DoubleClickRow(status, 0);
        ASSERT_EQ(1, sheet.GetActiveIndex()) << Text(status, explstatusctl::kMessage);
        EXPECT_EQ("75", Text(entry, explctl::kQuantity));
        EXPECT_EQ(BST_CHECKED, entry.IsDlgButtonChecked(explctl::kPro));
        EXPECT_EQ("", Text(entry, explctl::kAccount));
        EXPECT_EQ("HEDGE", Text(entry, explctl::kRemarks));
        EXPECT_EQ(OwnMember(), Text(entry, explctl::kParticipant));
        EXPECT_EQ(number, entry.Working().dExPLNumber);

        Click(entry, en::kModify);
        Retype(sheet, entry, explctl::kQuantity, "100");
        const size_t before = Requests();
        Click(entry, en::kSave);
        ASSERT_TRUE(PumpUntil([&] { return Requests() == before + 1; }));
        const testhost::Bytes m = LastRequest();
        EXPECT_EQ(4005, ReadBE16(m.data() + 10));
        EXPECT_EQ(number, NumberIn(m));
        EXPECT_EQ(100u, ReadBE32(m.data() + 96));
        EXPECT_EQ(2, ReadBE16(m.data() + 100));
        // The listed time, read as today's.
        char time[16] = {};
        // The seconds sent at byte 104 are turned back into a time of day and must match the text
        // that was listed; the date is not compared.
        CUtility::SecondsToTimeText(static_cast<int32_t>(ReadBE32(m.data() + 104)), time);
        EXPECT_EQ(std::string(time), entry.Working().cTimeText);
        ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 2; }));
    });
}

}  // namespace
