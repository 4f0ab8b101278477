// The checks of an exercise request against the master the logon downloaded.
#include "positions/expl.h"
#include "tests/positions/expl_fixture.h"

namespace {

using expltest::kDay;

// The tests edit the host's contracts before LogOn, because the checks read the copy of the master
// that the logon downloads; a later edit would not be in that copy.
class ExPlChecksTest : public expltest::ExPlFixture {};

struct RecordingSheet : IExPlControls {
    std::vector<std::tuple<int, int, bool>> calls;
    void EnableControlRange(int first, int last, bool enable) override { calls.emplace_back(first, last, enable); }
};

TEST_F(ExPlChecksTest, EachCheckRefusesWithItsTextAndFocus) {
    const auto options = Contracts("OPTIDX");
    const auto futures = Contracts("FUTIDX");
    // Options 0 to 5 each get a variation of their own below, so a master with fewer than six
    // would be indexed past its end.
    ASSERT_GE(options.size(), 6u);
    ASSERT_FALSE(futures.empty());
    // Every option may be exercised today unless a case says otherwise; lot 25 above a base of 50.
    for (const auto& o : options)
        EditContract(o.token, [&](testhost::ContractLine& c) {
            c.exerciseFlags[0] = 'Y';
            c.exerciseStart = today - 5 * kDay;
            c.exerciseEnd = today + 5 * kDay;
            c.minimumLot = 50;
            c.regularLot = 25;
        });
    // The window includes its last day: this option ends today and must pass, while the next one
    // ended yesterday and must be refused.
    EditContract(options[0].token, [&](testhost::ContractLine& c) { c.exerciseEnd = today; });
    EditContract(options[1].token, [&](testhost::ContractLine& c) {
        c.exerciseStart = today - 2 * kDay;
        c.exerciseEnd = today - kDay;
    });
    // Both dates lie in the past, so the expulsion is over and the option passes; option 3 is
    // given an expulsion alone.
    EditContract(options[2].token, [&](testhost::ContractLine& c) {
        c.expulsionDate = today - 2 * kDay;
        c.readmissionDate = today - kDay;
    });
    EditContract(options[3].token, [&](testhost::ContractLine& c) { c.expulsionDate = today - kDay; });
    // With no lot of its own the contract falls back to the session's default lot, which accepts
    // 50 and refuses 60 below.
    EditContract(options[4].token, [&](testhost::ContractLine& c) { c.regularLot = 0; });
    EditContract(options[5].token, [&](testhost::ContractLine& c) { c.exerciseFlags[0] = 'N'; });
    LogOn();
    const std::string own = OwnMember();
    const std::string participant = market.participants.at(0).id;

    struct Case {
        const char* name;
        EXPL_ENTRY_DATA rec;
        int passes;
        std::string text;
        int focus;
    };
    auto exercise = [&](size_t i, int32_t qty) { return Entry(options[i], kExPlKindExercise, qty, ExPlOwner::Pro); };
    // The record is taken by value, so a case can change one field without touching the record it
    // started from.
    auto with = [](EXPL_ENTRY_DATA e, const std::function<void(EXPL_ENTRY_DATA&)>& f) {
        f(e);
        return e;
    };
    // The symbol does not exist, yet the expected refusal is the one for futures; if the lookup
    // came first, the text would be Invalid Contract.
    const EXPL_ENTRY_DATA unknownFuture = with(Entry(futures[0], kExPlKindExercise, 50, ExPlOwner::Pro),
                                               [](EXPL_ENTRY_DATA& e) { std::strcpy(e.cSymbol, "NOSUCH"); });
    // A quantity must be the base plus whole lots. With base 50 and lot 25, 75 passes as 50 + 25;
    // 60 leaves 10 over; 25 is a whole lot but lies below the base. Option 4 has no lot, and its
    // refusal of 60 puts the focus on 1040 instead of 1113.
    const std::vector<Case> cases = {
        {"futures exercise, before any lookup", unknownFuture, 0, "Exercise not allowed for futures security", 1040},
        {"unknown option", with(exercise(0, 50), [](EXPL_ENTRY_DATA& e) { std::strcpy(e.cSymbol, "NOSUCH"); }), 0,
         "Invalid Contract", 1040},
        {"last day of the window", exercise(0, 50), 1, "", 0},
        {"the day after the window", exercise(1, 50), 0, "Exercise Request after Exercise End Date is not Possible", 1040},
        {"expelled and readmitted", exercise(2, 50), 1, "", 0},
        {"expelled, not readmitted", exercise(3, 50), 0, "Security/Contract has been expelled.", 1040},
        {"exercise not allowed", exercise(5, 50), 0, "Exercise not allowed for this security", 1040},
        {"quantity 0", exercise(0, 0), 0, "QUANTITY must be entered.", 1113},
        {"base quantity", exercise(0, 50), 1, "", 0},
        {"base and one lot", exercise(0, 75), 1, "", 0},
        {"off the lot", exercise(0, 60), 0, "Quantity should be a multiple of Regular Lot.", 1113},
        {"below the base", exercise(0, 25), 0, "Quantity should be a multiple of Regular Lot.", 1113},
        {"one session lot without a contract lot", exercise(4, 50), 1, "", 0},
        {"off the session lot", exercise(4, 60), 0, "Quantity should be a multiple of Regular Lot.", 1040},
        {"pro exercise without account", exercise(0, 50), 1, "", 0},
        {"client exercise without account", Entry(options[0], kExPlKindExercise, 50, ExPlOwner::Client), 0,
         "Account number must be entered", 1100},
        {"pro liquidation without account", Entry(futures[0], kExPlKindLiquidation, 50, ExPlOwner::Pro), 0,
         "Account number must be entered", 1100},
        {"client account of the own member", Entry(options[0], kExPlKindExercise, 50, ExPlOwner::Client, own), 0,
         "Client Account Number cannot be trading member's own Trading Member Id.", 1110},
        {"client with account", Entry(options[0], kExPlKindExercise, 50, ExPlOwner::Client, "ACC01"), 1, "", 0},
        {"own member as participant", exercise(0, 50), 1, "", 0},
        {"known participant", with(exercise(0, 50), [&](EXPL_ENTRY_DATA& e) {
             std::snprintf(e.cParticipant, sizeof e.cParticipant, "%s", participant.c_str());
         }), 1, "", 0},
        {"unknown participant", with(exercise(0, 50), [](EXPL_ENTRY_DATA& e) { std::strcpy(e.cParticipant, "ZZ999"); }),
         0, "Participant is Invalid.", 1124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExPL checks;
        EXPL_ENTRY_DATA rec = c.rec;
        ldb_security_info sec{};
        int code = 0;
        const bool proprietary = OwnerFromEntryCode(rec.iOwner) == ExPlOwner::Pro;
        // The entry page's order: contract, quantity, account, participant.
        const int passed = checks.CheckContract(rec, &sec) && checks.CheckQuantity(rec.lQuantity, sec, &code) &&
                           checks.CheckAccount(rec) && checks.CheckParticipant(rec, proprietary);
        int focus = 0;
        std::string text;
        // The && chain stops at the first refusal, so the message taken here belongs to the check
        // that failed and no later check can replace it.
        checks.TakeMessage(&focus, &text);
        EXPECT_EQ(c.passes, passed);
        EXPECT_EQ(c.text, text);
        if (!c.passes) {
            EXPECT_EQ(c.focus, focus);
        }
        // Taking the message also clears it, so that one refusal is not shown again after the next
        // check.
        EXPECT_TRUE(checks.Message().empty());
    }
}

TEST_F(ExPlChecksTest, TheContractCheckPutsTheMastersStrikeInTheRecord) {
    const auto options = Contracts("OPTIDX");
    EditContract(options[0].token, [](testhost::ContractLine& c) { c.exerciseFlags[0] = 'Y'; });
    LogOn();
    EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindLiquidation, 50, ExPlOwner::Client, "ACC01");
    ldb_security_info sec{};
    CExPL checks;
    ASSERT_EQ(1, checks.CheckContract(rec, &sec)) << checks.Message();
    EXPECT_EQ(options[0].token, sec.lToken);
    // The record gets the strike as plain digits in paise, without a point: 15500.25 would be
    // written as 1550025.
    EXPECT_EQ(std::to_string(options[0].strike), rec.cStrike);
}

TEST_F(ExPlChecksTest, QuantityCodesAndAFailedParticipantOnTheSheetsControls) {
    const auto options = Contracts("OPTIDX");
    EditContract(options[0].token, [](testhost::ContractLine& c) { c.regularLot = 0; });
    host.SetSystemInfo([] {
        testhost::SystemInfoValues v;
        v.defaultLot = 0;  // neither the contract nor the session has a lot
        return v;
    }());
    LogOn();
    EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 50, ExPlOwner::Client, "ACC01");
    ldb_security_info sec{};
    RecordingSheet sheet;
    CExPL checks(&sheet);
    int code = 0;
    // Quantity 0 is refused before any lot is looked at, so an empty sec is enough here; its code
    // 1566 differs from the 529 of a lot mismatch.
    EXPECT_EQ(0, checks.CheckQuantity(0, sec, &code));
    EXPECT_EQ(1566, code);
    ASSERT_EQ(1, checks.LookupContract(rec, &sec));
    // With both lots at 0 there is nothing to divide by, so the check must refuse 50 rather than
    // compute a remainder.
    EXPECT_EQ(0, checks.CheckQuantity(50, sec, &code));
    EXPECT_EQ(529, code);
    EXPECT_EQ("Quantity should be a multiple of Regular Lot.", checks.Message());

