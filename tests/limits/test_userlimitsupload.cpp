// The limits upload on the user limits page: a file typed into the page's field, Upload clicked,
// one line a request against the test host, and the file as it comes back with each line's result.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "limits/userlimits.h"
#include "platform/paths.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;
namespace fs = std::filesystem;

constexpr double kUpTestLakh = kLimitUnitsPerLakh;

class UserLimitsUpload : public limitstest::UserLimitsPageFixture {
protected:
    // The page open and its upload controls enabled (after the user list came).
    void Open(int user = 20, const std::string& password = "Corp@020") {
        UserLimitsPageFixture::Open(user, password);
        // An ASSERT that fails in the base Open returns from that function only. Without this
        // check the next line could use hand while it is still null, since OpenPage makes it last.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_UPLOAD); }));
        host.ClearReceived();
    }
    void Upload(const fs::path& path) {
        hand->Type(IDC_UL_UPLOAD_FILE, path.string());
        hand->Click(IDC_UL_UPLOAD);
    }
    // True means only that no upload is running, which also holds for one that never started, so
    // the outcome has to be read from the status and the file.
    bool Finished() {
        return PumpUntil([&] { return !page->IsUploading(); });
    }
    size_t Sent() const { return SentCount(TC_USER_LIMITS_MODIFY_REQ); }
};

// The cases run in turn on one page and one host, so limits set by a case stay in the host's table
// for the next, and the two checks after the loop depend on that order.
TEST_F(UserLimitsUpload, EachLineGetsItsResultAndTheFileComesBackWithThem) {
    struct Case {
        const char* name;
        std::string content;
        std::string back;
        std::string summary;
        size_t sent;
    };
    const std::string done = "Upload process finished. See file for details. ";
    // The NUL case gives its lengths, as a plain literal would end at the NUL: 11 characters, the
    // NUL, 8 and 19 make 39, and ",30020" and ",Success" add 14 for 53. Its literal is split after
    // \0 so that the digit 1 does not join the escape. With eight fields the result replaces the
    // last one instead of following it. An empty line is neither counted nor sent, and a missing
    // final newline stays missing.
    const Case cases[] = {
        {"three lines",
         "M0001,1,25,10,20,30,40\nM00011,1,25,10,20,30,40\nM0001,2,26,1.5,2,3,4\n",
         "M0001,1,25,10,20,30,40,Success\nM00011,1,25,10,20,30,40,16041\nM0001,2,26,1.5,2,3,4,Success\n",
         "(3 Records Processed: 2 Successful: 1 Failed)", 2},
        {"unlimited in capitals", " M0001 , 1 , 25 ,UNLIMITED,1,2,3\n",
         " M0001 , 1 , 25 ,UNLIMITED,1,2,3,Success\n", "(1 Records Processed: 1 Successful: 0 Failed)", 1},
        {"ten digits", "M0001,1,25,1234567890,1,2,3\n", "M0001,1,25,1234567890,1,2,3,30020\n",
         "(1 Records Processed: 0 Successful: 1 Failed)", 0},
        {"eight fields", "M0001,1,25,1,1,2,3,old\n", "M0001,1,25,1,1,2,3,33300\n",
         "(1 Records Processed: 0 Successful: 1 Failed)", 0},
        {"a NUL in a line", std::string("M0001,1,25,\0""1,1,2,3\nM0001,1,25,3,1,2,3\n", 39),
         std::string("M0001,1,25,\0""1,1,2,3,30020\nM0001,1,25,3,1,2,3,Success\n", 53),
         "(2 Records Processed: 1 Successful: 1 Failed)", 1},
        {"empty line", "M0001,1,25,1,1,2,3\n\nM0001,1,25,2,1,2,3",
         "M0001,1,25,1,1,2,3,Success\n\nM0001,1,25,2,1,2,3,Success",
         "(2 Records Processed: 2 Successful: 0 Failed)", 2},
    };
    Open();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearReceived();
        const fs::path p = WriteFile("limits" + std::to_string(++n) + ".csv", c.content);
        Upload(p);
        ASSERT_TRUE(Finished());
        EXPECT_EQ(Status(), done + c.summary);
        EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), c.back);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(hand->Text(IDC_UL_UPLOAD), "Upload");
        EXPECT_TRUE(hand->Enabled(IDC_UL_UPLOAD_FILE));
    }
    // The third line of the first case set this, and no later case names user 26.
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 2, 26).limit[0][0], 1.5 * kUpTestLakh);
    // The accepted lines set user 25 to 10, unlimited, 3, 1 and then 2 lakhs, so the last one must
    // be what is left.
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], 2 * kUpTestLakh);
}

