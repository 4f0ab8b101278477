// The user order value limits on the wire: the helper's requests as the test host receives them,
// and the host's answers as they reach the window of type 54 through the routing table, after
// a logon through the real logon window. A recording window stands in for the limits page.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "limits/userlimitshelper.h"
#include "session/windowtypes.h"
#include "tests/common/recording_wnd.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using Limits = testhost::CTestHost::OrderValueLimits;

// Turns lakhs into the paise that the limits are kept in. The page tests show the size: 400 at
// 10250 paise is 4,100,000, which reads as 0.41 lakhs, so one lakh is 10,000,000.
constexpr double kLakh = kLimitUnitsPerLakh;

// Reads eight big-endian bytes at the offset and takes their bits as a double, with no numeric
// conversion. Nothing here checks the length, so the tests first make sure that the message is a
// full one. This overload serves answers as the window gets them, the next one requests as the
// host gets them.
double WireDouble(const std::string& m, size_t at) {
    return std::bit_cast<double>(ReadBE64(reinterpret_cast<const uint8_t*>(m.data()) + at));
}
double WireDouble(const testhost::Bytes& m, size_t at) { return std::bit_cast<double>(ReadBE64(m.data() + at)); }
// Byte offset of one limit, counted from the start of the message, as USER_LIMIT_INFO begins with
// the header. Segment 0 is futures and 1 is options; each entry is an 8-byte double, so Entry(1,
// 3) lies 24 bytes into Options.
size_t Entry(int segment, int entry) {
    return (segment == 0 ? offsetof(USER_LIMIT_INFO, Futures) : offsetof(USER_LIMIT_INFO, Options)) +
           8 * static_cast<size_t>(entry);
}

// Watches both ends of one exchange: Sent and WaitSent look at what the host received, WaitAnswer
// at what the routing table handed to the recording window. The helper between them keeps the
// record of the last limits parsed, which is what SendModifiedLimits sends, so a test parses an
// answer before it modifies.
class UserLimitsWire : public limitstest::UserLimitsFixture {
protected:
    void TearDown() override {
        // The routing table was given the bare pointer, so the window is taken out before it is
        // destroyed. A test that never registered one, or has already dropped it, arrives here
        // with null.
        if (page) gApp.UnregisterWindow(WT_USER_LIMITS, page.get());
        page.reset();
        UserLimitsFixture::TearDown();
    }
    // Logged on as the user, with the page's stand-in as window type 54.
    void LogOnAs(int user, const std::string& password) {
        ASSERT_TRUE(LogOn(user, password));
        page = std::make_unique<CRecordingWnd>();
        ASSERT_GE(gApp.RegisterWindow(WT_USER_LIMITS, page.get()), 0);
        // Forgets the logon's own traffic, so that Sent finds only what the test itself causes.
        host.ClearReceived();
    }
    std::vector<testhost::Bytes> Sent(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // The request of code that the host received, waited for.
    testhost::Bytes WaitSent(int16_t code) {
        EXPECT_TRUE(PumpUntil([&] { return !Sent(code).empty(); })) << code;
        const auto sent = Sent(code);
        // Takes the last match and does not consume it: a second wait for the same code is met at
        // once by the earlier request unless ClearReceived came between. After a timeout the
        // result is empty, which is why callers assert the size before they index into it.
        return sent.empty() ? testhost::Bytes{} : sent.back();
    }
    // The next answer of code reaching the page, header in host order as the page gets it.
    std::string WaitAnswer(int16_t code) {
        std::string found;
        EXPECT_TRUE(PumpUntil([&] {
            // Starts behind the last answer taken, so two answers of the same code are told apart
            // by order. Messages of other codes that are passed over on the way to a match are
            // skipped for good, so answers must be waited for in the order they arrive.
            for (size_t i = seen; i < page->received.size(); ++i) {
                const RecordedMsg& r = page->received[i];
                int16_t c = 0;
                // The code sits at offset 10 of the 40-byte header. A shorter message, or one that
                // is no host data, leaves c at 0 and so matches none of the codes waited for.
                if (r.msg == WM_HOST_DATA && r.data.size() >= 40) std::memcpy(&c, r.data.data() + 10, 2);
                if (c == code) {
                    seen = i + 1;
                    found = r.data;
                    return true;
                }
            }
            return false;
        })) << code;
        return found;
    }
    // The error code at offset 12, copied without a byte swap because the header is already in
    // host order; 0 means success. The message must hold at least 14 bytes, which an answer found
    // by WaitAnswer does.
    static int16_t ErrorOf(const std::string& m) {
        int16_t e = 0;
        std::memcpy(&e, m.data() + 12, 2);
        return e;
    }
    static const uint8_t* Bytes(const std::string& m) { return reinterpret_cast<const uint8_t*>(m.data()); }
    // Reads the user's limits through the helper; the answer as received.
    std::string Read(int32_t userId) {
        helper.RequestUserLimits(userId);
        return WaitAnswer(TC_USER_LIMITS_RESP);
    }

    CUserLimitsHelperFO helper;
    std::unique_ptr<CRecordingWnd> page;
    // Index in page->received of the first message not yet looked at by WaitAnswer. It belongs to
    // the present window and has to go back to 0 when that window is replaced.
    size_t seen = 0;
};

TEST_F(UserLimitsWire, UserListRequestCarriesTheBranchOnlyForABranchManager) {
    struct Case {
        int user;
        const char* password;
        int16_t branch;
        std::vector<int32_t> listed;
    };
    // User 20 sends branch 0 and gets the users of both branches; user 50 sends his branch 2 and
    // gets only 26 and himself.
    for (const Case& c : {Case{20, "Corp@020", 0, {20, 25, 26, 30, 40, 50}}, Case{50, "Brmg@050", 2, {26, 50}}}) {
        SCOPED_TRACE(c.user);
        LogOnAs(c.user, c.password);
        ASSERT_EQ(helper.RequestUserList(), 1);
        const testhost::Bytes m = WaitSent(TC_MEMBER_USERS_REQ);
        ASSERT_EQ(m.size(), 48u);
        EXPECT_EQ(m[8], ' ');
        EXPECT_EQ(m[9], ' ');
        // The length field at offset 38 counts the whole message: 40 bytes of header, 5 of member
        // id, 1 of padding and 2 of branch make 48.
        EXPECT_EQ(ReadBE16(m.data() + 38), 48);
        EXPECT_EQ(std::string(m.begin() + 40, m.begin() + 45), "M0001");
        EXPECT_EQ(m[45], 0);
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(m.data() + 46)), c.branch);
        const std::string answer = WaitAnswer(TC_MEMBER_USERS_RESP);
        std::vector<int32_t> ids;
        ASSERT_EQ(helper.ParseUserList(Bytes(answer), answer.size(), &ids), 1);
        EXPECT_EQ(ids, c.listed);
        ASSERT_TRUE(LogOff());
        gApp.UnregisterWindow(WT_USER_LIMITS, page.get());
        page.reset();
        // The next round registers a new window whose list starts empty. With the old index kept,
        // WaitAnswer would step over its first messages and time out.
        seen = 0;
    }
}