    // A participant that fails for a client request opens the fields for correction and closes
    // 1110. The order is compared too: 1110 comes last, after both enabling calls.
    EXPECT_EQ(0, checks.ValidateParticipant("ZZ999", false));
    EXPECT_EQ((std::vector<std::tuple<int, int, bool>>{{1113, 1122, true}, {1100, 1100, true}, {1110, 1110, false}}),
              sheet.calls);
}

TEST_F(ExPlChecksTest, AClearingMemberNamesAParticipantAndItIsCheckedOnlyForHisOwnTMId) {
    // The host's corporate manager of M0001, of a member of type 4.
    testhost::SignOnValues values;
    values.memberCategory = 4;
    host.SetSignOnValues(20, values);
    const auto options = Contracts("OPTIDX");
    LogOnAs("20", "Corp@020");
    // Without this guard a logon that lost the category would run the cases below under the rules
    // for another member type.
    ASSERT_EQ(4, gApp.m_MarketSession[1].MemberType());
    const std::string own = OwnMember();
    struct Case {
        const char* name;
        std::string tm, participant;
        int passes;
    };
    // A clearing member must name a participant, so the empty one fails. The unknown ZZ999 fails
    // with the own TM id and passes with M0002, which shows that the lookup depends on the TM id.
    const std::vector<Case> cases = {
        {"no participant", own, "", 0},
        {"the own member as participant", own, own, 1},
        {"an unknown participant of the own TM id", own, "ZZ999", 0},
        {"a known participant of the own TM id", own, market.participants.at(0).id, 1},
        {"another TM id: not checked further", "M0002", "ZZ999", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 50, ExPlOwner::Pro);
        std::snprintf(rec.cTMId, sizeof rec.cTMId, "%s", c.tm.c_str());
        std::snprintf(rec.cParticipant, sizeof rec.cParticipant, "%s", c.participant.c_str());
        CExPL checks;
        EXPECT_EQ(c.passes, checks.CheckParticipant(rec, true));
        if (!c.passes) {
            EXPECT_EQ("Participant is Invalid.", checks.Message());
            EXPECT_EQ(1124, checks.Focus());
        }
    }
}

}  // namespace
