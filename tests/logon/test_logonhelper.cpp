// The logon sequence's helper on bytes: the requests it posts to the interactive channel, what
// each answer leaves in the "CO" session record, and answers that lie about their lengths.
#include <gtest/gtest.h>

#include <random>

#include "logon/idletimeout.h"
#include "platform/msgbox.h"
#include "tests/common/mutations.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "wire/logonsettings.h"

using namespace logontest;

namespace {

// Puts a recording window in the place of the interactive channel and another in the place of the
// main frame. A test hands host answers to the helper through Answer, then looks at the posted
// requests, the frame's messages and the session record at index 1.
class LogonHelper : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        channel = std::make_unique<CFakeChannelWnd>(1, false);
        gApp.SetChannelWindow(1, channel.get());
        frame = std::make_unique<CMainFrameStandIn>();
        // Longer than the 14 characters a request has room for, so that the cut can be seen.
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LocalAddress"), "10.20.30.40-LONG-NAME");
        // The record belongs to the global gApp and outlives a test, so what an earlier test left
        // there has to go.
        gApp.m_MarketSession[1].Reset();
        helper = std::make_unique<CLogonHelperFO>();
    }
    void TearDown() override {
        // The helper goes first, and gApp lets go of the channel window before that window is
        // destroyed; otherwise gApp would hold a pointer to a dead window.
        helper.reset();
        gApp.SetChannelWindow(1, nullptr);
        channel.reset();
        frame.reset();
        LocalDatabaseFixture::TearDown();
    }
    // The requests posted so far, header as posted (host order).
    std::vector<Bytes> Requests() const {
        // Posted messages reach the window only when the queue is pumped. Without this the list
        // would lack the requests just made.
        platform::PumpMessages();
        std::vector<Bytes> out;
        for (const auto& r : channel->received)
            if (r.msg == WM_SEND_TO_HOST) out.emplace_back(r.data.begin(), r.data.end());
        return out;
    }
    // The message code is at bytes 10 and 11 of the header. It is copied out because the byte
    // buffer promises no alignment for a 16-bit read.
    static int16_t CodeOf(const Bytes& m) {
        int16_t c;
        std::memcpy(&c, m.data() + 10, 2);
        return c;
    }
    std::vector<int16_t> Codes() const {
        std::vector<int16_t> out;
        for (const auto& m : Requests()) out.push_back(CodeOf(m));
        return out;
    }
    // Looks through everything the frame has received so far, so an older message of the same kind
    // also satisfies it. Clear frame->received first when only a new one should count.
    bool WaitForMessage(UINT msg) {
        return PumpUntil([&] {
            for (const auto& r : frame->received)
                if (r.msg == msg) return true;
            return false;
        });
    }
    // Takes a copy on purpose: the helper writes into the message it is given, and tests change
    // and send the same Bytes again.
    int Answer(Bytes m) { return helper->OnHostResponse(m.data(), m.size()); }
    CMarketSession& Session() { return gApp.m_MarketSession[1]; }

    std::unique_ptr<CFakeChannelWnd> channel;
    std::unique_ptr<CMainFrameStandIn> frame;
    std::unique_ptr<CLogonHelperFO> helper;
};

// The plain body of a posted sign-on request.
Bytes Deciphered(const Bytes& request) {
    // The 40 header bytes travel in clear and only the body is deciphered, in place. With a drop
    // count of 0 the padding stays in the result, so a test can look at it too.
    Bytes plain = request;
    int length = static_cast<int>(plain.size()) - 40;
    char key[kLogonKeyBuffer] = {};
    BuildLogonKeyB(key);
    EXPECT_EQ(DecipherLogonBlock(plain.data() + 40, &length, 0, key), kCipherOk);
    return plain;
}

}  // namespace

