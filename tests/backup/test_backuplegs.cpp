// Spread orders and exercise requests in the backup: sent by the dealer to the test host through
// the order and exercise helpers, stored by the real dispatcher, copied by a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/backup/backup_run.h"
#include "tests/orders/spread_fixture.h"
#include "tests/positions/expl_fixture.h"

namespace {

using namespace backuptest;
namespace fs = std::filesystem;

// The number is searched as it is printed, right-aligned in 16 columns. A short number therefore
// carries its leading blanks and cannot match the tail of a longer one. With no match the result
// is an empty string, which the callers' field counts or golden lines then report.
std::string SpreadLineOf(const std::vector<std::string>& lines, double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%16.0f", number);
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return l;
    return {};
}

// A spread's golden line with the host's values put in: {N} its number, {X1} to {X3} its legs'
// expiry dates, {M} and {E} its last change and entry.
std::string SpreadGolden(std::string text, const ldb_spd_order_info& row) {
    // Gives date and time in two separate buffers, joined here by one blank as the line has them.
    auto at = [](int32_t seconds) {
        char date[16] = {}, time[16] = {};
        CUtility::FormatDateTimeShort(seconds, date, time, TRUE);
        return std::string(date) + " " + time;
    };
    // Passing nullptr for the time asks for the date alone.
    auto day = [&](int leg) {
        char date[16] = {};
        CUtility::FormatDateTime(GetSpreadLeg(row, leg).lExpiryDate, date, nullptr);
        return std::string(date);
    };
    char number[32];
    std::snprintf(number, sizeof number, "%16.0f", row.dOrderNumber);
    // Every value is worked out up front, whatever the text uses: for a two-leg row day(2) still
    // reads leg index 2, and the result is dropped because the text has no {X3}.
    const std::pair<const char*, std::string> values[] = {{"{N}", number},    {"{X1}", day(0)},
                                                          {"{X2}", day(1)},   {"{X3}", day(2)},
                                                          {"{M}", at(row.lLastModified)}, {"{E}", at(row.lEntryDateTime)}};
    // Each key is replaced until none is left. The loop ends because no value contains a key in
    // braces.
    for (const auto& [key, value] : values)
        for (size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, std::strlen(key), value);
    return text;
}

// Prepares a target folder below the runtime root and answers every message box with IDOK, so a
// run needs nobody at the screen. Adds an option contract to the spread fixture's futures, for the
// tests that filter by instrument, option type or strike.
class SpreadBackupTest : public spreadtest::SpreadAppTest {
protected:
    void SetUp() override {
        SpreadAppTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        folder = (platform::RuntimeRoot() / "chosen").string();
        fs::create_directories(folder);
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    }
    void TearDown() override {
        // The hook outlives the test object unless it is cleared. A test may also have put in its
        // own hook that captures locals, which are gone by now.
        platform::SetMessageBoxHook(nullptr);
        SpreadAppTest::TearDown();
    }
    // An option of strike 2.30, for the criteria's strike "2.3".
    void BeforeLogOn() override {
        // Token 0 means that nothing is chosen yet, so the first contract whose instrument begins
        // with "OPT" is kept and later ones are passed over.
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("OPT", 0) == 0 && option.token == 0) option = c;
        ASSERT_NE(option.token, 0);
        // The strike is set in both the local copy and the host's market. Orders are built from
        // the local copy, so the two must agree.
        option.strike = 230;
        host.EditMarket([&](testhost::HostMarket& m) { m.FindContract(option.token)->strike = 230; });
    }
    // The spread numbers of a run's file, in file order.
    std::vector<double> Numbers() const {
        // Takes the second field of each line; strtod skips the blanks that pad the number. A line
        // with fewer than two fields makes at() throw and fails the test.
        std::vector<double> out;
        for (const std::string& l : SplitLines(ReadBytes(fs::path(folder) / "SPREADCO.TXT")))
            out.push_back(std::strtod(Fields(l).at(1).c_str(), nullptr));
        return out;
    }
    std::string folder;
    testhost::ContractLine option;
};

