// The exercise sheet's status page against the test host: listings from the stored requests and
// from the host's pages, the list lines and their printing.
#include <QRegularExpression>

#include "core/wire.h"
#include "platform/printpreview.h"
#include "positions/expldlg.h"
#include "positions/explstatus.h"
#include "printing/printview.h"
#include "tests/positions/expl_sheet.h"

namespace {

namespace st = explstatusctl;

// Drives the real exercise sheet by key presses and clicks and reads its status page back through
// Lines, HiddenParts and the control texts. Requests come in as answers pushed by the test host,
// and the tests wait until they are stored before the sheet opens. What the page asks of the host
// is judged from the raw requests the host has recorded.
class ExPlStatusTest : public expltest::ExPlSheetFixture {
protected:
    // The hook is set through a platform function and not held by the fixture, so it is cleared
    // before the base fixture goes down; one left set would reach into the next test.
    void TearDown() override {
        platform::SetPrintPreviewHook(nullptr);
        expltest::ExPlSheetFixture::TearDown();
    }

    // Picks the entry by its item data, so the test depends on neither the texts nor their order.
    // If no entry carries the choice, the selection stays as it was and the page is notified all
    // the same.
    static void ChooseOwner(CExPlStatus& page, ExPlOwnerChoice choice) {
        auto* combo = dynamic_cast<CComboBox*>(page.GetDlgItem(st::kOwner));
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemData(i) == static_cast<DWORD_PTR>(choice)) combo->SetCurSel(i);
        // Setting the selection from code sends no notification, as in MFC, so the one a dealer's
        // pick would cause is sent by hand: control id in the low word, CBN_SELCHANGE in the high
        // one.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(st::kOwner, CBN_SELCHANGE), 0);
    }
    // A request the exchange enters for the dealer (user 25, branch 1), stored when its line shows.
    double Entered(const testhost::ContractLine& c, int32_t quantity, int16_t owner, const std::string& account) {
        testhost::ExPlPush p;
        p.token = c.token;
        p.quantity = quantity;
        p.owner = owner;
        p.account = account;
        p.tmId = OwnMember();
        p.participant = OwnMember();
        p.user = 25;
        p.branch = 1;
        const double number = host.SendExPlAnswer(p);
        // Waiting for exactly one stored state lets callers rely on a count of two after a later
        // change. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(PumpUntil([&] { return Stored(number).size() == 1; }));
        return number;
    }

    // Picks out the recorded requests with the given transaction code, a big-endian 16-bit value
    // at byte 10, in the order the host holds them. The size is checked first so that a short
    // message is not read past its end. The record is not cleared here, so a test that opens the
    // sheet twice must count from a number taken before.
    std::vector<testhost::Bytes> Inquiries(int16_t code) {
        std::vector<testhost::Bytes> out;
        for (const testhost::Bytes& m : host.ExPlRequests())
            if (m.size() >= 40 && ReadBE16(m.data() + 10) == code) out.push_back(m);
        return out;
    }
    // Counts lines, not occurrences, and finds the piece in whatever column it stands.
    static int Count(const std::vector<std::string>& lines, const std::string& piece) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
    }
};