TEST_F(LogonHelper, SignOnCarriesTheTypedFieldsEncipheredAndWipesBothPasswordBuffers) {
    struct Case {
        const char* password;
        const char* fresh;
        const char* sentPassword;
        // Both passwords go out filled with blanks to eight characters, so an empty new password
        // is sent as eight blanks.
        const char* sentFresh;
    } cases[] = {
        {"Deal@025", "", "Deal@025", "        "},
        {"Deal@025", "New@2026", "Deal@025", "New@2026"},
        // A typed prefix of the default initial password is sent as typed, never completed.
        {"Lmpq", "New@2026", "Lmpq    ", "New@2026"},
        {"Lmpq@ZR4", "New@2026", "Lmpq@ZR4", "New@2026"},
    };
    for (const Case& c : cases) {
        // Leaves only this case's request in the list, which the size check below relies on.
        channel->received.clear();
        char password[kLogonPasswordBuffer] = {};
        char fresh[kLogonPasswordBuffer] = {};
        std::strncpy(password, c.password, 8);
        std::strncpy(fresh, c.fresh, 8);
        ASSERT_EQ(helper->SendSignOn("25", "M0001", password, fresh), 1);
        // Eight characters plus the terminator make nine bytes. The helper clears the caller's own
        // arrays, so they can't be used for a second attempt.
        EXPECT_EQ(std::string(password, 9), std::string(9, '\0'));
        EXPECT_EQ(std::string(fresh, 9), std::string(9, '\0'));
        EXPECT_EQ(Session().m_bSignOnPending, 1);
        EXPECT_EQ(Session().m_strTypedMember, "M0001");
        const auto sent = Requests();
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].size(), 280u);
        EXPECT_EQ(CodeOf(sent[0]), 2300);
        // The length field counts the header as well: 40 + 240 = 280. Like the rest of the posted
        // header it is in host order.
        int16_t length;
        std::memcpy(&length, sent[0].data() + 38, 2);
        EXPECT_EQ(length, 280);
        EXPECT_EQ(sent[0][8], ' ');
        // Nothing of the password travels in clear.
        const std::string wire(sent[0].begin(), sent[0].end());
        EXPECT_EQ(wire.find(c.password), std::string::npos) << c.password;
        const Bytes plain = Deciphered(sent[0]);
        // Numbers in the body are in network order, unlike those in the header. The typed "25"
        // goes out as a number.
        EXPECT_EQ(ReadBE32(plain.data() + 40), 25u);
        EXPECT_EQ(std::string(plain.begin() + 52, plain.begin() + 60), c.sentPassword);
        EXPECT_EQ(std::string(plain.begin() + 68, plain.begin() + 76), c.sentFresh);
        EXPECT_EQ(std::string(plain.begin() + 106, plain.begin() + 111), "M0001");
        // The local address is cut to its 14 characters.
        EXPECT_EQ(std::string(plain.begin() + 184, plain.begin() + 198), "10.20.30.40-LO");
        EXPECT_EQ(plain[198], 0);
        EXPECT_EQ(std::string(plain.begin() + 205, plain.begin() + 230), std::string(25, ' '));
        // The request proper ends at byte 278. Its body of 238 bytes is filled with two zeros to
        // 240, which is fifteen blocks.
        EXPECT_EQ(plain[278], 0);
        EXPECT_EQ(plain[279], 0);
    }
}