TEST_F(SpreadBackupTest, EachKindOfSpreadOrderHasItsLine) {
    // Prices are sent in hundredths: the difference 5 is expected in the file as 0.05, and a leg
    // price of 10050 as 100.50.
    const double spread = Send(Spread(1, 100, 5), 2124);
    const double twoLegs = Send(Combination({{1, 10000}, {2, 10050}}, 100), 2125);
    const double threeLegs = Send(Combination({{1, 10000}, {2, 10050}, {1, 10100}}, 100), 2126);
    ASSERT_NE(spread, 0);
    ASSERT_NE(twoLegs, 0);
    ASSERT_NE(threeLegs, 0);
    // Only the last order is waited for, as the other two were sent before it.
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(threeLegs).dOrderNumber == threeLegs; }));

    ASSERT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 0);
    const std::vector<std::string> lines = SplitLines(ReadBytes(fs::path(folder) / "SPREADCO.TXT"));
    const std::vector<std::string> one = Fields(SpreadLineOf(lines, spread));
    const std::vector<std::string> two = Fields(SpreadLineOf(lines, twoLegs));
    const std::vector<std::string> three = Fields(SpreadLineOf(lines, threeLegs));
    // The counts differ by kind. A third leg adds 16 fields to the 50 of a two-leg line, at
    // indexes 50 to 65, so its price is at 62 and its cover text at 65.
    ASSERT_EQ(one.size(), 45u) << SpreadLineOf(lines, spread);
    ASSERT_EQ(two.size(), 50u) << SpreadLineOf(lines, twoLegs);
    ASSERT_EQ(three.size(), 66u) << SpreadLineOf(lines, threeLegs);
    EXPECT_EQ(one[0], "1 ");
    EXPECT_EQ(two[0], "2 ");
    EXPECT_EQ(three[0], "3 ");
    // Futures against futures: no strikes, no option types.
    for (size_t at : {6u, 7u}) EXPECT_EQ(one[at], at == 6 ? std::string(11, ' ') : "  ");
    EXPECT_EQ(one[32], futures[1].instrument);
    EXPECT_EQ(one[35], std::string(11, ' '));
    // The spread's first leg buys, so its second sells: the difference keeps the sign it was sent with.
    EXPECT_EQ(one[41], "       0.05");
    // In a plain spread's line this text is at index 25, while the combinations' lines have it at
    // 26. Indexes can't be carried over from one kind to the other.
    EXPECT_EQ(one[25], "CLIAB12   ");
    EXPECT_EQ(one[26], "PARTICIPANT ");
    EXPECT_EQ(one[30], "SPREAD NOTE             ");
    // The combinations' leg prices are written without their signs.
    EXPECT_EQ(two[21], " 100.00      ");
    EXPECT_EQ(two[46], " 100.50      ");
    EXPECT_EQ(three[62], " 101.00      ");
    EXPECT_EQ(three[65], "UNCOVER");

    // Whole lines: a two-leg order ends with leg 2's cover text; a three-leg order's line goes
    // on after a comma with leg 3.
    const std::string head =
        ",5 ,FUTIDX,ALPHA     ,{X1},           ,  ,ALPHA FUT 0              ,1 ,RL ,1 ,25   ,1  ,1,0        ,0        "
        ",100      ,100      ,0        ,0, 100.00      ,M0001,0,1,1,CLIAB12   ,PARTICIPANT ,OPEN ,UNCOVER,{M},SPREAD NOTE "
        "            ,{E},FUTIDX,ALPHA     ,{X2},           ,  ,ALPHA FUT 1              ,25   ,2,0        ,0        "
        ",100      ,100      ,0        , 100.50      ,0,OPEN ,UNCOVER";
    const std::string bytes = ReadBytes(fs::path(folder) / "SPREADCO.TXT");
    const struct {
        double number;
        std::string line;
    } whole[] = {
        {twoLegs, "2 ,{N}" + head + "\n"},
        {threeLegs, "3 ,{N}" + head +
                        ",FUTIDX,BETA      ,{X3},           ,  ,BETA FUT 0               ,1,0        ,0        ,100      "
                        ",100      ,0        , 101.00      ,0,OPEN ,UNCOVER\n"},
    };
    for (const auto& w : whole) {
        // The placeholders are filled from the stored row, because the number and times are not
        // known until the order has been stored.
        const std::string want = SpreadGolden(w.line, StoredSpread(w.number));
        EXPECT_EQ(SpreadLineOf(lines, w.number) + "\n", want);
        // The added line break in front and the one that ends the golden text tie the match to a
        // whole line of the raw bytes, which the split lines alone would not prove.
        EXPECT_NE(("\n" + bytes).find("\n" + want), std::string::npos) << want;
    }
}

