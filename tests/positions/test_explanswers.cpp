// Exercise requests sent to the test host and the answers' message lines, stored states and
// reprint records, through the real channel and dispatcher.
#include "core/wire.h"
#include "tests/common/recording_wnd.h"
#include "positions/expl.h"
#include "tests/positions/expl_fixture.h"

namespace {

using expltest::kDay;

// A window of the entry page's type that records the answers routed to it.
class CExPlEntryRecorder : public CRecordingWnd {
public:
    // Answers routed to WT_EXPL_ENTRY reach this window from its construction on, so a test
    // creates it before it sends the request whose answers it wants to record.
    CExPlEntryRecorder() { gApp.RegisterWindow(WT_EXPL_ENTRY, this); }
    ~CExPlEntryRecorder() override {
        if (SessionExists()) gApp.UnregisterWindow(WT_EXPL_ENTRY, this);
    }
};

struct ExPlRecordingSheet : IExPlControls {
    std::vector<std::tuple<int, int, bool>> calls;
    void EnableControlRange(int first, int last, bool enable) override { calls.emplace_back(first, last, enable); }
};

// SendExPlAnswer makes the host speak first, while Send passes it a request and gives back the
// bytes. After either, PumpUntil has to run the message loop before a line or stored state is
// checked, or the check sees the state from before the answer.
class ExPlAnswersTest : public expltest::ExPlFixture {
protected:
    static double NumberIn(const testhost::Bytes& m) {
        // The request number is a double at bytes 76 to 83, sent with its high byte first.
        // ReadBE64 puts the bits in the machine's order, and memcpy turns them into a double
        // without the undefined behaviour of a pointer cast.
        uint64_t bits = ReadBE64(m.data() + 76);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
};

// The number the host assigns ties the steps together, and each accepted step adds a stored row
// instead of overwriting the one before.
TEST_F(ExPlAnswersTest, AnEntryModificationAndCancellationGoOnceAndSupersedeTheirStates) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    const testhost::ContractLine& c = options[0];
    EXPL_ENTRY_DATA rec = Entry(c, kExPlKindExercise, 100, ExPlOwner::Pro);
    const testhost::Bytes entry = Send(rec, 4000);
    ASSERT_EQ(160u, entry.size());
    EXPECT_EQ(4000, ReadBE16(entry.data() + 10));
    EXPECT_EQ(160, ReadBE16(entry.data() + 38));
    EXPECT_EQ(c.symbol.substr(0, 2), std::string(entry.begin() + 8, entry.begin() + 10));
    EXPECT_EQ(static_cast<uint32_t>(c.token), ReadBE32(entry.data() + 42));
    EXPECT_EQ(static_cast<uint32_t>(c.expiry), ReadBE32(entry.data() + 62));
    EXPECT_EQ(static_cast<uint32_t>(c.strike), ReadBE32(entry.data() + 66));
    EXPECT_EQ(1, ReadBE16(entry.data() + 74));
    // An entry goes out with number 0, because the host assigns the number in its answer. The
    // modification below must carry the assigned one in the same place.
    EXPECT_EQ(0.0, NumberIn(entry));
    EXPECT_EQ(100u, ReadBE32(entry.data() + 96));
    EXPECT_EQ(2, ReadBE16(entry.data() + 100));  // PRO
    EXPECT_EQ(0u, ReadBE32(entry.data() + 104));
    EXPECT_EQ(25, ReadBE16(entry.data() + 110));
    std::string tm = OwnMember();
    tm.resize(5, ' ');
    EXPECT_EQ(tm, std::string(entry.begin() + 112, entry.begin() + 117));
    // A proprietary request carries the TM id as its account.
    EXPECT_EQ(tm + "     ", std::string(entry.begin() + 86, entry.begin() + 96));
    EXPECT_EQ(std::string(30, '\0'), std::string(entry.begin() + 117, entry.begin() + 147));
    EXPECT_TRUE(host.ExPlFaults().empty());