TEST_F(LogonHelper, AnAcceptedSignOnFillsTheSessionRecordAndAsksForTheSystemInformation) {
    // A result of 1 means that the logon goes on, here with the 1600 request checked below.
    ASSERT_EQ(Answer(SignOnAnswer(25, 0, 4)), 1);
    const CMarketSession& s = Session();
    EXPECT_EQ(s.m_nUserId, 25);
    EXPECT_EQ(s.m_nActingUserId, 25);
    EXPECT_EQ(s.GetShared().strUserName, "A DEALER");
    EXPECT_EQ(s.m_strMember, "M0001");
    EXPECT_EQ(s.GetShared().strBrokerId, "M0001");
    EXPECT_EQ(s.GetShared().nBranchNumber, 3);
    EXPECT_EQ(s.m_nBatch1EndTime, 777);
    EXPECT_EQ(s.m_nStartSequence, 99u);
    EXPECT_EQ(s.m_nUserCategory, 4);  // a 2301 keeps 4
    EXPECT_EQ(s.m_cSignOnStatus, 'A');
    EXPECT_EQ(s.m_cIndexFlag, 'I');
    EXPECT_EQ(s.m_cSignOnFlag, 'F');
    EXPECT_EQ(s.m_strMemberName, "MEMBER ONE");
    EXPECT_EQ(s.m_lSignOnLogTime, 1480000000);
    const int16_t allowed[4] = {1, 0, 1, 0};
    EXPECT_TRUE(std::equal(allowed, allowed + 4, s.m_nMarketTypeAllowed));
    EXPECT_EQ(gApp.m_bIndividualDbOpen[0][1].load(), 1);

    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CodeOf(sent[0]), 1600);
    ASSERT_EQ(sent[0].size(), 218u);
    EXPECT_EQ(sent[0][8], ' ');
    EXPECT_EQ(sent[0][9], 'P');
    // The address check: CRC-32 of the local address started from the sign-on log time.
    const std::string address = gApp.m_Config[1].m_Record.LocalAddress;
    uint32_t crc = 1480000000;
    // The characters are taken as unsigned, so one above 127 would not be sign-extended into the
    // CRC.
    for (unsigned char ch : address) {
        uint32_t e = (crc ^ ch) & 0xFF;
        // Works out the CRC table entry for this byte bit by bit, which spares the test a table.
        // Unlike the common CRC-32, the result is not inverted at the end.
        for (int k = 0; k < 8; ++k) e = (e & 1) ? (e >> 1) ^ 0xEDB88320u : e >> 1;
        crc = (crc >> 8) ^ e;
    }
    uint32_t check;
    // The check value sits in bytes 4 to 7 of the header, in host order.
    std::memcpy(&check, sent[0].data() + 4, 4);
    EXPECT_EQ(check, crc);
    EXPECT_EQ(sent[0][50], ' ');  // body bytes not named stay blank
}

TEST_F(LogonHelper, SignOnAnswersAreDecipheredWithTheirDropCountsAndAnUnreadableOneIsAFailure) {
    // 16004 carries the shorter body: 184 bytes, 2 dropped.
    ASSERT_EQ(Answer(SignOnAnswer(25, 0, 1, 184, 16004, "Invalid Password. Please re-enter.")), 0);
    EXPECT_EQ(helper->GetErrorCode(), 16004);
    EXPECT_STREQ(helper->GetStatusText(), "Invalid Password. Please re-enter.");
    // The period itself is replaced by a blank, which is why the expected text ends in one.
    EXPECT_EQ(CLogonHelper::FirstSentence(helper->GetStatusText()), "Invalid Password ");
    ASSERT_EQ(Answer(SignOnAnswer(25, 0, 1, 280, 16043, "User is locked.")), 0);
    EXPECT_EQ(helper->GetErrorCode(), 16043);
    EXPECT_STREQ(helper->GetStatusText(), "User is locked.");

    // A body that is no whole number of blocks, or a length that makes the drop count negative,
    // is not read: no session field changes and the answer is a failure, not a logon.
    for (int16_t length : {270, 264}) {
        // 270 leaves a body of 230 bytes, which is 14 blocks and 6 bytes over. 264 leaves 224,
        // exactly 14 blocks, so that one is refused for its drop count alone.
        Bytes answer = SignOnAnswer(25, 0);
        answer.resize(static_cast<size_t>(length));
        // The length field is set to the new size, so the two agree and the refusal can't come
        // from a mismatch between them.
        std::memcpy(answer.data() + 38, &length, 2);
        EXPECT_EQ(Answer(answer), 0) << length;
        EXPECT_EQ(helper->GetErrorCode(), -1);
        // Still 0 from the reset in SetUp, so the two refused sign-ons above have not set it
        // either.
        EXPECT_EQ(Session().m_nUserId, 0);
    }
    EXPECT_TRUE(Requests().empty());

    // The received message keeps nothing of the answer's identity.
    Bytes answer = SignOnAnswer(25, 0);
    // Calls the helper directly, because Answer would pass a copy and the clearing could not be
    // seen here.
    helper->OnHostResponse(answer.data(), answer.size());
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 76), Bytes(76, 0));
}