TEST_F(SpreadBackupTest, TheCriteriaMatchAnyLegByItsBeginning) {
    const double futuresOnly = Send(Spread(1, 100, 5), 2124);
    // Starts as two futures legs; the second is then replaced by the option, on the same side and
    // with the same quantity and price.
    MULTI_LEG_ORDER withOption = Combination({{1, 10000}, {2, 500}}, 100);
    withOption.Legs[1] = Leg(option, 2, 100, 500);
    const double optionLeg = Send(withOption, 2125);
    ASSERT_NE(futuresOnly, 0);
    ASSERT_NE(optionLeg, 0);
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(optionLeg).dOrderNumber == optionLeg; }));
    // Makes sure the strike reached the stored row; otherwise the "2.3" case below could fail for
    // a reason that has nothing to do with the filter.
    ASSERT_EQ(GetSpreadLeg(StoredSpread(optionLeg), 1).lStrikePrice, 230);

    // "ALL", "XX" and an empty strike leave their criterion open, as the first case shows. Each
    // later case narrows one of them. "2.31" would be 231 hundredths, which neither spread has on
    // a leg.
    const struct {
        const char* what;
        const char* instrument;
        const char* optionType;
        const char* strike;
        std::vector<double> spreads;
    } cases[] = {
        {"any contract", "ALL", "XX", "", {futuresOnly, optionLeg}},
        {"\"OPT\" begins the option leg's instrument", "OPT", "XX", "", {optionLeg}},
        {"\"FUT\" begins a leg of both", "FUT", "XX", "", {futuresOnly, optionLeg}},
        {"\"A\" begins \"ALL\": any option type", "ALL", "A", "", {futuresOnly, optionLeg}},
        {"the option leg's type", "ALL", option.optionType.c_str(), "", {optionLeg}},
        {"strike \"2.3\" is 230 hundredths", "ALL", "XX", "2.3", {optionLeg}},
        {"strike \"2.31\"", "ALL", "XX", "2.31", {}},
    };
    for (const auto& c : cases) {
        BACKUP_CRITERIA k = AnyRecord();
        SetBackupText(k.cInstrument, c.instrument);
        SetBackupText(k.cOptionType, c.optionType);
        SetBackupText(k.cStrikePrice, c.strike);
        // Without this, a run that writes no file would leave the previous case's numbers to be
        // read, and the last case expects none.
        fs::remove(fs::path(folder) / "SPREADCO.TXT");
        RunBackup(folder, OnlyCategories({kBackupSpread}), k);
        EXPECT_EQ(Numbers(), c.spreads) << c.what;
    }
}

