// Spread orders and exercise requests in the backup: sent by the dealer to the test host through
// the order and exercise helpers, stored by the real dispatcher, copied by a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/onlinebackup.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/backup/backup_run.h"
#include "tests/orders/spread_fixture.h"
#include "tests/positions/expl_fixture.h"

namespace {

using namespace backuptest;
namespace fs = std::filesystem;

std::string SpreadLineOf(const std::vector<std::string>& lines, double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%16.0f", number);
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return l;
    return {};
}

class SpreadBackupTest : public spreadtest::SpreadAppTest {
protected:
    void SetUp() override {
        SpreadAppTest::SetUp();
        if (HasFatalFailure()) return;
        folder = (platform::RuntimeRoot() / "chosen").string();
        fs::create_directories(folder);
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        SpreadAppTest::TearDown();
    }
    std::string folder;
};

TEST_F(SpreadBackupTest, EachKindOfSpreadOrderHasItsLine) {
    const double spread = Send(Spread(1, 100, 5), 2124);
    const double twoLegs = Send(Combination({{1, 10000}, {2, 10050}}, 100), 2125);
    const double threeLegs = Send(Combination({{1, 10000}, {2, 10050}, {1, 10100}}, 100), 2126);
    ASSERT_NE(spread, 0);
    ASSERT_NE(twoLegs, 0);
    ASSERT_NE(threeLegs, 0);
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(threeLegs).dOrderNumber == threeLegs; }));

    ASSERT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 0);
    const std::vector<std::string> lines = SplitLines(ReadBytes(fs::path(folder) / "SPREADCO.TXT"));
    const std::vector<std::string> one = Fields(SpreadLineOf(lines, spread));
    const std::vector<std::string> two = Fields(SpreadLineOf(lines, twoLegs));
    const std::vector<std::string> three = Fields(SpreadLineOf(lines, threeLegs));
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
    EXPECT_EQ(one[25], "CLIAB12   ");
    EXPECT_EQ(one[26], "PARTICIPANT ");
    EXPECT_EQ(one[30], "SPREAD NOTE             ");
    // The combinations' leg prices are written without their signs.
    EXPECT_EQ(two[21], " 100.00      ");
    EXPECT_EQ(two[46], " 100.50      ");
    EXPECT_EQ(three[62], " 101.00      ");
    EXPECT_EQ(three[65], "UNCOVER");
}

TEST_F(SpreadBackupTest, ALegLookupRefusedOnItsLockFailsTheSpreadAsAMissingLegDoes) {
    const double spread = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(spread, 0);
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(spread).dOrderNumber == spread; }));
    int reads = 0;
    CFOOnlineBackup::SetContractReadForTests([&](const std::string&) -> std::optional<int> {
        return ++reads == 2 ? std::optional<int>(-3) : std::nullopt;
    });
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 46);
    CFOOnlineBackup::SetContractReadForTests(nullptr);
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
    orphan.dOrderNumber = kept + 1000;
    SPD_LEG leg = GetSpreadLeg(orphan, 1);
    std::snprintf(leg.cSymbol, sizeof leg.cSymbol, "%s", "NOSUCH");
    SetSpreadLeg(orphan, 1, leg);
    ASSERT_EQ(gApp.m_pDB->AddSpdOrderTradeRecord(&orphan, 1), 0);
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupSpread}), AnyRecord()), 46);
    EXPECT_EQ(boxes, std::vector<std::string>{"No spread satisfies given parameters. Not creating backup for spread."});
    EXPECT_FALSE(fs::exists(fs::path(folder) / "SPREADCO.TXT"));
}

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
    rec.dExPLNumber = LastNumber();
    for (int32_t quantity : {150, 200}) {
        rec.lQuantity = quantity;
        const size_t states = Stored(rec.dExPLNumber).size();
        Send(rec, 4005);
        ASSERT_TRUE(PumpUntil([&] { return Stored(rec.dExPLNumber).size() > states; }));
    }
    ASSERT_EQ(Stored(rec.dExPLNumber).size(), 3u);

    ASSERT_EQ(RunBackup(folder, OnlyCategories({kBackupExercise}), AnyRecord()), 0);
    const std::vector<std::string> lines = SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT"));
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 20u) << lines[0];
    char number[32];
    std::snprintf(number, sizeof number, "E%13.0f", rec.dExPLNumber);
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
    EXPECT_EQ(SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT")), lines);

    // The request's contract can be read by the filter but not for its line: the run reports the
    // exercise category, not a backup taken, and keeps the last file.
    int reads = 0;
    CFOOnlineBackup::SetContractReadForTests([&](const std::string&) -> std::optional<int> {
        return ++reads == 2 ? std::optional<int>(-3) : std::nullopt;
    });
    EXPECT_EQ(RunBackup(folder, OnlyCategories({kBackupExercise}), AnyRecord()), 47);
    CFOOnlineBackup::SetContractReadForTests(nullptr);
    EXPECT_EQ(SplitLines(ReadBytes(fs::path(folder) / "EXOP.TXT")), lines);
}

}  // namespace