TEST_F(LogonHelper, ControlUsersStopAfterTheSignOnAndTheirDealerContinues) {
    // The result is 0 although nothing failed: error code 0 and no status text. A caller must not
    // take 0 alone for a refused logon.
    ASSERT_EQ(Answer(SignOnAnswer(30, 1)), 0);
    EXPECT_EQ(helper->GetErrorCode(), 0);
    EXPECT_EQ(helper->GetStatusText(), nullptr);
    EXPECT_EQ(Session().m_nLogonType, 1);
    EXPECT_EQ(Session().m_nLogonUserId, 30);
    EXPECT_TRUE(Requests().empty());

    ASSERT_EQ(helper->SendSignOnAlternate(0, "25"), 1);
    auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CodeOf(sent[0]), 2310);
    // This request is not enciphered, so it has the bare 278 bytes without the two of padding, and
    // its fields can be read as posted.
    EXPECT_EQ(sent[0].size(), 278u);
    EXPECT_EQ(sent[0][8], 0);
    EXPECT_EQ(ReadBE32(sent[0].data() + 40), 25u);
    EXPECT_EQ(std::string(sent[0].begin() + 184, sent[0].begin() + 198), "10.20.30.40-LO");

    Bytes dealer = testhost::BuildHostMessage(2311, 230);
    WriteBE32(dealer.data() + 40, 25);
    PutText(dealer, 76, "THE DEALER", 26);
    PutText(dealer, 106, "M0001", 5);
    WriteBE16(dealer.data() + 174, 0);
    WriteBE16(dealer.data() + 202, 4);
    ASSERT_EQ(Answer(Received(dealer)), 1);
    EXPECT_EQ(Session().m_nActingUserId, 25);
    EXPECT_EQ(Session().m_nDealerId, 25);
    // The record now keeps both sides: the control user who logged on and the dealer acted for.
    EXPECT_EQ(Session().m_bOnBehalf, 1);
    EXPECT_EQ(Session().m_nUserCategory, 2);  // a 2311 keeps 4 as 2
    EXPECT_EQ(Session().GetShared().strUserName, "THE DEALER");
    EXPECT_EQ(CodeOf(Requests().back()), 1600);

    // The order limits are asked for the dealer.
    ASSERT_EQ(helper->Send5133Request(), 1);
    // The user number matters for the answer: a 5134 for another user than the session's leaves
    // the quantity limit alone.
    EXPECT_EQ(Session().m_nUserId, 25);
    const Bytes limits = Requests().back();
    EXPECT_EQ(ReadBE32(limits.data() + 46), 25u);
    EXPECT_EQ(std::string(limits.begin() + 40, limits.begin() + 45), "M0001");
}