// A member id shorter than its field: blanks behind it in the list request, zeros in the limits
// requests.
TEST_F(UserLimitsWire, AShortMemberIdIsBlankPaddedInTheListAndZeroPaddedInTheLimitsRequests) {
    host.AddLogonUser(60, "Corp@060", 4, "M02", 1, "CORP MANAGER SIXTY");
    host.AddLogonUser(61, "Deal@061", 0, "M02", 1, "DEALER SIXTY ONE");
    // The member id is typed in small letters here, yet the requests below must carry it in
    // capitals, as the host knows it.
    ASSERT_TRUE(LogOn(60, "Corp@060", "m02"));
    page = std::make_unique<CRecordingWnd>();
    ASSERT_GE(gApp.RegisterWindow(WT_USER_LIMITS, page.get()), 0);
    host.ClearReceived();
    ASSERT_EQ(helper.RequestUserList(), 1);
    const testhost::Bytes list = WaitSent(TC_MEMBER_USERS_REQ);
    ASSERT_EQ(list.size(), 48u);
    EXPECT_EQ(std::string(list.begin() + 40, list.begin() + 45), "M02  ");
    ASSERT_EQ(helper.RequestUserLimits(61), 1);
    const testhost::Bytes read = WaitSent(TC_USER_LIMITS_REQ);
    ASSERT_EQ(read.size(), 208u);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // The sixth byte is the padding in front of the branch id.
    EXPECT_EQ(std::string(read.begin() + 40, read.begin() + 46), std::string("M02\0\0\0", 6));
    const std::string answer = WaitAnswer(TC_USER_LIMITS_RESP);
    ASSERT_EQ(ErrorOf(answer), 0);
    // Fills the helper's record, from which the modify request below is built.
    ASSERT_EQ(helper.ParseUserLimits(Bytes(answer), answer.size()), 1);
    ASSERT_EQ(helper.SendModifiedLimits(), 1);
    const testhost::Bytes modify = WaitSent(TC_USER_LIMITS_MODIFY_REQ);
    ASSERT_EQ(modify.size(), 208u);
    EXPECT_EQ(std::string(modify.begin() + 40, modify.begin() + 46), std::string("M02\0\0\0", 6));
}

