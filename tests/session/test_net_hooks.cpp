// The host channels work on the session's own state: the connection settings are gApp's
// configurations, the session-active flags gApp's market sessions, and a lost connection runs
// the session's real saving and market hand-over.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "session/config.h"
#include "core/applog.h"
#include "net/interactive.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/zplusthread.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "tests/common/settings_fixture.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

// The 25 must match the user id that the fixture's SetUp gives market 1.
const std::string kMarket1User = std::string(kUserSettingsKey) + "\\CO\\25";

// A transport that keeps the call parameters it is given.
class CCallRecorder : public CUnpackOnly {
public:
    using CUnpackOnly::CUnpackOnly;
    // The message node belongs to the transport once Send is called, so it is released here
    // although nothing is transmitted. The 1 reports success to the channel.
    BOOL Send(WORD, LPARAM node) override {
        gApp.m_Utility.ReleaseMessage(node, 1);
        return 1;
    }
    void SetCallParameters(const std::string& address, const std::string& local, const std::string& callData,
                           const std::string& server) override {
        calls.push_back({address, local, callData, server});
    }
    // The list is static because the channel creates the transport through a factory and the test
    // has no pointer to it. It outlives each transport, so a test must clear it before use.
    static inline std::vector<std::vector<std::string>> calls;
};

class NetHooks : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        GetNetEnvironment().Reset();
        // The environment is reset first and the hooks are installed afterwards, so each test
        // starts with the hooks in place and no settings from an earlier one.
        CAppSession::InstallNetHooks();
        for (CConfig& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_MarketSession[0].m_nUserId = 11;
        gApp.m_MarketSession[1].m_nUserId = 25;
    }
    void TearDown() override {
        frame.reset();
        GetNetEnvironment().Reset();
        // The factory is set for the class and not for one channel, so it would otherwise still be
        // used by channels in later tests.
        CInteractive::SetX25Factory(nullptr);
        SettingsFixture::TearDown();
    }
    // Market 1's channel window without a transport, on this thread, as the connection drops.
    void LoseMarket1() {
        CInteractive channel(1, true);
        channel.CreateHidden("RAZEVURO FO Interactive", 1);
        // SendMessage runs the loss handling to its end before it returns. The pump then delivers
        // what that handling posted, while the channel window still exists.
        channel.SendMessage(WM_CONNECTION_LOST, 0, 0);
        platform::PumpMessages();
    }
    // OpenFrame must have been called before, as the frame pointer is used without a check.
    bool FrameGot(UINT msg) const {
        for (const auto& r : frame->received)
            if (r.msg == msg) return true;
        return false;
    }
    void OpenFrame() {
        frame = std::make_unique<CRecordingWnd>();
        // The session gets a plain pointer; the fixture keeps ownership of the window.
        gApp.RegisterWindow(kWtMainFrame, frame.get());
    }

    std::unique_ptr<CRecordingWnd> frame;
};