TEST_F(LogonHelper, SystemInformationFillsStatusWordsParametersAndTheChosenIdleTimeOut) {
    Session().m_nUserId = 25;
    Bytes info = testhost::BuildHostMessage(1601, 108);
    info[8] = '3';
    // The three loops give each word a value of its own, so a word read from the wrong place
    // shows: 1 to 4 from byte 40, 10 to 17 from byte 48, 100 to 108 from byte 70. The two writes
    // after them replace the third and the last word of the final group.
    for (int k = 0; k < 4; ++k) WriteBE16(info.data() + 40 + 2 * k, static_cast<uint16_t>(k + 1));
    for (int k = 0; k < 8; ++k) WriteBE16(info.data() + 48 + 2 * k, static_cast<uint16_t>(10 + k));
    for (int k = 0; k < 9; ++k) WriteBE16(info.data() + 70 + 2 * k, static_cast<uint16_t>(100 + k));
    WriteBE16(info.data() + 74, 40);   // a refresh of 40 s does not wrap
    WriteBE16(info.data() + 86, 600);  // the host's idle time-out
    info[98] = 0x02 | 0x08 | 0x10 | 0x80;
    WriteBE32(info.data() + 102, 5555);
    ASSERT_EQ(Answer(Received(info)), 1);
    const CMarketSession& s = Session();
    EXPECT_EQ(s.m_nMarketStatus[3], 4);
    EXPECT_EQ(s.m_nAdditionalStatus[7], 17);
    // The status words order entry and the market status messages use, per market type: the four
    // market words, then the exercise and the position-liquidation words of the eight after them.
    const MARKET_SHARED shared = s.GetShared();
    // The shared arrays count market types from 1, the words in the message from 0. For type 1 the
    // values are 1, 10 and 14; for type 4 they are 4, 13 and 17.
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(shared.nNormalStatus[t], t) << t;
        EXPECT_EQ(shared.nExStatus[t], 9 + t) << t;
        EXPECT_EQ(shared.nPlStatus[t], 13 + t) << t;
    }
    // The host sends seconds and the record holds milliseconds; 40000 is already more than a
    // signed 16-bit value can hold.
    EXPECT_EQ(s.m_nRefreshInterval, 40000);
    // With no choice made by the user, the host's period is the one in force.
    EXPECT_EQ(s.m_nLockInterval, 600);
    EXPECT_EQ(ReadSystemTimeOut(1), 600);
    EXPECT_EQ(s.m_nFlagBit1, 1);
    EXPECT_EQ(s.m_cEligibility, '2');
    EXPECT_EQ(s.m_nMarketFlags[0], 1);
    EXPECT_EQ(s.m_nMarketFlags[1], 0);
    EXPECT_EQ(s.m_nHostNetPositionFlag, 1);
    EXPECT_EQ(s.m_lSystemValueE, 5555);
    // Follows from byte 8 of the header: '3' gives three streams and turns the message download
    // on, while the blank sent further down gives one stream and turns it off.
    EXPECT_EQ(s.m_nMessageStreams, 3);
    EXPECT_EQ(gApp.m_nMessageDownload, 1);
    EXPECT_EQ(CodeOf(Requests().back()), 7300);

    // The user chose a period of his own: the next logon takes it, and still records the host's.
    WriteUseSystemTimeOut(1, 0);
    WriteUserTimeOut(1, 120);
    // A new host value, different from both 600 and 120, shows which period is recorded and which
    // is used.
    WriteBE16(info.data() + 86, 900);
    info[8] = ' ';
    ASSERT_EQ(Answer(Received(info)), 1);
    EXPECT_EQ(Session().m_nLockInterval, 120);
    EXPECT_EQ(ReadSystemTimeOut(1), 900);
    EXPECT_EQ(Session().m_nMessageStreams, 1);
    EXPECT_EQ(gApp.m_nMessageDownload, 0);
}

TEST_F(LogonHelper, TheRefreshIntervalIsKeptInMillisecondsWithoutWrapping) {
    // Seconds from the host, each beyond what 16 bits of milliseconds hold.
    for (const int16_t seconds : {int16_t{33}, int16_t{600}, int16_t{32767}}) {
        // Without the reset, a value left by the pass before could hide an answer that was not
        // read.
        Session().Reset();
        Bytes info = testhost::BuildHostMessage(1601, 108);
        WriteBE16(info.data() + 74, static_cast<uint16_t>(seconds));
        ASSERT_EQ(Answer(Received(info)), 1) << seconds;
        // 33 s is the first whole second whose milliseconds, 33000, exceed 32767. The largest
        // input gives 32767000, which fits 32 bits with ease.
        EXPECT_EQ(Session().m_nRefreshInterval, seconds * 1000) << seconds;
    }
}