TEST_F(UserLimitsWire, AListOfMoreThanAHundredUsersIsRefused) {
    // A hundred more dealers on top of the six that user 20 already sees make 106, past the limit
    // of a hundred.
    for (int32_t id = 1000; id < 1100; ++id) host.AddLogonUser(id, "Deal@xxx", 0, "M0001", 1, "DEALER MANY");
    LogOnAs(20, "Corp@020");
    helper.RequestUserList();
    const std::string answer = WaitAnswer(TC_MEMBER_USERS_RESP);
    // Starts with an id in it, so that the refusal is seen to empty the list and not merely to
    // leave it alone.
    std::vector<int32_t> ids{7};
    EXPECT_EQ(helper.ParseUserList(Bytes(answer), answer.size(), &ids), 0);
    EXPECT_TRUE(ids.empty());
    // A count that claims more ids than arrived reads only those that did.
    std::string cut = answer.substr(0, 48 + 4 * 3);
    // The count at offset 40 is still in wire order, hence the big-endian write. 90 is below the
    // limit of a hundred, so only the length can stop the reading: 60 bytes less the 48 before the
    // ids leave room for three.
    WriteBE16(reinterpret_cast<uint8_t*>(cut.data()) + 40, 90);
    ASSERT_EQ(helper.ParseUserList(Bytes(cut), cut.size(), &ids), 1);
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(UserLimitsWire, LimitsAreReadWithUsedValuesFromTheBooksAndModifiedWithOnlyTheUserLimitsChanged) {
    ASSERT_NE(limitstest::FirstToken(host, "FUT"), 0);
    ASSERT_NE(limitstest::FirstToken(host, "OPT"), 0);
    Limits branch;
    branch.limit[0][0] = 900 * kLakh;
    branch.limit[1][1] = 500 * kLakh;
    // User id 0 stands for the branch itself. The first index of limit is the segment, futures
    // then options, the second the side, buy then sell.
    host.SetOrderValueLimits("M0001", 1, 0, branch);
    Limits own;
    own.limit[0][0] = 40 * kLakh;
    host.SetOrderValueLimits("M0001", 1, 25, own);
    LogOnAs(20, "Corp@020");
    ASSERT_GT(limitstest::RestFuturesBuy(host, 25), 0);

    ASSERT_EQ(helper.RequestUserLimits(25), 1);
    const testhost::Bytes request = WaitSent(TC_USER_LIMITS_REQ);
    ASSERT_EQ(request.size(), 208u);
    EXPECT_EQ(request[8], ' ');
    EXPECT_EQ(request[9], ' ');
    EXPECT_EQ(ReadBE16(request.data() + 38), 208);
    EXPECT_EQ(std::string(request.begin() + 40, request.begin() + 45), "M0001");
    EXPECT_EQ(ReadBE32(request.data() + 74), 25u);
    // Past the member id, only the four bytes of the user id at 74 may be set; the name, the
    // branch and the limits go out as zeros.
    for (size_t i = 45; i < 208; ++i)
        if (i < 74 || i >= 78) { EXPECT_EQ(request[i], 0) << "byte " << i; }

    const std::string answer = WaitAnswer(TC_USER_LIMITS_RESP);
    ASSERT_EQ(helper.ParseUserLimits(Bytes(answer), answer.size()), 1);
    const USER_LIMITS_RECORD& r = helper.Record();
    EXPECT_EQ(r.lUserId, 25);
    EXPECT_EQ(r.lBranchId, 1);
    EXPECT_STREQ(r.cUserName, "DEALER TWENTY FIVE");
    EXPECT_EQ(r.Futures.dValue[kBranchBuyLimit], 900 * kLakh);
    EXPECT_EQ(r.Futures.dValue[kBranchSellLimit], kLimitUnlimited);
    EXPECT_EQ(r.Futures.dValue[kUserBuyLimit], 40 * kLakh);
    EXPECT_EQ(r.Futures.dValue[kUserSellLimit], kLimitUnlimited);
    // The resting order of 50 at 10000 paise uses 500,000, which is 0.05 lakhs. It is the only
    // order in the branch, so the branch's used value is the same.
    EXPECT_EQ(r.Futures.dValue[kUserUsedBuy], 10000.0 * 50);
    EXPECT_EQ(r.Futures.dValue[kBranchUsedBuy], 10000.0 * 50);
    EXPECT_EQ(r.Options.dValue[kBranchSellLimit], 500 * kLakh);
    EXPECT_EQ(r.Options.dValue[kUserUsedBuy], -1.0);  // nothing used

    // Edits go straight into the helper's record. Both stay below the branch's 900 and 500 lakhs,
    // so the host accepts them.
    helper.Record().Futures.dValue[kUserBuyLimit] = 60 * kLakh;
    helper.Record().Options.dValue[kUserSellLimit] = 100 * kLakh;
    ASSERT_EQ(helper.SendModifiedLimits(), 1);
    const testhost::Bytes modify = WaitSent(TC_USER_LIMITS_MODIFY_REQ);
    ASSERT_EQ(modify.size(), 208u);
    EXPECT_EQ(modify[8], ' ');
    EXPECT_EQ(modify[9], ' ');
    EXPECT_EQ(ReadBE16(modify.data() + 10), 5730);
    EXPECT_EQ(std::string(modify.begin() + 40, modify.begin() + 45), "M0001");
    EXPECT_EQ(modify[45], 0);
    EXPECT_EQ(ReadBE16(modify.data() + 46), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(modify.data() + 48)), "DEALER TWENTY FIVE");
    // The name is 18 characters long and its field runs from 48 to 73, so the rest of it must be
    // zeros.
    for (size_t i = 48 + 18; i < 74; ++i) EXPECT_EQ(modify[i], 0) << "byte " << i;
    EXPECT_EQ(ReadBE32(modify.data() + 74), 25u);
    // Everything but entries 4 and 5 goes back as it came.
    for (int segment = 0; segment < 2; ++segment)
        for (int entry = 0; entry < kSegmentLimitCount; ++entry) {
            const bool changed = (segment == 0 && entry == kUserBuyLimit) || (segment == 1 && entry == kUserSellLimit);
            if (!changed) {
                // The answer can be compared at the same offsets because only its header was
                // turned to host order; the limits are still big-endian.
                EXPECT_EQ(WireDouble(modify, Entry(segment, entry)), WireDouble(answer, Entry(segment, entry)));
            }
        }
    EXPECT_EQ(WireDouble(modify, Entry(0, kUserBuyLimit)), 60 * kLakh);
    EXPECT_EQ(WireDouble(modify, Entry(1, kUserSellLimit)), 100 * kLakh);

    const std::string done = WaitAnswer(TC_USER_LIMITS_MODIFY_RESP);
    EXPECT_EQ(ErrorOf(done), 0);
    ASSERT_EQ(helper.ParseUserLimits(Bytes(done), done.size()), 1);
    EXPECT_EQ(helper.Record().Futures.dValue[kUserBuyLimit], 60 * kLakh);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[1][1], 100 * kLakh);
}