// Follows four requests through the stored road. Three are on the selected contract: one
// proprietary, one client request that is modified and one that is cancelled. The fourth, on
// another contract, must not appear in the listing.
TEST_F(ExPlStatusTest, ADealerListsStoredRequestsByOwnerAccountNumberAndAll) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    const testhost::ContractLine& c = options[0];
    const double pro = Entered(c, 100, 2, OwnMember());
    const double client = Entered(c, 50, 1, "CLIA1");
    const double other = Entered(c, 25, 1, "CLIB2");
    const double elsewhere = Entered(options[1], 75, 2, OwnMember());
    // The client request is modified: its first state is superseded.
    testhost::ExPlPush modify;
    modify.code = 4007;
    modify.reason = 2;
    modify.number = client;
    // The push names an existing number, so the host answers under that number and the terminal
    // stores a second state beside the first.
    ASSERT_EQ(client, host.SendExPlAnswer(modify));
    ASSERT_TRUE(PumpUntil([&] { return Stored(client).size() == 2; }));
    // And the other one cancelled: no longer outstanding.
    testhost::ExPlPush cancel = modify;
    // Copied from the modification, so only the code and the number differ.
    cancel.code = 4010;
    cancel.number = other;
    ASSERT_EQ(other, host.SendExPlAnswer(cancel));
    ASSERT_TRUE(PumpUntil([&] { return Stored(other).size() == 2; }));

    SelectInWatch(c);
    // Taken before the sheet opens, so the comparison at the end covers the fetch on opening as
    // well as the searches.
    const size_t sent = host.ExPlRequests().size();
    // A failed ASSERT inside the lambda leaves only the lambda; the test body goes on after
    // RunSheet.
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& page = sheet.StatusPage();
        // The option contract is fetched at once, from the stored requests (a dealer's source).
        EXPECT_TRUE(page.FromDatabase());
        std::vector<std::string> lines = page.Lines();
        // The modified client request has two stored states but one line, because outstanding
        // requests are listed by their current state.
        EXPECT_EQ(2u, lines.size());
        EXPECT_EQ(1, Count(lines, "E" + NumberText(pro)));
        EXPECT_EQ(1, Count(lines, "E" + NumberText(client)));
        EXPECT_EQ(0, Count(lines, NumberText(elsewhere)));
        // 100 proprietary plus 50 client. The cancelled 25 and the 75 on the other contract are
        // left out.
        EXPECT_EQ("Total Quantity :150", Text(page, st::kTotal));
        EXPECT_TRUE(page.GetDlgItem(st::kPrint)->IsWindowEnabled());
        EXPECT_FALSE(page.GetDlgItem(st::kPl)->IsWindowEnabled());
        EXPECT_EQ(nullptr, sheet.GetTabControl());

        ChooseOwner(page, ExPlOwnerChoice::Proprietary);
        // Enter starts the search. Stored requests are listed without a round trip to the host, so
        // the lines are read straight away with no pumping.
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        lines = page.Lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u, lines[0].find("E" + NumberText(pro)));

        ChooseOwner(page, ExPlOwnerChoice::Account);
        EXPECT_TRUE(page.GetDlgItem(st::kAccount)->IsWindowEnabled());
        Retype(sheet, page, st::kAccount, "CLI-A/1");
        // Characters other than letters and digits vanish as they are typed.
        EXPECT_EQ("CLIA1", Text(page, st::kAccount));
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        lines = page.Lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u, lines[0].find("E" + NumberText(client)));

        // By number in the activity log: the current state, then the one it superseded.
        ChooseOwner(page, ExPlOwnerChoice::All);
        // The owner choice went back to all just before; otherwise the account typed above would
        // still narrow this search.
        Click(page, st::kActivityLog);
        Retype(sheet, page, st::kNumber, "E" + NumberText(client));
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        lines = page.Lines();
        ASSERT_EQ(2u, lines.size()) << Text(page, st::kMessage);
        // The last character of a log line is its state: M for a modification, O for the entry.
        // The newest state comes first.
        EXPECT_EQ('M', lines[0].back());
        EXPECT_EQ('O', lines[1].back());
        EXPECT_EQ("", Text(page, st::kTotal));
        // Only outstanding requests open for a change: a double click on the log opens nothing.
        DoubleClickRow(page, 0);
        EXPECT_EQ(0, sheet.GetActiveIndex());

        // A cancelled request's log ends with its cancellation; it is not outstanding.
        Retype(sheet, page, st::kNumber, "E" + NumberText(other));
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        // Newest first again, so the cancellation is in row 0, above the entry it ended.
        EXPECT_EQ('C', page.Lines().at(0).back());
        Click(page, st::kOutstanding);
        // The number field still holds the cancelled request, so this is the same search among
        // outstanding requests and it finds nothing.
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        EXPECT_TRUE(page.Lines().empty());
        EXPECT_EQ("No requests found in database", Text(page, st::kMessage));
        EXPECT_FALSE(page.GetDlgItem(st::kPrint)->IsWindowEnabled());

        // A number that is not one.
        Retype(sheet, page, st::kNumber, "E12");
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        // The refusal has its own message, unlike the well-formed number above that merely matched
        // no request.
        EXPECT_EQ("Invalid ExPlnumber", Text(page, st::kMessage));
    });
    // The stored requests answered every search: nothing went to the host.
    EXPECT_EQ(sent, host.ExPlRequests().size());
}