TEST(MarketSession, ACopyCarriesTheClockOffsetAndResetReturnsToTheLoggedOffRecord) {
    // Works on a record of its own, so it needs neither the fixture nor gApp.
    CMarketSession s;
    s.m_nMarketTypeAllowed[2] = 1;
    s.m_nMarketFlags[0] = 1;
    s.m_nRefreshInterval = 40000;
    s.m_strMember = "M0001";
    s.m_Limits[19].lValue = 5;
    s.SetDisplayOffset(-3600);
    s.SetPasswordCheck("Deal@025", 8);

    // Has to be made before the reset, since the last check shows that resetting the source leaves
    // the copy alone.
    const CMarketSession copy(s);
    EXPECT_EQ(copy.GetDisplayOffset(), -3600);
    EXPECT_EQ(copy.m_nRefreshInterval, 40000);
    EXPECT_EQ(copy.m_strMember, "M0001");
    EXPECT_EQ(copy.m_Limits[19].lValue, 5);
    EXPECT_TRUE(copy.MatchesPassword("Deal@025", 8));

    s.Reset();
    EXPECT_EQ(s.GetDisplayOffset(), 0);
    EXPECT_EQ(s.m_nMarketTypeAllowed[2], 0);
    // The reset value is -1 and not 0, because 0 is a value a flag can take from the host. The
    // refresh interval follows the same rule.
    for (int16_t flag : s.m_nMarketFlags) EXPECT_EQ(flag, -1);
    EXPECT_EQ(s.m_nRefreshInterval, -1);
    EXPECT_TRUE(s.m_strMember.empty());
    EXPECT_EQ(s.m_Limits[19].lValue, 0);
    EXPECT_FALSE(s.HasPasswordCheck());
    // The copy is a record of its own.
    EXPECT_EQ(copy.GetDisplayOffset(), -3600);
}

TEST_F(LogonHelper, AMarketStatusChangeThatChangesNothingStopsTheLogon) {
    // The record and the message both hold 2 for the four markets, so the message brings no change
    // in them.
    for (int k = 0; k < 4; ++k) Session().m_nMarketStatus[k] = 2;
    Bytes change = testhost::BuildHostMessage(7321, 64);
    for (int k = 0; k < 4; ++k) WriteBE16(change.data() + 40 + 2 * k, 2);
    WriteBE16(change.data() + 48, 9);
    ASSERT_EQ(Answer(Received(change)), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTextMarketStatusChanging});
    // The additional word is stored even though the logon stops.
    EXPECT_EQ(Session().m_nAdditionalStatus[0], 9);
    ASSERT_TRUE(WaitForMessage(WM_SIGN_OFF_RESET));

    // One market word that differs, 3 against 2, is enough for the logon to go on. The shared
    // record gets the new word and the additional word of the same message.
    WriteBE16(change.data() + 40, 3);
    ASSERT_EQ(Answer(Received(change)), 1);
    EXPECT_EQ(Session().m_nMarketStatus[0], 3);
    EXPECT_EQ(Session().GetShared().nNormalStatus[1], 3);
    EXPECT_EQ(Session().GetShared().nExStatus[1], 9);
}