TEST_F(UserLimitsWire, HostRefusalsKeepTheirTextUpToTheLastFullStop) {
    Limits branch;
    branch.limit[0][1] = 10 * kLakh;
    host.SetOrderValueLimits("M0001", 1, 0, branch);
    LogOnAs(20, "Corp@020");
    const std::string answer = Read(25);
    ASSERT_EQ(helper.ParseUserLimits(Bytes(answer), answer.size()), 1);
    struct Case {
        int16_t scripted;
        std::string text;
        std::string kept;
    };
    // A scripted code of 0 leaves the refusal to the host's own check against the branch limit.
    // Text behind the last full stop is dropped, and a text with no stop leaves nothing.
    const Case cases[] = {
        {0, "", "User limit exceeds the branch limit."},
        {16488, "Limits frozen. Try later", "Limits frozen."},
        {16488, "No stop here", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.scripted != 0) host.ScriptUserLimitsError(c.scripted, c.text);
        // Unlimited futures sell under a limited branch: the host refuses it.
        helper.SendModifiedLimits();
        const std::string refused = WaitAnswer(TC_USER_LIMITS_MODIFY_RESP);
        EXPECT_NE(ErrorOf(refused), 0);
        helper.SetErrorText(Bytes(refused), refused.size());
        EXPECT_EQ(helper.ErrorText(), c.kept);
    }
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][1], kLimitUnlimited);
}