// Covers the road on which the page asks the host: pages of rows arrive as answers, and each
// further inquiry goes out from where the last page ended.
class ExPlStatusHostTest : public ExPlStatusTest {
protected:
    // A branch manager who names no user asks the host.
    void LogOnAsBranchManager() {
        // The host must know the user before the logon. The member id given here is the one looked
        // for later in the inquiry's bytes.
        host.AddLogonUser(50, "Brmg@050", 5, "M0001", 1, "BRANCH MANAGER FIFTY");
        LogOnAs("50", "Brmg@050");
    }
};

TEST_F(ExPlStatusHostTest, HostPagesOfFiveFiveAndOneGiveElevenLinesAfterThreeInquiries) {
    const auto options = Contracts("OPTIDX");
    const testhost::ContractLine& c = options[0];
    LogOnAsBranchManager();
    std::vector<double> numbers;
    // Quantities run from 10 to 20 and owners alternate, so each row is distinct and the
    // all-owners filter has both kinds to return.
    for (int i = 0; i < 11; ++i) numbers.push_back(Entered(c, 10 + i, i % 2 == 0 ? 2 : 1, i % 2 == 0 ? OwnMember() : "CLIA1"));
    SelectInWatch(c);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& page = sheet.StatusPage();
        // Opening fetched from the own user's requests (the user field names him): no inquiry.
        EXPECT_TRUE(page.FromDatabase());
        EXPECT_TRUE(Inquiries(1784).empty());
        // Emptying the user field is what moves the search from the stored requests to the host.
        Retype(sheet, page, st::kUser, "");
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        EXPECT_FALSE(page.FromDatabase());
        // Answers come in one by one while messages are pumped. The line count shows that the rows
        // are there, the hidden wait cursor that the page expects no further answer.
        ASSERT_TRUE(PumpUntil([&] { return page.Lines().size() == 11 && !sheet.WaitCursorShown(); }))
            << page.Lines().size();
        const auto asked = Inquiries(1784);
        ASSERT_EQ(3u, asked.size());
        const std::vector<std::string> lines = page.Lines();
        for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(0u, lines[i].find("E" + NumberText(numbers[i]))) << i;
        // The first page from the start; the others after the time of the page before's last row.
        EXPECT_EQ(118u, asked[0].size());
        EXPECT_EQ(static_cast<uint32_t>(c.token), ReadBE32(asked[0].data() + 40));
        // Byte 112 tells a first inquiry, F, from a following one, D; the four bytes at 114 hold
        // the time to go on from, zero for the first.
        EXPECT_EQ('F', asked[0][112]);
        EXPECT_EQ(0u, ReadBE32(asked[0].data() + 114));
        EXPECT_EQ(1, ReadBE16(asked[0].data() + 110));  // owner filter: all
        EXPECT_EQ("M0001", std::string(asked[0].begin() + 89, asked[0].begin() + 94));
        for (size_t k : {1u, 2u}) {
            EXPECT_EQ('D', asked[k][112]) << k;
            char time[16] = {};
            CUtility::SecondsToTimeText(static_cast<int32_t>(ReadBE32(asked[k].data() + 114)), time);
            EXPECT_NE(std::string::npos, lines[k * 5 - 1].find(time)) << k;
        }
        // A host-listed outstanding request keeps its remarks and TM id behind its line.
        ASSERT_EQ(11u, page.HiddenParts().size());
        // The TM id starts at character 31 and has five characters, which makes 36.
        EXPECT_EQ(36u, page.HiddenParts()[0].size());
        EXPECT_EQ("M0001", page.HiddenParts()[0].substr(31));
        // 20 is the quantity of the eleventh row, which is alone on the third page; all eleven
        // rows would add up to 165.
        EXPECT_EQ("Total Quantity : 20", Text(page, st::kTotal));
        EXPECT_TRUE(page.GetDlgItem(st::kPrint)->IsWindowEnabled());

        // The activity log: the same requests, one entry each, marked as entries.
        Click(page, st::kActivityLog);
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        // Eleven lines may still be those of the listing before, so here it is the wait cursor
        // that tells when the log is complete.
        ASSERT_TRUE(PumpUntil([&] { return page.Lines().size() == 11 && !sheet.WaitCursorShown(); }));
        EXPECT_EQ(3u, Inquiries(1782).size());
        for (const std::string& line : page.Lines()) EXPECT_EQ('O', line.back()) << line;
        const testhost::Bytes first = Inquiries(1782).at(0);
        // The log inquiry has its own code and layout: 82 bytes instead of 118, with the
        // first-page letter at byte 76 instead of 112.
        EXPECT_EQ(82u, first.size());
        EXPECT_EQ(1, ReadBE16(first.data() + 44));
        EXPECT_EQ('F', first[76]);

        // A number is no search of the host's activity log.
        const size_t before = host.ExPlRequests().size();
        Retype(sheet, page, st::kNumber, "E" + NumberText(numbers[0]));
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        // The same kind of search worked on the stored log in the dealer's test. From the host it
        // is refused before anything is sent, and the old lines are cleared.
        EXPECT_EQ("ExplNumber cannot be a search criteria for Acty. Log", Text(page, st::kMessage));
        EXPECT_TRUE(page.Lines().empty());
        EXPECT_EQ(before, host.ExPlRequests().size());
    });
}