TEST_F(UserLimitsUpload, APathThatCannotBeUploadedLeavesThePageIdle) {
    Open();
    const fs::path wrong = WriteFile("limits.dat", "M0001,1,25,1,1,2,3\n");
    struct Case {
        std::string path;
        std::string status;
    };
    // Each path has one thing wrong: the .dat file holds a good line, and absent.csv has a
    // permitted ending but was never written.
    for (const Case& c : {Case{"", "Filename not specified."},
                          Case{wrong.string(), "Only .txt or .csv are allowed to upload."},
                          Case{(Files() / "absent.csv").string(), "Failed to load file."}}) {
        SCOPED_TRACE(c.path);
        Upload(c.path);
        EXPECT_FALSE(page->IsUploading());
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(hand->Text(IDC_UL_UPLOAD), "Upload");
    }
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(wrong)), "M0001,1,25,1,1,2,3\n");
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(UserLimitsUpload, StopAfterTwoOfFiveWritesTwoResultsAndThreeLinesUnchanged) {
    Open();
    std::string content;
    for (int i = 0; i < 5; ++i) content += "M0001,1,25," + std::to_string(i + 1) + ",1,2,3\n";
    const fs::path p = WriteFile("five.txt", content);
    // Held before the click, or the first answer could reach the page before the test starts
    // counting.
    host.HoldUserLimitsAnswers(true);
    Upload(p);
    EXPECT_EQ(hand->Text(IDC_UL_UPLOAD), "Stop");
    EXPECT_FALSE(hand->Enabled(IDC_UL_USERS));
    // Each round waits for exactly one held answer, which shows that a line is sent only after the
    // one before it is answered. Lifting the hold releases that answer, and setting it again at
    // once catches the answer to the next line.
    for (int answered = 0; answered < 2; ++answered) {
        ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
        host.HoldUserLimitsAnswers(false);
        host.HoldUserLimitsAnswers(true);
    }
    // The third line waits; an update of the host meanwhile is not its answer.
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    ASSERT_TRUE(host.SendUserLimitsUpdate(25));
    // Gives the update time to arrive; checked at once, the page could still be uploading simply
    // because it had not seen it yet.
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_TRUE(page->IsUploading());
    EXPECT_EQ(Sent(), 3u);
    hand->Click(IDC_UL_UPLOAD);
    EXPECT_FALSE(page->IsUploading());
    // The line still waiting counts as processed and failed (2 + 1 = 3), though the file gets no
    // result for it. The two lines never sent are not counted.
    EXPECT_EQ(Status(), "Upload process stopped. See file for details. (3 Records Processed: 2 Successful: 1 Failed)");
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)),
              "M0001,1,25,1,1,2,3,Success\nM0001,1,25,2,1,2,3,Success\nM0001,1,25,3,1,2,3\n"
              "M0001,1,25,4,1,2,3\nM0001,1,25,5,1,2,3\n");
    EXPECT_TRUE(hand->Enabled(IDC_UL_USERS));
    host.HoldUserLimitsAnswers(false);
}