TEST_F(UserLimitsWire, AnotherMembersAnswerChangesNothing) {
    LogOnAs(20, "Corp@020");
    const std::string answer = Read(26);
    ASSERT_EQ(helper.ParseUserLimits(Bytes(answer), answer.size()), 1);
    // Set after the read, so the record still says unlimited while the update carries 7 lakhs;
    // whether an update was taken shows in the value.
    host.SetOrderValueLimits("M0001", 2, 26, Limits{{{7 * kLakh, 7 * kLakh}, {7 * kLakh, 7 * kLakh}}});
    ASSERT_TRUE(host.SendUserLimitsUpdate(26, "M0009"));
    const std::string other = WaitAnswer(TC_USER_LIMITS_UPDATE);
    EXPECT_EQ(helper.ParseUserLimits(Bytes(other), other.size()), 0);
    EXPECT_EQ(helper.Record().Futures.dValue[kUserBuyLimit], kLimitUnlimited);
    // The same update of the own member is taken.
    ASSERT_TRUE(host.SendUserLimitsUpdate(26));
    const std::string own = WaitAnswer(TC_USER_LIMITS_UPDATE);
    EXPECT_EQ(helper.ParseUserLimits(Bytes(own), own.size()), 1);
    EXPECT_EQ(helper.Record().Futures.dValue[kUserBuyLimit], 7 * kLakh);
    // A message cut short is not read.
    EXPECT_EQ(helper.ParseUserLimits(Bytes(own), 207), 0);
}

TEST_F(UserLimitsWire, ADealerReadsOnlyHisOwnLimitsAndChangesNone) {
    LogOnAs(25, "Deal@025");
    const std::string mine = Read(25);
    EXPECT_EQ(ErrorOf(mine), 0);
    ASSERT_EQ(helper.ParseUserLimits(Bytes(mine), mine.size()), 1);
    EXPECT_NE(ErrorOf(Read(26)), 0);
    // The answer for user 26 was not parsed, so the record is still the dealer's own. The refusal
    // is thus for changing limits at all, not for naming another user.
    helper.Record().Futures.dValue[kUserBuyLimit] = 5 * kLakh;
    helper.SendModifiedLimits();
    EXPECT_NE(ErrorOf(WaitAnswer(TC_USER_LIMITS_MODIFY_RESP)), 0);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], kLimitUnlimited);
}

TEST_F(UserLimitsWire, AnUploadedLineCarriesOnlyItsFieldsAndStaysInTheBranchManagersBranch) {
    LogOnAs(50, "Brmg@050");
    USER_LIMIT_UPLOAD line{};
    std::memcpy(line.cMemberId, "M0001", 5);
    line.lBranchId = 2;
    line.lUserId = 26;
    line.dFuturesBuy = 12 * kLakh;
    line.dFuturesSell = kLimitUnlimited;
    line.dOptionsBuy = 3 * kLakh;
    line.dOptionsSell = 4.5 * kLakh;
    // No limits were read before this: the request is built from the line alone, so the name, the
    // branch limits and the used values go out as zeros.
    ASSERT_EQ(helper.SendUploadedLimits(line), 1);
    const testhost::Bytes m = WaitSent(TC_USER_LIMITS_MODIFY_REQ);
    ASSERT_EQ(m.size(), 208u);
    EXPECT_EQ(std::string(m.begin() + 40, m.begin() + 45), "M0001");
    EXPECT_EQ(ReadBE16(m.data() + 46), 2);
    EXPECT_EQ(ReadBE32(m.data() + 74), 26u);
    for (size_t i = 48; i < 74; ++i) EXPECT_EQ(m[i], 0) << "byte " << i;
    for (int segment = 0; segment < 2; ++segment)
        for (int entry : {kBranchBuyLimit, kBranchSellLimit, kBranchUsedBuy, kBranchUsedSell, kUserUsedBuy, kUserUsedSell})
            EXPECT_EQ(WireDouble(m, Entry(segment, entry)), 0.0);
    EXPECT_EQ(WireDouble(m, Entry(0, kUserBuyLimit)), 12 * kLakh);
    EXPECT_EQ(WireDouble(m, Entry(0, kUserSellLimit)), kLimitUnlimited);
    EXPECT_EQ(WireDouble(m, Entry(1, kUserBuyLimit)), 3 * kLakh);
    EXPECT_EQ(WireDouble(m, Entry(1, kUserSellLimit)), 4.5 * kLakh);
    EXPECT_EQ(ErrorOf(WaitAnswer(TC_USER_LIMITS_MODIFY_RESP)), 0);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 2, 26).limit[1][1], 4.5 * kLakh);

    // A user of another branch: the host refuses it.
    line.lBranchId = 1;
    line.lUserId = 25;
    helper.SendUploadedLimits(line);
    // The first modification's answer was already taken above, so this wait can only be met by the
    // answer to the second.
    EXPECT_EQ(ErrorOf(WaitAnswer(TC_USER_LIMITS_MODIFY_RESP)), 16054);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], kLimitUnlimited);
}

}  // namespace