TEST_F(SpreadBackupTest, ALegLookupRefusedOnItsLockFailsTheSpreadAsAMissingLegDoes) {
    const double spread = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(spread, 0);
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(spread).dOrderNumber == spread; }));
    int reads = 0;
    // Returning nullopt lets the real lookup go on, while a value takes the place of its result.
    // The second read is the one for the spread's second leg, so the first leg is still found.
    CFOOnlineBackup::SetContractReadForTests([&](const std::string&) -> std::optional<int> {
        return ++reads == 2 ? std::optional<int>(-3) : std::nullopt;
    });
    // EXPECT rather than ASSERT, so that a mismatch still reaches the reset of the hook below,
    // which holds a reference to the local counter.
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 46);
    CFOOnlineBackup::SetContractReadForTests(nullptr);
    // Exactly two reads: the refused lookup is not tried again.
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "SPREADCO.TXT"));
    // Without the refusal the same spread is backed up.
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 0);
}

TEST_F(SpreadBackupTest, ALegMissingFromTheMasterLeavesTheSpreadFileEmpty) {
    const double kept = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(kept, 0);
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(kept).dOrderNumber == kept; }));
    // A spread whose second leg the master no longer knows: the host cannot make that one.
    ldb_spd_order_info orphan = StoredSpread(kept);
    // A number of its own makes this a second spread beside the kept one, not another state of it.
    orphan.dOrderNumber = kept + 1000;
    // The leg is a copy, so the changed symbol counts only once SetSpreadLeg has written it back
    // to the row.
    SPD_LEG leg = GetSpreadLeg(orphan, 1);
    std::snprintf(leg.cSymbol, sizeof leg.cSymbol, "%s", "NOSUCH");
    SetSpreadLeg(orphan, 1, leg);
    // Written straight to the database, past the host and the dispatcher.
    ASSERT_EQ(gApp.m_pDB->AddSpdOrderTradeRecord(&orphan, 1), 0);
    std::vector<std::string> boxes;
    // Takes the place of the fixture's hook and keeps the texts; comparing the whole list below
    // also proves that just one box came up.
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 46);
    EXPECT_EQ(boxes, std::vector<std::string>{"No spread satisfies given parameters. Not creating backup for spread."});
    // The kept spread has both its legs in the master, yet it is not written either: one spread
    // with a missing leg fails the whole category.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "SPREADCO.TXT"));
}

// Does for exercise requests what the spread fixture does for spreads: a target folder, and
// message boxes answered with IDOK until TearDown clears the hook.
class ExerciseBackupTest : public expltest::ExPlFixture {
protected:
    void SetUp() override {
        ExPlFixture::SetUp();
        if (HasFatalFailure()) return;
        folder = (platform::RuntimeRoot() / "chosen").string();
        fs::create_directories(folder);
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        ExPlFixture::TearDown();
    }
    std::string folder;
};