    ASSERT_TRUE(PumpUntil([&] { return LastNumber() != 0; }));
    const double number = LastNumber();
    EXPECT_EQ(1, host.ExPlState(number));
    ASSERT_TRUE(PumpUntil([&] { return LinesWith({"CONFIRMED"}) == 1; }));
    auto stored = Stored(number);
    ASSERT_EQ(1u, stored.size());
    // States follow the request's life: 1 entered, 2 modified, 3 cancelled. iLatest marks the row
    // that now stands for the request.
    EXPECT_EQ(1, stored[0].iState);
    EXPECT_EQ(1, stored[0].iLatest);
    EXPECT_EQ('E', stored[0].cKind);
    EXPECT_EQ(2, stored[0].iOwner);
    EXPECT_STREQ("0", std::string(stored[0].cCMFlag, 2).c_str());

    // A modification names the request by the host's number and the stored request time. The time
    // goes out at byte 104, where the entry had 0.
    rec.dExPLNumber = number;
    rec.lRequestTime = stored[0].lRequestTime;
    rec.lQuantity = 150;
    const testhost::Bytes modification = Send(rec, 4005);
    EXPECT_EQ(4005, ReadBE16(modification.data() + 10));
    EXPECT_EQ(number, NumberIn(modification));
    EXPECT_EQ(static_cast<uint32_t>(stored[0].lRequestTime), ReadBE32(modification.data() + 104));
    ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 2; }));
    stored = Stored(number);
    EXPECT_EQ(0, stored[0].iLatest);
    EXPECT_EQ(1, stored[0].iState);
    EXPECT_EQ(1, stored[1].iLatest);
    EXPECT_EQ(2, stored[1].iState);
    EXPECT_EQ(150, stored[1].lQuantity);

    // The cancellation reuses the record without taking a new request time from the modified row,
    // and the host still accepts it.
    Send(rec, 4008);
    ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 3; }));
    stored = Stored(number);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), (std::vector<int>{stored[0].iLatest, stored[1].iLatest, stored[2].iLatest}));
    EXPECT_EQ(3, stored[2].iState);
    EXPECT_TRUE(PumpUntil([] { return LinesWith({"Cancelled by Trader"}) == 1; })) << ShownLines();

    // A cancelled request is no longer outstanding: the host refuses and nothing more is stored.
    Send(rec, 4008);
    ASSERT_TRUE(PumpUntil([] { return LinesWith({"request rejected"}) == 1; }));
    // The refusal may be worded in either way; the sum of 1 means that exactly one of the two
    // texts was shown, and shown once.
    EXPECT_EQ(1, LinesWith({"The Request cannot be Cancelled."}) + LinesWith({"Program Error 16344"}));
    EXPECT_EQ(3u, Stored(number).size());
}

TEST_F(ExPlAnswersTest, ADealerNamingAnotherMembersTMIdIsRefusedByTheHost) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 100, ExPlOwner::Pro);
    std::strcpy(rec.cTMId, "OTHER");
    Send(rec, 4000);
    ASSERT_TRUE(PumpUntil([] { return LinesWith({"request rejected"}) == 1; })) << ShownLines();
    EXPECT_EQ(1, LinesWith({"TM cannot enter for other Brokers"})) << ShownLines();
    // The test has no number for the refused entry, so it reads the whole store, which must be
    // empty.
    std::vector<ldb_expl_info> all;
    gApp.m_pDB->GetExPlInfo(all);
    EXPECT_TRUE(all.empty());
}