TEST_F(NetHooks, EverySettingTheChannelsReadIsItsConnectionRecordField) {
    // The names the channel windows and thread windows ask for, and the record field each must be.
    const struct {
        const char* name;
        size_t offset;
    } fields[] = {
        {"InteractiveProtocol", offsetof(CONFIG_RECORD, InteractiveProtocol)},
        {"Interactive IP Address", offsetof(CONFIG_RECORD, InteractiveIPAddress)},
        {"Interactive TCP Port", offsetof(CONFIG_RECORD, InteractiveTCPPort)},
        {"LocalIPAddress", offsetof(CONFIG_RECORD, LocalIPAddress)},
        {"InteractiveAddress", offsetof(CONFIG_RECORD, InteractiveAddress)},
        {"LocalAddress", offsetof(CONFIG_RECORD, LocalAddress)},
        {"InteractiveCallData", offsetof(CONFIG_RECORD, InteractiveCallData)},
        {"EiconServerName", offsetof(CONFIG_RECORD, EiconServerName)},
        {"PrimaryMarketProtocol", offsetof(CONFIG_RECORD, PrimaryMarketProtocol)},
        {"PrimaryMarketCallDataUDP", offsetof(CONFIG_RECORD, PrimaryMarketCallDataUDP)},
        {"SecondaryMarketProtocol", offsetof(CONFIG_RECORD, SecondaryMarketProtocol)},
        {"SecondaryMarketAddressUDP", offsetof(CONFIG_RECORD, SecondaryMarketAddressUDP)},
        {"SecondaryMarketCallDataUDP", offsetof(CONFIG_RECORD, SecondaryMarketCallDataUDP)},
        {"SecondaryMarketAddressX25", offsetof(CONFIG_RECORD, SecondaryMarketAddressX25)},
        {"SecondaryMarketCallDataX25", offsetof(CONFIG_RECORD, SecondaryMarketCallDataX25)},
    };
    CNetEnvironment& env = GetNetEnvironment();
    // All fields of both markets are filled before the first one is read. If two names led to the
    // same field, or both markets to the same record, the later text would have replaced the
    // earlier one and the check would fail.
    for (int m = 0; m < 2; ++m) {
        for (const auto& f : fields) {
            const std::string text = std::to_string(m) + ":" + f.name;
            // The text is placed by offset and not through SetConfigField, so a wrong entry in the
            // name lookup cannot cancel itself out between writing and reading.
            char* at = reinterpret_cast<char*>(&gApp.m_Config[static_cast<size_t>(m)].m_Record) + f.offset;
            // Clearing 21 bytes and copying at most 20 leaves a terminator, which requires each
            // listed field to be at least 21 bytes long.
            std::memset(at, 0, 21);
            std::memcpy(at, text.data(), std::min<size_t>(text.size(), 20));
        }
    }
    for (int m = 0; m < 2; ++m) {
        for (const auto& f : fields) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(env.GetSetting(m, 0, f.name), (std::to_string(m) + ":" + f.name).substr(0, 20));
        }
    }
    EXPECT_EQ(env.GetSetting(1, 0, "InteractiveTCPPort"), "");  // the record's member name is no value name
    gApp.m_nMarket = 1;
    // The current market supplies the "1:" prefix. The full text is longer than 20 characters, so
    // the two of the prefix and the first 18 of the name remain.
    EXPECT_EQ(env.GetCurrentSetting("SecondaryMarketProtocol"), "1:SecondaryMarketPro");

    // What the channels' tests write lands in the session's record.
    env.SetSetting(1, 0, "Interactive TCP Port", "17000");
    EXPECT_STREQ(gApp.m_Config[1].m_Record.InteractiveTCPPort, "17000");
    env.SetSetting(1, 1, "Interactive TCP Port", "9");  // the alternate record is derived, not stored
    EXPECT_STREQ(gApp.m_Config[1].m_Record.InteractiveTCPPort, "17000");
}

TEST_F(NetHooks, StoredConfigurationGivesTheInteractiveChannelItsServer) {
    testhost::CTestHost host;
    // The host must be running before the configuration is built, because its port is only then
    // known and goes into "Interactive TCP Port".
    ASSERT_TRUE(host.Start({})) << host.Error();
    // A separate object writes the configuration, so the record in gApp can get the server's
    // address only by reading it back from the store.
    CConfig stored;
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"Market", "CO"},
             {"InteractiveProtocol", "TCP"},
             {"Interactive IP Address", "127.0.0.1"},
             {"Interactive TCP Port", std::to_string(host.Port())},
             {"LocalIPAddress", "127.0.0.1"}})
        SetConfigField(stored.m_Record, *FindConfigField(name), value);
    ASSERT_EQ(stored.WriteApplicationSettings("Live"), 1);
    ASSERT_EQ(gApp.m_Config[1].ReadApplicationSettings("Live"), 1);

    CZPlusThread thread(2);
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(thread.CreateInteractiveWindows(), 1);
    HWND channel = gApp.GetChannelWindowHandle(1);
    ASSERT_NE(channel, nullptr);
    Bytes m = Msg(2000, 100, 7);
    CUtility::SwapHeader(m.data());
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, m.data(), static_cast<WORD>(m.size())));
    // The channel works on its own thread, so the arrival is waited for and not checked at once.
    EXPECT_TRUE(WaitFor([&] { return host.Received().size() == 1; }));
    EXPECT_EQ(host.ConnectionCount(), 1);
    // The channel thread is stopped while the host is still up, so shutting down the host is not
    // seen by the channel as a lost connection.
    StopThread(&thread);
    host.Stop();
}