TEST_F(UserLimitsUpload, HostErrorSixteen488StopsTheUploadAtItsLine) {
    Open();
    const fs::path p = WriteFile("stop.csv", "M0001,1,25,1,1,2,3\nM0001,2,26,1,1,2,3\nM0001,1,25,1,1,2,3\n");
    // This code ends the whole upload, where one such as 16041 fails only its own line. The
    // failing line still gets its code in the file, unlike a line cut off by Stop.
    host.ScriptUserLimitsError(16488, "Limits are frozen.");
    Upload(p);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Status(), "Upload process stopped. See file for details. (1 Records Processed: 0 Successful: 1 Failed)");
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)),
              "M0001,1,25,1,1,2,3,16488\nM0001,2,26,1,1,2,3\nM0001,1,25,1,1,2,3\n");
    EXPECT_EQ(Sent(), 1u);
}

TEST_F(UserLimitsUpload, ABranchManagersLineForAnotherBranchFailsBeforeTheHost) {
    // User 50 manages branch 2, so the line for branch 1 gets 16054 without a request, and the
    // upload goes on to the next line.
    Open(50, "Brmg@050");
    const fs::path p = WriteFile("branch.csv", "M0001,1,25,1,1,2,3\nM0001,2,26,1,1,2,3\n");
    Upload(p);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), "M0001,1,25,1,1,2,3,16054\nM0001,2,26,1,1,2,3,Success\n");
    EXPECT_EQ(Sent(), 1u);
}

// While a line waits, another member's refusing 5731 is not its answer: the line keeps waiting
// and takes its own.
TEST_F(UserLimitsUpload, AnotherMembersRefusalIsNotTheWaitingLinesAnswer) {
    Open();
    const fs::path p = WriteFile("wait.csv", "M0001,1,25,1,1,2,3\n");
    host.HoldUserLimitsAnswers(true);
    Upload(p);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    testhost::Bytes other = testhost::BuildErrorAnswer(TC_USER_LIMITS_MODIFY_RESP, sizeof(USER_LIMIT_INFO), 16602,
                                                       "The value lmt exceeds the lmt set by CM.");
    // The message is laid out as a USER_LIMIT_INFO from its first byte, so the field's offset
    // applies directly. Five characters are copied, without the literal's closing NUL. A page that
    // matched answers by message code alone would write 16602 to the line.
    std::memcpy(other.data() + offsetof(USER_LIMIT_INFO, cMemberId), "M0002", 5);
    ASSERT_TRUE(host.SendHostMessage(other));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) platform::PumpMessages();
    EXPECT_TRUE(page->IsUploading());
    host.HoldUserLimitsAnswers(false);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), "M0001,1,25,1,1,2,3,Success\n");
}

TEST_F(UserLimitsUpload, AFailedWriteLeavesTheOldFileWhole) {
    Open();
    const std::string content = "M0001,1,25,1,1,2,3\n";
    const fs::path p = WriteFile("kept.csv", content);
    // The file written beside it cannot be made: a folder stands in its place.
    fs::create_directories(p.string() + ".part");
    Upload(p);
    ASSERT_TRUE(Finished());
    // The host has accepted the line, so it counts as successful even though its result cannot be
    // saved.
    EXPECT_EQ(Status(),
              "Upload process finished. Failed to write to file. (1 Records Processed: 1 Successful: 0 Failed)");
    EXPECT_EQ(limitstest::Slurp(p), content);
}

TEST_F(UserLimitsUpload, TheWrittenBackFileKeepsItsPermissions) {
    Open();
    const fs::path p = WriteFile("shared.csv", "M0001,1,25,1,1,2,3\n");
    // This is mode 0640. A new file under the common umask of 022 would get 0644, so a write back
    // that did not carry the mode over would show.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(p, mode);
    Upload(p);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), "M0001,1,25,1,1,2,3,Success\n");
    EXPECT_EQ(fs::status(p).permissions(), mode);
}

}  // namespace