TEST_F(ExPlAnswersTest, HostAnswersBecomeLinesAsTheTableSays) {
    const auto options = Contracts("OPTIDX");
    const auto futures = Contracts("FUTIDX");
    LogOn();
    const std::string own = OwnMember();
    char strike[32];
    // Strikes are held in paise, so they are divided by 100 and padded to seven characters: 95000
    // gives a blank and then 950.00.
    std::snprintf(strike, sizeof strike, "%7.2f", options[0].strike / 100.0);
    char expiry[16] = {};
    CUtility::FormatDateTime(options[0].expiry, expiry, nullptr);

    testhost::ExPlPush entered;
    entered.token = options[0].token;
    entered.quantity = 50;
    entered.owner = 2;
    entered.tmId = own;
    entered.account = own;
    entered.participant = own;
    entered.user = 25;
    entered.branch = 1;
    entered.reason = 1;
    const double number = host.SendExPlAnswer(entered);
    ASSERT_NE(0, number);
    char numberText[32];
    std::snprintf(numberText, sizeof numberText, "E%.0f   50 OPTIDX ", number);
    ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 1; }));
    std::string tm = own;
    tm.resize(5, ' ');
    const std::string first = std::string("Exercise ") + numberText + options[0].symbol + " " + expiry + " " + strike +
                              " " + options[0].optionType + " N market For " + tm + " ";
    EXPECT_TRUE(PumpUntil([&] { return LinesWith({first}) == 1; })) << ShownLines();
    EXPECT_EQ(1, LinesWith({"\t\tUsr 25   Br 1  For PRO  ", "Entered by Exchange"}));
    // The participant is the own member here, so the line leaves the participant words out; the
    // liquidation further down names PART1 and does show them.
    EXPECT_EQ(0, LinesWith({"Entered by Exchange", "For Participant"}));

    // An answer's text depends on three values: the code, the reason that tells who acted, and the
    // error, whose own text replaces the code's when it is not 0.
    struct Row {
        const char* name;
        int16_t code, reason, error;
        std::string expect;
    };
    // All rows act on the same request, so the cancellation comes last. The 4007 and 4010 rows
    // with error 0 each store a state; with the entry that gives 1, 2, 2, 3. The requested rows,
    // 4006 and 4009, show a line and store nothing. The texts differ from each other, so a count
    // of 1 cannot be met by an earlier row.
    const std::vector<Row> rows = {
        {"modified by a clearing member", 4007, 2, 0, "Modified by Clearing Member"},
        {"modified by the exchange", 4007, 1, 0, "Modified by Exchange"},
        {"cancel requested", 4009, 0, 0, "CANCEL REQUESTED "},
        {"modify requested", 4006, 0, 0, "Modify Requested"},
        {"modification refused", 4007, 2, 16346, "\tThe Request cannot be modified."},
        {"code outside the table", 4007, 0, 12345, "\tProgram Error 12345"},
        {"closed market", 4010, 2, 9551, "\tExercise  Market Closed"},
        {"cancelled by the exchange", 4010, 1, 0, "Cancelled by Exchange"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        testhost::ExPlPush p;
        p.number = number;
        p.code = r.code;
        p.reason = r.reason;
        p.error = r.error;
        ASSERT_EQ(number, host.SendExPlAnswer(p));
        EXPECT_TRUE(PumpUntil([&] { return LinesWith({r.expect}) == 1; }));
    }
    // Two states replaced the entry: modified twice, then cancelled; refusals stored nothing.
    const auto stored = Stored(number);
    ASSERT_EQ(4u, stored.size());
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3}), (std::vector<int>{stored[0].iState, stored[1].iState, stored[2].iState,
                                                                stored[3].iState}));
    EXPECT_EQ(1, stored[3].iLatest);

    // A client's position liquidation on a future: no strike, the account and participant words.
    testhost::ExPlPush pl;
    // Code 4001 reports a request as received, before any confirmation, which is why the line ends
    // in REQUESTED.
    pl.code = 4001;
    pl.reason = 0;
    pl.kind = 2;
    pl.token = futures[0].token;
    pl.quantity = 75;
    pl.owner = 1;
    pl.account = "ACC01";
    pl.tmId = own;
    pl.participant = "PART1";
    pl.remarks = "NOTE";
    const double plNumber = host.SendExPlAnswer(pl);
    char plText[32];
    std::snprintf(plText, sizeof plText, "PL P%.0f   75 FUTIDX ", plNumber);
    ASSERT_TRUE(PumpUntil([&] { return LinesWith({plText}) == 1; }));
    EXPECT_EQ(1, LinesWith({plText, " N market For "}));
    // A future has the option type XX, which the line must leave out, just as it leaves out the
    // strike.
    EXPECT_EQ(0, LinesWith({plText, " XX "}));
    EXPECT_EQ(1, LinesWith({"For CLI ACC01 For Participant PART1  Re:NOTE REQUESTED"}));
}