// Two ways for paging to end early: a page that brings no new key, and rows whose quantities come
// to zero.
TEST_F(ExPlStatusHostTest, PagingStopsWhenTheHostRepeatsAPageOrItsRowsAddUpToNothing) {
    const auto options = Contracts("OPTIDX");
    LogOnAsBranchManager();
    // Seven requests need a second page of five, so the page has a reason to ask again.
    for (int i = 0; i < 7; ++i) Entered(options[0], 10, 2, OwnMember());
    for (int i = 0; i < 3; ++i) Entered(options[1], 0, 2, OwnMember());
    host.SetExPlRepeatPage(true);
    SelectInWatch(options[0]);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& page = sheet.StatusPage();
        Retype(sheet, page, st::kUser, "");
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        // The repeated page moves the key nowhere: the second answer is the last asked for.
        ASSERT_TRUE(PumpUntil([&] { return Inquiries(1784).size() == 2 && !sheet.WaitCursorShown(); }));
        // Gives a third inquiry the chance to go out; without these rounds the count could be
        // right only because it was checked too soon.
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
        EXPECT_EQ(2u, Inquiries(1784).size());
        // The five rows of the first page and the same five repeated, not the seven requests
        // entered.
        EXPECT_EQ(10u, page.Lines().size());
    });
    host.SetExPlRepeatPage(false);
    SelectInWatch(options[1]);
    // The inquiries of the first half are still on record, so the second half counts from here.
    const size_t before = Inquiries(1784).size();
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& page = sheet.StatusPage();
        Retype(sheet, page, st::kUser, "");
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Return));
        ASSERT_TRUE(PumpUntil([&] { return Inquiries(1784).size() == before + 1 && !sheet.WaitCursorShown(); }));
        ASSERT_TRUE(PumpUntil([&] { return !Text(page, st::kMessage).empty(); }));
        // Three rows came back, but their quantities add up to zero, so the page reports them as
        // no requests and lists nothing. The blank at the end belongs to the text.
        EXPECT_EQ("No Outstanding Requests on this Contract ", Text(page, st::kMessage));
        EXPECT_TRUE(page.Lines().empty());
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
        EXPECT_EQ(before + 1, Inquiries(1784).size());
    });
}

TEST_F(ExPlStatusTest, PrintHandsTheTitleContractHeadingAndLinesOnce) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    const testhost::ContractLine& c = options[0];
    const double number = Entered(c, 100, 2, OwnMember());
    SelectInWatch(c);
    RunSheet([&](CExPlDlg& sheet) {
        CExPlStatus& page = sheet.StatusPage();
        ASSERT_EQ(1u, page.Lines().size());
        int jobs = 0;
        std::vector<std::string> printed;
        // Print asks the print dialog with the whole list.
        platform::SetPrintDialogHook([&](PrintDialogChoice*) {
            ++jobs;
            // Copied while the print dialog is being asked for, when the view holds the whole job.
            // Answering with cancel then ends it without any printing.
            printed = CPrintView::Get().m_Lines;
            return IDCANCEL;
        });
        Click(page, st::kPrint);
        // Cleared before the next ASSERT, because the hook refers to locals of this lambda and a
        // failed ASSERT would leave it behind.
        platform::SetPrintDialogHook(nullptr);
        ASSERT_EQ(1, jobs);
        // Thirteen lines of title, contract and headings, then the single request at index 13. A
        // change to the heading block moves every index below.
        ASSERT_EQ(14u, printed.size());
        // The time and date differ from run to run, so the line is matched by a pattern; the
        // anchors at both ends still hold its spacing exactly.
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d        EXCERSICE AND POSITION LIQUIDATION    \\d\\d "
                                       "(January|February|March|April|May|June|July|August|September|October|"
                                       "November|December) \\d{4}$")
                        .match(QString::fromStdString(printed[0]))
                        .hasMatch())
            << printed[0];
        EXPECT_EQ("     END  OF  LIST", printed[1]);
        EXPECT_EQ("", printed[2]);
        const std::string fifteen(15, ' ');
        EXPECT_EQ(fifteen + " Inst.Name    Symbol        Exp.Date      Str.Price        Opt.Type", printed[3]);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        EXPECT_EQ(0u, printed[4].find(fifteen + "OPTIDX      " + c.symbol));
        EXPECT_NE(std::string::npos, printed[4].find(expiry));
        EXPECT_EQ(std::string(10, ' ') + "                             OUTSTANDING REQUESTS ", printed[7]);
        EXPECT_EQ(fifteen + "   ExPl.No         QTY     AccountNo. Participant  ExType   Time   BrokerId    ",
                  printed[10]);
        EXPECT_EQ(fifteen + page.Lines()[0], printed[13]);
        EXPECT_EQ(0u, printed[13].find(fifteen + "E" + NumberText(number)));
    });
}