TEST_F(LogonHelper, LogonCompleteStoresAtMostTwentyLimitsAndTellsTheFrameThenAsksForTheList) {
    Session().m_nUserId = 25;
    Session().m_bSignOnPending = 1;  // the sign-on this completes
    // A front part of 42 bytes with the count at byte 40, then 25 entries of 22 bytes: number at
    // 0, name at 2, value at 18.
    Bytes done = testhost::BuildHostMessage(1111, 42 + 25 * 22);
    WriteBE16(done.data() + 40, 25);
    for (int i = 0; i < 25; ++i) {
        WriteBE16(done.data() + 42 + 22 * i, static_cast<uint16_t>(i + 1));
        PutText(done, static_cast<size_t>(42 + 22 * i + 2), "LIMIT " + std::to_string(i), 15);
        WriteBE32(done.data() + 42 + 22 * i + 18, static_cast<uint32_t>(100 * (i + 1)));
    }
    ASSERT_EQ(Answer(Received(done)), 1);
    // The last slot holds the twentieth entry. The five entries after it are dropped, not written
    // past the array.
    EXPECT_EQ(Session().m_Limits[19].nId, 20);
    EXPECT_STREQ(Session().m_Limits[19].szName, "LIMIT 19");
    // The host sends hundredths: this entry carries 100 * 20 = 2000 and is stored as 20.
    EXPECT_EQ(Session().m_Limits[19].lValue, 20);
    EXPECT_EQ(gApp.m_nMarket.load(), 1);
    ASSERT_FALSE(frame->received.empty());
    EXPECT_EQ(frame->received[0].msg, WM_LOGON_COMPLETE);
    EXPECT_EQ(frame->received[0].wParam, 1u);
    EXPECT_EQ(Codes(), std::vector<int16_t>{5326});
    EXPECT_EQ(ReadBE32(Requests()[0].data() + 40), 25u);

    // A refused completion resets the market and asks for nothing more.
    channel->received.clear();
    // The completion message of the first half must go, or the loop at the end of the test would
    // find it.
    frame->received.clear();
    Bytes refused = testhost::BuildHostMessage(1111, 100, 16200);
    PutText(refused, 54, "Logon not complete. Try again.", 30);
    ASSERT_EQ(Answer(Received(refused)), 0);
    EXPECT_EQ(helper->GetErrorCode(), 16200);
    EXPECT_TRUE(Requests().empty());
    // Waiting for the reset comes before the loop, so that by then the frame has what the refusal
    // posted to it.
    ASSERT_TRUE(WaitForMessage(WM_SIGN_OFF_RESET));
    for (const auto& r : frame->received) EXPECT_NE(r.msg, WM_LOGON_COMPLETE);
}

TEST_F(LogonHelper, OrderLimitsListAndLimitEntriesOfTheLaterAnswers) {
    Session().m_nUserId = 25;
    Bytes limits = testhost::BuildHostMessage(5134, 66);
    WriteBE32(limits.data() + 46, 26);
    const double value = 1234.5;
    // A double travels as two 32-bit halves in network order, the high half first. Its bit pattern
    // is copied out with memcpy because a cast between the pointer types would break the aliasing
    // rules.
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteBE32(limits.data() + 50, static_cast<uint32_t>(bits >> 32));
    WriteBE32(limits.data() + 54, static_cast<uint32_t>(bits));
    EXPECT_EQ(Answer(Received(limits)), 1);
    // The answer is accepted with 1, but its user 26 is not the session's 25, so the limit keeps
    // its unset value of -1.
    EXPECT_EQ(Session().GetShared().dOrderQuantityLimit, -1);  // another user's
    WriteBE32(limits.data() + 46, 25);
    EXPECT_EQ(Answer(Received(limits)), 1);
    EXPECT_EQ(Session().GetShared().dOrderQuantityLimit, 1234.5);

    Bytes list = testhost::BuildHostMessage(5327, 54);
    // Two entries of 6 bytes follow the count, so the day values lie at 42 and 48 and the message
    // ends at 54.
    WriteBE16(list.data() + 40, 2);
    WriteBE32(list.data() + 42, 1482624000);
    WriteBE32(list.data() + 48, 1485388800);
    EXPECT_EQ(Answer(Received(list)), 0);
    EXPECT_TRUE(gApp.IsWorkingDayListReceived());
    EXPECT_EQ(gApp.GetWorkingDays(), (std::vector<int32_t>{1482624000, 1485388800}));

    Bytes entries = testhost::BuildHostMessage(7203, 62);
    WriteBE16(entries.data() + 40, 1);
    PutText(entries, 42, "GROSS", 15);
    WriteBE32(entries.data() + 58, 90000);
    // Set beforehand to show that this answer replaces an entry's name and value but leaves its
    // number.
    Session().m_Limits[0].nId = 7;
    EXPECT_EQ(Answer(Received(entries)), 0);
    EXPECT_STREQ(Session().m_Limits[0].szName, "GROSS");
    // The same scale as in the 1111 answer: 90000 hundredths are 900.
    EXPECT_EQ(Session().m_Limits[0].lValue, 900);
    EXPECT_EQ(Session().m_Limits[0].nId, 7);
}