TEST_F(ExPlAnswersTest, AShortAnswerIsLoggedAndDroppedBeforeLineStoreOrSlip) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    const int linesBefore = LinesWith({"M/C :"});
    // The fields from byte 100 on, such as the owner, would lie outside this message, so a handler
    // that went by the code alone would read past its end.
    testhost::Bytes shortAnswer = testhost::BuildHostMessage(4002, 100);
    ASSERT_TRUE(host.SendHostMessage(shortAnswer));
    // Waiting for the log entry proves that the short answer was handled. Without it, the absence
    // of a line and a slip could simply mean that it had not arrived yet.
    ASSERT_TRUE(PumpUntil([] { return ApplicationLogText().find("Host message 4002 of 100 bytes") != std::string::npos; }));
    // A whole answer after it is the only one shown, stored and printed.
    testhost::ExPlPush entered;
    entered.token = options[0].token;
    entered.quantity = 50;
    entered.tmId = OwnMember();
    const double number = host.SendExPlAnswer(entered);
    ASSERT_TRUE(PumpUntil([] { return LinesWith({"Entered by Exchange"}) == 1; }));
    EXPECT_EQ(linesBefore + 1, LinesWith({"M/C :"})) << ShownLines();
    std::vector<ldb_expl_info> all;
    gApp.m_pDB->GetExPlInfo(all);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(number, all[0].dExPLNumber);
    ASSERT_EQ(1u, slips.Slips().size());
    EXPECT_EQ(160u, slips.Slips()[0].size());
}

TEST_F(ExPlAnswersTest, TheReprintRecordMixesByteOrdersAsTheSlipPrinterReadsThem) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    testhost::ExPlPush entered;
    entered.token = options[0].token;
    entered.quantity = 50;
    entered.tmId = OwnMember();
    entered.account = "ACC01";
    entered.owner = 1;
    entered.remarks = "R1";
    entered.user = 25;
    entered.branch = 3;
    const double number = host.SendExPlAnswer(entered);
    // These two pushes give just the number and the code. The checks below still expect quantity
    // 50 and account ACC01 in all three rows, so the host must fill in the rest from the entered
    // request.
    for (int16_t code : {4007, 4010}) {
        testhost::ExPlPush p;
        p.number = number;
        p.code = code;
        host.SendExPlAnswer(p);
    }
    ASSERT_TRUE(PumpUntil([&] { return Stored(number).size() == 3; }));
    const auto stored = Stored(number);
    const int16_t codes[3] = {4002, 4007, 4010};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        uint8_t out[160];
        CExPlHostHelperFO::BuildExPlConfirmation(stored[static_cast<size_t>(i)], out);
        int16_t code;
        // Code, number, quantity, owner, branch, kind and market type are in the machine's own
        // order and are copied out as they lie, while expiry and strike are big-endian. Putting
        // either group in the other's order would give the slip printer wrong values.
        std::memcpy(&code, out + 10, 2);
        EXPECT_EQ(codes[i], code);
        double n;
        std::memcpy(&n, out + 76, 8);
        EXPECT_EQ(number, n);
        EXPECT_EQ(static_cast<uint32_t>(options[0].expiry), ReadBE32(out + 62));
        EXPECT_EQ(static_cast<uint32_t>(options[0].strike), ReadBE32(out + 66));
        // The token's place stays 0; the record names the contract by symbol, expiry and strike
        // instead.
        EXPECT_EQ(0u, ReadBE32(out + 42));
        int32_t qty;
        std::memcpy(&qty, out + 96, 4);
        EXPECT_EQ(50, qty);
        int16_t owner, branch, kind, marketType;
        std::memcpy(&owner, out + 100, 2);
        std::memcpy(&branch, out + 108, 2);
        std::memcpy(&kind, out + 74, 2);
        std::memcpy(&marketType, out + 84, 2);
        EXPECT_EQ(1, owner);
        EXPECT_EQ(3, branch);
        EXPECT_EQ(1, kind);
        EXPECT_EQ(1, marketType);
        EXPECT_EQ(std::string("ACC01"), std::string(reinterpret_cast<char*>(out + 86), 5));
        EXPECT_EQ(std::string("R1"), std::string(reinterpret_cast<char*>(out + 117), 2));
        EXPECT_EQ(options[0].symbol, std::string(reinterpret_cast<char*>(out + 52), options[0].symbol.size()));
    }
}