TEST_F(NetHooks, ReportConnectionUsesTheDerivedReportRecord) {
    CConfig& config = gApp.m_Config[1];
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"InteractiveAddress", "40991"},
             {"LocalAddress", "40992"},
             {"EiconServerName", "ECN1"},
             {"LocalIPAddress", "10.0.0.9"}})
        SetConfigField(config.m_Record, *FindConfigField(name), value);
    // The report call data keeps everything up to the last underscore and puts "rpt" after it, so
    // "A_B_C" gives "A_B_rpt". Without an underscore nothing is kept and "rpt" stands alone. In
    // the longest case the 18 letters, the underscore and "rpt" make 22 characters, of which 20
    // fit.
    const struct {
        const char* callData;
        const char* report;
    } cases[] = {
        {"ABCD_01", "ABCD_rpt"},
        {"A_B_C", "A_B_rpt"},
        {"ABCD", "rpt"},
        {"", "rpt"},
        {"ABCDEFGHIJKLMNOPQR_1", "ABCDEFGHIJKLMNOPQR_r"},  // cut to the field
    };
    CNetEnvironment& env = GetNetEnvironment();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callData);
        SetConfigField(config.m_Record, *FindConfigField("InteractiveCallData"), c.callData);
        // The second argument selects the record: 0 the primary one, 1 the report record. The
        // latter is worked out from the current primary record, so each change to the call data
        // shows at once.
        EXPECT_EQ(env.GetSetting(1, 1, "InteractiveCallData"), c.report);
    }
    EXPECT_EQ(env.GetSetting(1, 1, "InteractiveAddress"), "40991");
    EXPECT_EQ(env.GetSetting(1, 1, "EiconServerName"), "ECN1");
    EXPECT_EQ(env.GetSetting(1, 1, "LocalIPAddress"), "");  // not part of the report record

    // The channel hands the report record to its transport for a report request, the primary
    // record again for the next trading request.
    SetConfigField(config.m_Record, *FindConfigField("InteractiveCallData"), "ABCD_01");
    CCallRecorder::calls.clear();
    // The factory is installed before the channel is built, so the channel's transport is the
    // recorder and no X25 connection is needed.
    CInteractive::SetX25Factory([](CNetworkWindow* owner, int) -> CNetworkProtocol* { return new CCallRecorder(owner); });
    CInteractive channel(1, true);
    channel.CreateHidden("RAZEVURO FO Interactive", 1);
    const Bytes m = Msg(2000, 60);
    // The report request, marked by 2, goes first and the trading request, marked by 0, second. In
    // this order the test shows that the report call data does not stick to the transport.
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel.GetSafeHwnd(), WM_SEND_TO_HOST, 2, m.data(), 60));
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel.GetSafeHwnd(), WM_SEND_TO_HOST, 0, m.data(), 60));
    platform::PumpMessages();
    // Each entry lists remote address, local address, call data and server name. Only the call
    // data differs between the two requests.
    const std::vector<std::vector<std::string>> expected = {{"40991", "40992", "ABCD_rpt", "ECN1"},
                                                            {"40991", "40992", "ABCD_01", "ECN1"}};
    EXPECT_EQ(CCallRecorder::calls, expected);
}

TEST_F(NetHooks, SessionActiveFlagsAreTheMarketSessions) {
    CNetEnvironment& env = GetNetEnvironment();
    gApp.m_MarketSession[1].m_bActive.Store(1);
    EXPECT_TRUE(env.IsSessionActive(1));
    EXPECT_FALSE(env.IsSessionActive(0));
    // The flags are checked in both directions: above a change in the session is seen by the
    // environment, here a change through the environment is seen by the session.
    env.SetSessionActive(0, true);
    EXPECT_EQ(gApp.CountActiveMarkets(), 2);
    env.SetSessionActive(1, false);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);

    // Without a session object the environment keeps its own flags and settings.
    delete gApp.m_pDB;
    gApp.m_pDB = nullptr;
    // From here until CreateSession there is no session object, so gApp is not used in between and
    // the environment alone holds the flag and the port.
    DestroySession();
    env.SetSessionActive(1, true);
    env.SetSetting(1, 0, "Interactive TCP Port", "17001");
    EXPECT_TRUE(env.IsSessionActive(1));
    EXPECT_EQ(env.GetSetting(1, 0, "Interactive TCP Port"), "17001");
    CreateSession();
    // A new session takes over at once with its own empty state. The flag and the port set in the
    // meantime are not carried into it.
    EXPECT_FALSE(env.IsSessionActive(1));
    EXPECT_EQ(env.GetSetting(1, 0, "Interactive TCP Port"), "");
}