TEST_F(ExerciseBackupTest, OnlyTheCurrentStateOfARequestHasALine) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 100, ExPlOwner::Pro);
    Send(rec, 4000);
    ASSERT_TRUE(PumpUntil([&] { return LastNumber() != 0; }));
    // With the number filled in, the following sends change this request instead of making
    // another.
    rec.dExPLNumber = LastNumber();
    for (int32_t quantity : {150, 200}) {
        rec.lQuantity = quantity;
        // Counted before sending, so the wait ends only when this change has added a state. The
        // request and its two changes make the three states checked below.
        const size_t states = Stored(rec.dExPLNumber).size();
        Send(rec, 4005);
        ASSERT_TRUE(PumpUntil([&] { return Stored(rec.dExPLNumber).size() > states; }));
    }
    ASSERT_EQ(Stored(rec.dExPLNumber).size(), 3u);

    ASSERT_EQ(RunBackup(folder, OnlyCategories({kBackupExercise}), AnyRecord()), 0);
    const std::vector<std::string> lines = SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT"));
    // Three stored states give one line, and its quantity of 200 is that of the last change.
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 20u) << lines[0];
    char number[32];
    std::snprintf(number, sizeof number, "E%13.0f", rec.dExPLNumber);
    // "E" and 13 columns make 14 characters, padded with blanks to 16. A longer number is not cut,
    // since the length kept is never below that of the number itself.
    EXPECT_EQ(f[0], (std::string(number) + "   ").substr(0, std::max<size_t>(16, std::strlen(number))));
    EXPECT_EQ(f[1], "1 ");
    EXPECT_EQ(f[2], "2 ");  // modified
    EXPECT_EQ(f[10], "200      ");
    EXPECT_EQ(f[16].size(), 20u);  // the host's answer time
    EXPECT_EQ(f[18], "Nil" + std::string(27, ' '));

    // Position liquidation alone: no exercise line, and its own file stays empty.
    BACKUP_CATEGORIES liquidation = OnlyCategories({kBackupLiquidation});
    EXPECT_EQ(RunBackup(folder, liquidation, AnyRecord()), 48);
    // Only "Don't Exercise Request" chosen: the exercise request is left out.
    BACKUP_CATEGORIES dontExercise = OnlyCategories({kBackupExercise});
    dontExercise[kBackupExercise].nOptionA = 0;
    EXPECT_EQ(RunBackup(folder, dontExercise, AnyRecord()), 47);
    // A run that finds nothing to write leaves the lines of the earlier backup as they were.
    EXPECT_EQ(SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT")), lines);

    // The request's contract can be read by the filter but not for its line: the run reports the
    // exercise category, not a backup taken, and keeps the last file.
    int reads = 0;
    // Read 1 is the filter's and passes through; read 2, for the line, is refused with -3.
    CFOOnlineBackup::SetContractReadForTests([&](const std::string&) -> std::optional<int> {
        return ++reads == 2 ? std::optional<int>(-3) : std::nullopt;
    });
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupExercise}), AnyRecord()), 47);
    CFOOnlineBackup::SetContractReadForTests(nullptr);
    EXPECT_EQ(SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT")), lines);
}

TEST_F(ExerciseBackupTest, EachChoiceOfTheExerciseCategoryTakesItsKindOfRequest) {
    const auto options = Contracts("OPTIDX");
    LogOn();
    std::vector<double> numbers;
    for (int16_t choice : {1, 2}) {  // exercise, don't exercise
        EXPL_ENTRY_DATA rec = Entry(options[0], kExPlKindExercise, 100, ExPlOwner::Pro);
        rec.iExerciseChoice = choice;
        // The second request's wait would otherwise end at once on the first request's number.
        const double before = LastNumber();
        Send(rec, 4000);
        ASSERT_TRUE(PumpUntil([&] { return LastNumber() != 0 && LastNumber() != before; }));
        numbers.push_back(LastNumber());
    }
    // Skips the leading "E" and stops before the comma, so "E           12  ,1 " gives 12. The
    // numbers are sorted, so the "both" case relies on the later request having the higher number.
    auto requestNumbers = [&] {
        std::vector<double> out;
        for (const std::string& l : SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT")))
            out.push_back(std::strtod(l.substr(1, l.find(',') - 1).c_str(), nullptr));
        std::sort(out.begin(), out.end());
        return out;
    };
    const struct {
        const char* what;
        int exercise, dontExercise;
        std::vector<double> requests;
    } cases[] = {
        {"Exercise Request", 1, 0, {numbers[0]}},
        {"Don't Exercise Request", 0, 1, {numbers[1]}},
        {"both", 1, 1, {numbers[0], numbers[1]}},
    };
    for (const auto& c : cases) {
        BACKUP_CATEGORIES categories = OnlyCategories({kBackupExercise});
        categories[kBackupExercise].nOptionA = c.exercise;
        categories[kBackupExercise].nOptionB = c.dontExercise;
        // Each case must read only what its own run wrote.
        fs::remove(fs::path(folder) / "EXOP.TXT");
        EXPECT_EQ(RunBackup(folder, categories, AnyRecord()), 0) << c.what;
        EXPECT_EQ(requestNumbers(), c.requests) << c.what;
    }
}

}  // namespace
