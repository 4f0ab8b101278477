// A terminal killed in the middle of an offline order run: the next terminal in the same home
// loads the run's result file with the lines that went unselected, is told at Send that the last
// run did not end and which lines went (its file kept), and then sends only the lines that had not
// gone. Each terminal is this test program run again as a child process (one session of the
// offline sheet's fixture each, with a test host of its own), killed by the parent with SIGKILL.
#include <gtest/gtest.h>

#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/wire.h"
#include "tests/common/child_session.h"
#include "tests/common/temp_home.h"
#include "tests/offline/offline_sheet_fixture.h"
#include "wire/orderrequest.h"

namespace {

using namespace offlinetest;
using childsession::Transcript;

constexpr const char* kHomeVariable = "ZORTCO_OFFLINE_RUN_HOME";
constexpr const char* kTag = "offline-run: ";
// A deadline against a hang, not a timed assertion: a sanitizer build logs on slowly.
constexpr int kDeadlineMs = 120000;
// Six lines; the first terminal is killed while the fourth awaits its answer.
constexpr int kLines = 6;
constexpr int kKilledAt = 4;

// Line n (from 0) at a price of its own, so that the host's requests name their lines.
std::string PriceOf(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "100.%02d", 5 * n);
    return text;
}

// One terminal in the home the parent names (skipped when run on its own).
class OfflineRunSession : public OfflineSheetFixture {
protected:
    OfflineRunSession() { childsession::UseSharedHome(kHomeVariable, home.path()); }
    void SetUp() override {
        if (!Child()) GTEST_SKIP() << "a child of OfflineRunAcrossAKill";
        OfflineSheetFixture::SetUp();
    }
    void TearDown() override {
        if (Child()) OfflineSheetFixture::TearDown();
    }
    // The second terminal finds the account the first one added in the home they share.
    void AddClients() override {
        ldb_client_info held{};
        if (gApp.m_pDB->ReadClientOfAccount("CLIENT1", 1, &held) != 0) OfflineSheetFixture::AddClients();
    }
    static bool Child() { return std::getenv(kHomeVariable) != nullptr; }
    static void Say(const std::string& line) { childsession::Say(kTag, line); }
    bool WaitHeld(size_t n) {
        return PumpUntil([&] { return host.HeldNewOrderRequests() == n; });
    }
};

TEST_F(OfflineRunSession, SendsUntilKilled) {
    std::vector<ORDER_INFO> lines;
    for (int n = 0; n < kLines; ++n) lines.push_back(Line(Futures(0), PriceOf(n)));
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", lines));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    for (int n = 1; n < kKilledAt; ++n) {
        ASSERT_TRUE(WaitHeld(1)) << n;
        host.HoldNewOrderAnswers(false);
        host.HoldNewOrderAnswers(true);
    }
    // The last line went and awaits its answer: the parent kills this terminal now.
    ASSERT_TRUE(WaitHeld(1));
    ASSERT_EQ(NewOrders().size(), static_cast<size_t>(kKilledAt));
    Say("sent " + std::to_string(kKilledAt));
    childsession::WaitToBeKilled();
}

TEST_F(OfflineRunSession, SendsTheRestAfterAKill) {
    ASSERT_TRUE(OpenSheet());
    Load(ResultFile());
    std::string selected;
    for (int row : list->Selected(IDC_OFL_LIST)) selected += std::to_string(row) + " ";
    Say("selected " + selected);
    platform::ClearMessageBoxRecords();
    list->Click(IDC_OFL_SEND);
    Settle();
    for (const auto& box : platform::MessageBoxRecords()) Say("told " + box.text);
    Say("status " + Status());
    Say("kept " + std::string(std::filesystem::exists(ResultFile("offlnres_unfinished.txt")) ? "yes" : "no"));
    ASSERT_TRUE(SendAll());
    for (const testhost::Bytes& r : NewOrders())
        Say("price " + std::to_string(static_cast<int32_t>(ReadBE32(r.data() + orderreq::kPrice))));
    Say("end");
}

std::string Read(QProcess& child, const std::string& what) {
    return childsession::ReadUntil(child, kTag, what, kDeadlineMs);
}

TEST(OfflineRunAcrossAKill, TheNextSendTellsWhatWentAndSendsOnlyTheRest) {
    TempHome shared;
    {
        QProcess first;
        childsession::Start(first, {{kHomeVariable, shared.path().string()}}, "OfflineRunSession.SendsUntilKilled");
        ASSERT_TRUE(first.waitForStarted(kDeadlineMs));
        const std::string sent = Read(first, "sent ");
        first.kill();  // SIGKILL, while the last line awaits its answer
        first.waitForFinished(kDeadlineMs);
        ASSERT_EQ(sent, std::to_string(kKilledAt)) << Transcript() << first.readAllStandardError().toStdString();
    }

    QProcess next;
    childsession::Start(next, {{kHomeVariable, shared.path().string()}}, "OfflineRunSession.SendsTheRestAfterAKill");
    ASSERT_TRUE(next.waitForStarted(kDeadlineMs));
    std::string expectSelected;
    for (int row = kKilledAt; row < kLines; ++row) expectSelected += std::to_string(row) + " ";
    EXPECT_EQ(Read(next, "selected "), expectSelected.substr(0, expectSelected.size() - 1))
        << "the lines that went stay unselected" << Transcript();
    const std::string told = Read(next, "told ");
    EXPECT_NE(told.find("did not end"), std::string::npos) << told;
    EXPECT_NE(told.find("Lines 1-" + std::to_string(kKilledAt) + " "), std::string::npos) << told;
    EXPECT_NE(told.find("offlnres_unfinished.txt"), std::string::npos) << told;
    EXPECT_EQ(Read(next, "status "), "Last run did not end: its results are kept");
    EXPECT_EQ(Read(next, "kept "), "yes");
    std::vector<int32_t> prices;
    for (std::string p; !(p = Read(next, "price ")).empty();) prices.push_back(std::stoi(p));
    next.waitForFinished(kDeadlineMs);
    std::vector<int32_t> expected;
    for (int n = kKilledAt; n < kLines; ++n) expected.push_back(10000 + 5 * n);
    EXPECT_EQ(prices, expected) << "only the lines that had not gone go" << Transcript()
                                << next.readAllStandardError().toStdString();
}

}  // namespace