TEST_F(NetHooks, LossOfOneOfTwoMarketsSavesAndHandsTheMarketOver) {
    OpenFrame();
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_nMarket = 1;
    // The current market is 1 and the settings market 0. This difference, with both markets
    // active, leads to the question before saving.
    gApp.m_nSettingsMarket = 0;
    gApp.m_bDisablePrimary = 1;
    gApp.m_NameList = {"stale"};
    // The answer is set beforehand because the question is asked and answered inside LoseMarket1.
    boxAnswer = IDYES;

    LoseMarket1();

    // Not the settings market: the user is asked, and Yes saves the options.
    const auto boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Do You Want To Save the Settings");
    EXPECT_EQ(boxes[1], "CO: Network error - Interactive connection lost");
    // The options must be saved before the session record is reset. With the user id already 0
    // they would go to the template key "0" and not to user 25.
    EXPECT_EQ(StoredValue(kMarket1User, "DisablePrimary"), "1");
    // The market role goes to market 0; market 1's session record is reset.
    EXPECT_EQ(gApp.m_nMarket.load(), 0);
    EXPECT_EQ(gApp.m_nHostMarket.load(), 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserId, 0);
    EXPECT_EQ(gApp.m_MarketSession[0].m_bActive.Load(), 1);
    EXPECT_TRUE(gApp.m_NameList.empty());  // refilled for the market that stays
    EXPECT_TRUE(FrameGot(WM_INTERACTIVE_LOST));
    // The sign-off message is kept for the loss of the last market; here market 0 goes on working.
    EXPECT_FALSE(FrameGot(WM_SIGN_OFF_RESET));
    EXPECT_EQ(GetNetEnvironment().IsConnectionLossRunning(), false);
}

TEST_F(NetHooks, LossOfTheLastMarketSavesAndSignsTheFrameOff) {
    OpenFrame();
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_nMarket = 1;
    gApp.m_nSettingsMarket = 1;
    gApp.m_bDisablePrimary = 1;
    // The entry is there only so that the check for an empty list below means something.
    gApp.m_ZOrderList.push_back(WNDZORDER{});

    LoseMarket1();

    // One market and no temporary market-watch file: saved without a question.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"CO: Network error - Interactive connection lost"}));
    EXPECT_EQ(StoredValue(kMarket1User, "DisablePrimary"), "1");
    EXPECT_TRUE(gApp.m_ZOrderList.empty());
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    EXPECT_EQ(gApp.CountActiveMarkets(), 0);
    EXPECT_TRUE(FrameGot(WM_SIGN_OFF_RESET));

    // A market that was not logged on loses its connection without any of this.
    platform::ClearMessageBoxRecords();
    // The boxes and messages of the first loss are dropped, so the checks below see only what the
    // second one causes.
    frame->received.clear();
    // The first loss has set the active flag of market 1 to 0, so the same message now meets a
    // market that is not logged on.
    LoseMarket1();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(FrameGot(WM_SIGN_OFF_RESET));
}

TEST_F(NetHooks, ChannelLogEntriesGoToTheApplicationLog) {
    // The data folder is created first, as the log file is to be written and then read back from
    // disk.
    std::filesystem::create_directories(platform::DataFolder());
    GetNetEnvironment().LogApplicationError("1 Receive Block5 Failed");
    std::ifstream in(ApplicationLogPath());
    std::stringstream text;
    text << in.rdbuf();
    // The entry is searched for in pieces because the text between them contains the time.
    EXPECT_NE(text.str().find(" ERROR: Time: "), std::string::npos);
    EXPECT_NE(text.str().find("1 Receive Block5 Failed\n"), std::string::npos);
    // With the session's hooks installed the entry goes to the file alone and is not also kept in
    // the environment's own list.
    EXPECT_TRUE(GetNetEnvironment().LoggedLines().empty());
}

}  // namespace