TEST_F(ExPlAnswersTest, ACorporateManagerNamesOnlyALinkedMemberAndItsRequestsCarryTheMark) {
    // The host's corporate manager of M0001, of a member of type 3.
    testhost::SignOnValues values;
    values.memberCategory = 3;
    // The category reaches the client with the sign-on, so it must be set before the logon.
    host.SetSignOnValues(20, values);
    const auto options = Contracts("OPTIDX");
    LogOnAs("20", "Corp@020");
    EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 100, ExPlOwner::Pro);
    std::strcpy(rec.cTMId, "M0002");
    Send(rec, 4000);
    ASSERT_TRUE(PumpUntil([] { return LinesWith({"request rejected"}) == 1; })) << ShownLines();
    EXPECT_EQ(1, LinesWith({"TM Id/CM Id Link not found"}));

    // The same record is sent again without a change, so the link alone turns the refusal into an
    // acceptance.
    host.LinkExPlMembers("M0001", "M0002");
    Send(rec, 4000);
    ASSERT_TRUE(PumpUntil([&] { return LastNumber() != 0; }));
    const double linked = LastNumber();
    EXPECT_EQ("CM", std::string(Stored(linked).at(0).cCMFlag, 2));

    // An answer to a request entered elsewhere takes no mark of this terminal's requests.
    testhost::ExPlPush elsewhere;
    elsewhere.token = options[0].token;
    elsewhere.quantity = 100;
    elsewhere.tmId = "M0002";
    elsewhere.account = "M0002";
    const double other = host.SendExPlAnswer(elsewhere);
    ASSERT_TRUE(PumpUntil([&] { return Stored(other).size() == 1; }));
    EXPECT_EQ('0', Stored(other)[0].cCMFlag[0]);
}

TEST_F(ExPlAnswersTest, TheSheetsTextsOfRoutedAnswers) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    CExPlEntryRecorder page;
    ExPlRecordingSheet sheet;
    CExPlHostHelperFO helper(&sheet);
    EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 100, ExPlOwner::Pro);
    // Waits until the page has heard at least n answers and returns a copy, so later answers do
    // not change the list being checked. ASSERT cannot stand in a function that returns a value,
    // hence EXPECT.
    auto answers = [&](size_t n) {
        EXPECT_TRUE(PumpUntil([&] { return page.received.size() >= n; }));
        return page.received;
    };
    Send(rec, 4000);
    // An accepted entry brings two answers, first the receipt and then the confirmation.
    auto got = answers(2);
    ASSERT_EQ(2u, got.size());
    std::string text;
    EXPECT_EQ(1, helper.HandleAnswer(reinterpret_cast<const uint8_t*>(got[0].data.data()), got[0].data.size(), &text));
    EXPECT_EQ(0u, text.find("Exercise Number E"));
    EXPECT_NE(std::string::npos, text.find(" requested"));
    EXPECT_EQ(1, helper.HandleAnswer(reinterpret_cast<const uint8_t*>(got[1].data.data()), got[1].data.size(), &text));
    EXPECT_NE(std::string::npos, text.find(" confirmed"));

    // What a refusal must do to the sheet: show the text, change the control ranges in this order
    // and name the control for the focus, where 0 names none.
    struct Refusal {
        int16_t error;
        std::string text;
        std::vector<std::tuple<int, int, bool>> calls;
        int focus;
    };
    // Controls 1113 to 1122 and 1100 are opened again so that the request can be corrected; 16532
    // first closes 1110, which lies outside that range and so stays closed. 16273 changes no
    // control.
    const std::vector<Refusal> refusals = {
        {16328, "Quantity is not a multiple of regular lot.", {{1113, 1122, true}, {1100, 1100, true}}, 0},
        {16532, "Participant/CM Id Link not found", {{1110, 1110, false}, {1113, 1122, true}, {1100, 1100, true}}, 1124},
        {16533, "Enter either TM or participant", {{1113, 1122, true}, {1100, 1100, true}}, 1124},
        {16273, "Exercise  Not Found", {}, 0},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.error);
        host.ScriptExPlRefusal(4000, r.error, 2);
        // The count before sending is also the index of the refusal: with 2 answers heard so far,
        // the next one is got[2].
        const size_t before = page.received.size();
        Send(rec, 4000);
        got = answers(before + 1);
        ASSERT_GT(got.size(), before);
        sheet.calls.clear();
        // A new helper for each refusal starts without a focus. A shared one could carry 1124 over
        // from 16533 to 16273, which expects 0.
        CExPlHostHelperFO fresh(&sheet);
        const std::string& answer = got[before].data;
        EXPECT_EQ(0, fresh.HandleAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), &text));
        EXPECT_EQ(r.text, text);
        EXPECT_EQ(r.calls, sheet.calls);
        EXPECT_EQ(r.focus, fresh.Focus());
    }
}

}  // namespace