// Calls the line builder directly, with no logon and no sheet. The column positions matter beyond
// the display, since the entry page reads a chosen line back by them.
TEST_F(ExPlStatusTest, ListLineColumnsAsTheEntryPageReadsThemAndTheStateColumn) {
    EXPL_ENTRY_DATA sel{};
    EXPL_DISPLAY_ROW row;
    row.cKind = 'E';
    // Fifteen digits are well below 2^53, so the double holds the number exactly and the text can
    // be compared digit by digit.
    row.dExPLNumber = 202600000000123.0;  // the terminal is not logged on: no own member
    row.lQuantity = 150;
    // 36061 seconds after midnight, shown as 10:01:01.
    row.lTime = 3600 * 10 + 61;
    row.iExerciseChoice = 1;
    row.iState = 2;
    std::strcpy(row.cAccount, "CLIA1");
    std::strcpy(row.cParticipant, "PART1");
    std::strcpy(row.cRowTMId, "M0007");
    std::strcpy(row.cUser, "25");
    std::strcpy(row.cBranch, "0");
    const std::string line = BuildExPlListLine(row, ExPlRowSource::Database, true, sel);
    // The letter and fifteen digits take 16 characters, padded to 19, where the quantity column
    // begins.
    EXPECT_EQ("E202600000000123   ", line.substr(0, 19));
    EXPECT_EQ("150      ", line.substr(19, 9));
    EXPECT_EQ("CLIA1     ", line.substr(30, 10));
    EXPECT_EQ("PART1       ", line.substr(41, 12));
    EXPECT_EQ("Ex", line.substr(54, 2));
    EXPECT_EQ("   10:01:01  ", line.substr(56, 13));
    EXPECT_EQ('M', line.back());

    struct Case {
        const char* name;
        ExPlRowSource source;
        bool activityLog;
        int16_t state, flags, choice;
        std::string tail;
    };
    // What ends the line depends on source and listing. In the log it is the state letter, and a
    // cancellation is state 3 in a stored row but 4 in a host row. An outstanding host row at
    // branch 0 ends with its TM id padded to six characters.
    const std::vector<Case> cases = {
        {"stored entry", ExPlRowSource::Database, true, 1, 0, 1, "O"},
        {"stored cancellation", ExPlRowSource::Database, true, 3, 0, 1, "C"},
        {"host first entry", ExPlRowSource::Host, true, 1, kExPlRowFirstEntry, 1, "O"},
        {"host later change", ExPlRowSource::Host, true, 2, 0, 1, "M"},
        {"host cancelled", ExPlRowSource::Host, true, 4, 0, 1, "C"},
        {"host outstanding at branch 0 shows its TM", ExPlRowSource::Host, false, 1, 0, 2, "M0007 "},
    };
    // The row is reused: each case overwrites state, flags and choice, while the account, TM id
    // and branch set above stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row.iState = c.state;
        row.iFlags = c.flags;
        row.iExerciseChoice = c.choice;
        const std::string l = BuildExPlListLine(row, c.source, c.activityLog, sel);
        // Compares as many characters from the end as the case expects, one for a state letter or
        // six for a TM id.
        EXPECT_EQ(c.tail, l.substr(l.size() - c.tail.size()));
        EXPECT_EQ(c.choice == 1 ? "Ex" : "Dx", l.substr(54, 2));
    }
}

}  // namespace