TEST_F(LogonHelper, AnswersThatLieAboutTheirLengthsAndCountsAreReadOnlyWithinTheirBytes) {
    // A changed 7321 can still lead to the message box, and the hook answers it with IDOK.
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    Session().m_nUserId = 25;
    // The fixed seed makes each run produce the same sequence, so a failing case can be repeated.
    std::mt19937 rng(24);
    auto seed = [](int16_t code, int16_t length) { return testhost::BuildHostMessage(code, length); };
    struct Target {
        robust::Bytes message;
        // Each pair is the offset and width of a field to be changed: the length at 38 and, where
        // the message has one, the entry count at 40.
        std::vector<robust::Field> fields;
    };
    Bytes done = seed(1111, 42 + 3 * 22);
    WriteBE16(done.data() + 40, 3);
    Bytes list = seed(5327, 42 + 3 * 6);
    WriteBE16(list.data() + 40, 3);
    Bytes entries = seed(7203, 42 + 2 * 20);
    WriteBE16(entries.data() + 40, 2);
    const std::vector<Target> targets = {
        {done, {{38, 2}, {40, 2}}},
        {list, {{38, 2}, {40, 2}}},
        {entries, {{38, 2}, {40, 2}}},
        {seed(1601, 108), {{38, 2}}},
        {seed(7321, 64), {{38, 2}}},
        {seed(2311, 230), {{38, 2}}},
        {seed(5134, 66), {{38, 2}}},
        {Bytes(SignOnAnswer(25, 0).size()), {{38, 2}}},
    };
    int cases = 0;
    for (const Target& t : targets) {
        Bytes message = t.message;
        // The sign-on target in the list is only zeros of the right size and is recognised by it.
        // Another target of 280 bytes would be replaced here as well.
        if (message.size() == 280) {
            // The enciphered sign-on answer, in network order like the others.
            message = SignOnAnswer(25, kUserTypeAdmin);
            // SignOnAnswer comes with its header in host order. Turning it back lets the changes
            // fall on the same network-order bytes as in the other targets.
            CUtility::SwapHeader(message.data());
        }
        cases += robust::ForEachMutation(message, t.fields, rng, 200, [&](const Bytes& b) {
            Bytes turned = b;
            // The header is 40 bytes long, so a message cut shorter than that is passed on
            // unturned.
            if (turned.size() >= 40) CUtility::SwapHeader(turned.data());
            robust::Exact exact(turned);
            // The helper is told the real size whatever the length field claims. The result is not
            // checked, since either outcome is fine as long as the call returns.
            helper->OnHostResponse(exact.data.get(), exact.size);
        });
    }
    // Guards against the test passing because hardly any changed messages were produced.
    EXPECT_GT(cases, 1000);
}

TEST(LogonFirstSentence, CutsAtTheFirstPeriodWithinSeventyEightCharacters) {
    EXPECT_EQ(CLogonHelper::FirstSentence("Invalid Password. Please re-enter."), "Invalid Password ");
    EXPECT_EQ(CLogonHelper::FirstSentence(kTextCommunicationsFailed), kTextCommunicationsFailed);
    // The period comes after 80 characters, beyond the part that is searched, so the text is cut
    // at 78 without one.
    const std::string longText = std::string(80, 'x') + ". tail";
    EXPECT_EQ(CLogonHelper::FirstSentence(longText.c_str()), std::string(78, 'x'));
    // A null text is a real input: GetStatusText returns null after a control user's sign-on.
    EXPECT_EQ(CLogonHelper::FirstSentence(nullptr), "");
}
