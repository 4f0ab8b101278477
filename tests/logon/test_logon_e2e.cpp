// The logon of the "CO" market against the test host on loopback: the real interactive channel on
// its thread, the test host's user table, the local database on disk, and stand-ins for the logon
// window and the main frame.
#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/utility.h"
#include "logon/idletimeout.h"
#include "session/appregistry.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "resources/resources.h"
#include "tests/common/app_log.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "testhost/hostmarket.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_host_fixture.h"
#include "shell/zortmain.h"
#include "tests/net/net_fixture.h"

using namespace logontest;

namespace {

class LogonEndToEnd : public LogonHostFixture {};

}  // namespace

TEST_F(LogonEndToEnd, ADealerLogsOnInTheOrderOfTheSequenceToLogonComplete) {
    ASSERT_TRUE(Confirm("25", "Deal@025"));
    ASSERT_TRUE(WaitForEvent("complete: "));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 50000000.0; }));
    ASSERT_TRUE(PumpUntil([&] { return HostCodes().size() >= 6; }));

    EXPECT_EQ(HostCodes(), (std::vector<int16_t>{2300, 1600, 7300, 1110, 5326, 5133}));
    const CMarketSession& s = gApp.m_MarketSession[1];
    EXPECT_EQ(s.m_bActive.Load(), 1);
    EXPECT_EQ(s.m_bSignOnPending, 0);
    EXPECT_EQ(s.m_nUserId, 25);
    EXPECT_EQ(s.GetShared().strUserName, "DEALER TWENTY FIVE");
    EXPECT_EQ(s.m_strMemberName, "MEMBER M0001");
    EXPECT_EQ(s.m_nLockInterval, 900);
    EXPECT_EQ(s.m_Limits[0].lValue, 50000);
    // The host's markets are open: order entry sees it before any market status message.
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(s.GetShared().nNormalStatus[t], 1) << t;
    // The password is kept only as its check value.
    EXPECT_TRUE(s.MatchesPassword("Deal@025", 8));
    EXPECT_FALSE(s.MatchesPassword("Deal@026", 8));
    // The main frame was told first (while the session was not yet active), then the relay.
    ASSERT_FALSE(frame->received.empty());
    EXPECT_EQ(frame->received[0].msg, WM_LOGON_COMPLETE);
    EXPECT_EQ(frame->received[0].wParam, 1u);
    EXPECT_EQ(frame->activeWhenComplete, 0);
    EXPECT_TRUE(Got(*frame, WM_LOGON_RELAY));
    EXPECT_TRUE(Got(*broadcast[0], WM_LOGON_COMPLETE));
    EXPECT_TRUE(Got(*broadcast[1], WM_LOGON_COMPLETE));
    EXPECT_TRUE(logon->view.Saw(std::string("status: ") + kTextLocalDatabaseComplete));
    EXPECT_EQ(host.SignedOnUser(), 25);
}

TEST_F(LogonEndToEnd, RefusedLogonsShowTheHostsMessageAndTheTerminalCanTryAgain) {
    struct Case {
        const char* user;
        const char* password;
        const char* shown;
    } cases[] = {
        {"25", "Wrong#25", "Invalid Password "},
        {"40", "Lock@040", "User is locked "},
        {"77", "Deal@077", "Invalid User Id "},
    };
    for (const Case& c : cases) {
        logon->view.events.clear();
        ASSERT_TRUE(Confirm(c.user, c.password)) << c.user;
        ASSERT_TRUE(WaitForEvent("end: ")) << c.user;
        EXPECT_TRUE(logon->view.Saw(std::string("status: ") + c.shown)) << c.user;
        EXPECT_FALSE(logon->controller.IsAwaitingAnswer());
        EXPECT_EQ(gApp.m_MarketSession[1].m_bSignOnPending, 0);
        EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    }
    EXPECT_EQ(HostCodes(), (std::vector<int16_t>{2300, 2300, 2300}));
    for (const auto& r : frame->received) EXPECT_NE(r.msg, WM_LOGON_COMPLETE);

    // The same terminal, on the same connection, then logs on.
    logon->view.events.clear();
    ASSERT_TRUE(Confirm("25", "Deal@025"));
    ASSERT_TRUE(WaitForEvent("complete: "));
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
}

TEST_F(LogonEndToEnd, AControlUserIsAskedForADealerIdAndLogsOnForTheDealer) {
    ASSERT_TRUE(Confirm("30", "Ctrl@030"));
    ASSERT_TRUE(WaitForEvent("dealer: "));
    EXPECT_TRUE(logon->view.Saw(std::string("dealer: ") + kTextEnterDealerId));
    EXPECT_EQ(HostCodes(), std::vector<int16_t>{2300});

    // A dealer of another kind is refused by the host; the question stays.
    logon->view.events.clear();
    ASSERT_TRUE(Confirm("", "", "30"));
    ASSERT_TRUE(WaitForEvent("dealer: "));
    EXPECT_TRUE(logon->view.Saw("dealer: Invalid Dealer Id "));

    logon->view.events.clear();
    ASSERT_TRUE(Confirm("", "", "26"));
    ASSERT_TRUE(WaitForEvent("complete: "));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 50000000.0; }));
    EXPECT_EQ(HostCodes(), (std::vector<int16_t>{2300, 2310, 2310, 1600, 7300, 1110, 5326, 5133}));
    const CMarketSession& s = gApp.m_MarketSession[1];
    EXPECT_EQ(s.m_nUserId, 26);  // the dealer's, from 5133 on
    EXPECT_EQ(s.m_nLogonUserId, 30);
    EXPECT_EQ(s.m_bOnBehalf, 1);
    EXPECT_EQ(s.GetShared().strUserName, "DEALER TWENTY SIX");
    EXPECT_TRUE(s.MatchesPassword("Ctrl@030", 8));
    const auto frames = host.Received();
    EXPECT_EQ(ReadBE32(frames.back().body.data() + 46), 26u);
}

TEST_F(LogonEndToEnd, AnIdleTimeOutLongerThanTheRecordHoldsIsCutNotTurnedNegative) {
    // The host's period in 1601 is an unsigned 16-bit number.
    host.SetSystemIdleTimeOut(40000);
    ASSERT_TRUE(Confirm("25", "Deal@025"));
    ASSERT_TRUE(WaitForEvent("complete: "));
    EXPECT_EQ(gApp.m_MarketSession[1].m_nLockInterval, 32767);
    EXPECT_EQ(ReadSystemTimeOut(1), 32767);

    // The user's own period from the settings, of any length, is cut the same way.
    ASSERT_TRUE(CAppRegistry().WriteUserValue(kUserTimeOutSetting, "99999", 1));
    ASSERT_EQ(WriteUseSystemTimeOut(1, 0), 1);
    EXPECT_EQ(ReadUserTimeOut(1), 32767);
    logon.reset();
    gApp.m_MarketSession[1].Reset();
    gApp.m_MarketSession[1].m_nUserType = -1;
    logon = std::make_unique<CLogonStandIn>();
    ASSERT_TRUE(Confirm("25", "Deal@025"));
    ASSERT_TRUE(WaitForEvent("complete: "));
    EXPECT_EQ(gApp.m_MarketSession[1].m_nLockInterval, 32767);
}

namespace {

// The host answers the download from a generated market of its own.
class LogonWithMarket : public LogonEndToEnd {
protected:
    void SetUp() override {
        LogonEndToEnd::SetUp();
        base = Spec().changeTime;
        host.SetMarket(testhost::BuildHostMarket(Spec()));
    }
    static testhost::MarketSpec Spec() {
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 2;
        spec.participants = 3;
        spec.securities = 2;
        return spec;
    }
    // Logs dealer 25 on and waits for the whole sequence.
    void LogOn() {
        logon->view.events.clear();
        ASSERT_TRUE(Confirm("25", "Deal@025"));
        ASSERT_TRUE(WaitForEvent("complete: "));
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 50000000.0; }));
    }
    // What a log-off leaves: the market's databases closed and its record reset.
    void LogOff() {
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    }
    bool HasSecurity(int32_t token) {
        ldb_security_info s{};
        return gApp.m_pDB->GetSecurityByToken(token, &s) == 0;
    }
    std::string SecurityName(int32_t token) {
        ldb_security_info s{};
        if (gApp.m_pDB->GetSecurityByToken(token, &s) != 0) return {};
        return s.cSecurityName;
    }
    // The user-status word: the last download may be incomplete.
    int16_t DownloadMayBeIncomplete() {
        ldb_user_status_info s{};
        EXPECT_EQ(gApp.m_pDB->GetStatusRecordTime(&s, 1), 0);
        return s.iReinitialise;
    }
    int32_t base = 0;
};

}  // namespace

TEST_F(LogonWithMarket, ASecondLogonDownloadsOnlyWhatChanged) {
    LogOn();
    const size_t all = host.LdbRecordsSent();
    ASSERT_GT(all, 30u);
    ASSERT_EQ(host.LdbRequests().size(), 1u);
    EXPECT_EQ(host.LdbRequests()[0].security, 0);
    EXPECT_TRUE(HasSecurity(1002));
    EXPECT_TRUE(HasSecurity(1003));
    EXPECT_EQ(DownloadMayBeIncomplete(), 0);

    LogOff();
    host.EditMarket([&](testhost::HostMarket& m) {
        m.FindContract(1002)->name = "RENAMED";
        m.FindContract(1002)->changeTime = base + 10;
        m.FindContract(1003)->deleteFlag = 'Y';
        m.FindContract(1003)->changeTime = base + 10;
        m.participants.push_back({"PART999", "NEW BROKER", 'A', base + 20, 'N'});
    });
    LogOn();
    ASSERT_EQ(host.LdbRequests().size(), 2u);
    const testhost::LdbRequestTimes times = host.LdbRequests()[1];
    EXPECT_EQ(times.security, base);
    EXPECT_EQ(times.participant, base);
    EXPECT_EQ(host.LdbRecordsSent() - all, 3u);
    EXPECT_EQ(SecurityName(1002), "RENAMED");
    EXPECT_FALSE(HasSecurity(1003));
    EXPECT_EQ(DownloadMayBeIncomplete(), 0);
    EXPECT_EQ(HostCodes(), (std::vector<int16_t>{2300, 1600, 7300, 1110, 5326, 5133, 2300, 1600, 7300, 1110, 5326, 5133}));
}

TEST_F(LogonWithMarket, TheDownloadKeysEachContractByTheTextItsStoredRecordGives) {
    LogOn();
    CUtility& u = gApp.m_Utility;
    CFlatTextMap<int32_t> downloaded;
    {
        std::lock_guard<std::recursive_mutex> guard(u.m_mapLock);
        downloaded = u.m_mapContractToken;
        u.m_mapContractToken.Clear();
    }
    // Futures and options both: an option's text ends in its strike and type.
    bool options = false, futures = false;
    downloaded.ForEach([&](std::string_view text, int32_t) {
        options = options || text.ends_with("CE");
        futures = futures || text.starts_with("FUT");
    });
    ASSERT_TRUE(options);
    ASSERT_TRUE(futures);
    // What a later start builds from the stored masters.
    u.LoadContractTokenMap();
    std::lock_guard<std::recursive_mutex> guard(u.m_mapLock);
    EXPECT_EQ(u.m_mapContractToken, downloaded);
}

TEST_F(LogonWithMarket, TheCalendarsExpiryDatesComeFromTheDownloadAscendingOncePerLogon) {
    // What the calendar steps through: the contracts' expiry days at 14:30, earliest first.
    std::vector<int32_t> expected;
    for (const auto& c : testhost::BuildHostMarket(Spec()).contracts) {
        if (c.token < 1001 || c.expiry <= 0) continue;
        char text[16] = {};
        CUtility::FormatDateTime(c.expiry, text, nullptr);
        const int32_t date = CUtility::ExpiryTextToSeconds(text);
        if (std::find(expected.begin(), expected.end(), date) == expected.end()) expected.push_back(date);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 3u);

    gApp.m_ExpiryDates.assign({7, 5});  // left over from before: not kept
    LogOn();
    EXPECT_EQ(gApp.m_ExpiryDates, expected);
    LogOff();
    LogOn();
    EXPECT_EQ(gApp.m_ExpiryDates, expected);
    gApp.m_ExpiryDates.clear();
}

TEST_F(LogonWithMarket, ADownloadCutOffIsNotCompleteAndTheNextLogonRepeatsItWhole) {
    testhost::DownloadOptions options;
    options.cutAfter = 12;
    options.wrapEvery = 5;
    host.SetDownloadOptions(options);
    logon->view.events.clear();
    ASSERT_TRUE(Confirm("25", "Deal@025"));
    ASSERT_TRUE(PumpUntil([&] { return Got(*frame, WM_INTERACTIVE_LOST); }));
    nettest::Settle();
    EXPECT_FALSE(logon->view.Saw("complete: 1"));
    EXPECT_FALSE(logon->view.Saw(std::string("status: ") + kTextLocalDatabaseComplete));
    EXPECT_EQ(HostCodes(), (std::vector<int16_t>{2300, 1600, 7300}));
    EXPECT_EQ(host.LdbRecordsSent(), 12u);
    EXPECT_EQ(DownloadMayBeIncomplete(), 1);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);

    // The logon window gives up on the answer; the next logon connects again and asks for every
    // master.
    logon->controller.OnAnswerTimeout();
    LogOff();
    LogOn();
    ASSERT_EQ(host.LdbRequests().size(), 2u);
    const testhost::LdbRequestTimes times = host.LdbRequests()[1];
    EXPECT_EQ(times.security, 0);
    EXPECT_EQ(times.participant, 0);
    EXPECT_EQ(times.instrument, 0);
    EXPECT_EQ(times.asset, 0);
    const size_t whole = host.LdbRecordsSent() - 12;
    EXPECT_GT(whole, 30u);
    EXPECT_EQ(host.ConnectionCount(), 2);
    EXPECT_TRUE(HasSecurity(1002));
    EXPECT_EQ(DownloadMayBeIncomplete(), 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
}

TEST_F(LogonWithMarket, ARecordTheChannelRefusesForItsLengthLeavesTheDownloadIncomplete) {
    // The host sends one record whose own length is one more than its frame carries.
    testhost::DownloadOptions options;
    options.misframeAfter = 5;
    host.SetDownloadOptions(options);
    LogOn();
    EXPECT_EQ(DownloadMayBeIncomplete(), 1);

    // The next logon asks for every master from the start and stores the whole download.
    LogOff();
    LogOn();
    ASSERT_EQ(host.LdbRequests().size(), 2u);
    EXPECT_EQ(host.LdbRequests()[1].security, 0);
    EXPECT_EQ(host.LdbRequests()[1].participant, 0);
    EXPECT_EQ(DownloadMayBeIncomplete(), 0);
}

// A contract whose asset the masters do not hold cannot be priced and is left out, but never in
// silence: the log names it and the download is not complete, so the next logon, with the asset
// sent by then, asks for every master again and stores it. A stock's underlying beside it, whose
// asset is held, is stored at once.
TEST_F(LogonWithMarket, AContractWithoutItsAssetIsLoggedAndTheNextLogonStoresIt) {
    host.EditMarket([&](testhost::HostMarket& m) {
        testhost::ContractLine stock;
        stock.token = 5900;
        stock.assetToken = m.contracts.front().token;
        stock.instrument = "EQUITY";
        stock.symbol = "ORVEX";
        stock.series = "EQ";
        stock.expiry = -1;
        stock.strike = -1;
        stock.optionType = "XX";
        stock.changeTime = base;
        stock.name = "ORVEX LTD";
        m.contracts.push_back(stock);
        testhost::ContractLine orphan = stock;
        orphan.token = 5901;
        orphan.assetToken = 5901;
        orphan.symbol = "NOVAXA";
        orphan.name = "NOVAXA LTD";
        m.contracts.push_back(orphan);
    });
    LogOn();
    EXPECT_TRUE(HasSecurity(5900));
    EXPECT_FALSE(HasSecurity(5901));
    EXPECT_NE(ApplicationLogText().find("Local database download: security not stored (token 5901: its asset 5901 "
                                        "is not held)"),
              std::string::npos)
        << ApplicationLogText();
    EXPECT_EQ(DownloadMayBeIncomplete(), 1);

    LogOff();
    host.EditMarket([&](testhost::HostMarket& m) {
        m.assets.push_back(testhost::HostAsset{"NOVAXA", 5901, 2, 0, 100, 0});
        m.assetTime = base + 10;
    });
    LogOn();
    ASSERT_EQ(host.LdbRequests().size(), 2u);
    EXPECT_EQ(host.LdbRequests()[1].security, 0);
    EXPECT_TRUE(HasSecurity(5901));
    EXPECT_EQ(DownloadMayBeIncomplete(), 0);
}

// A first logon leaves beside the databases their files alone: the common database, the INITIAL
// database new users' databases are made from, and the user's database. The close from the logon
// window backs the common database up as one file; when the common database has lost its masters,
// the next run's logon puts that backup back and asks the host only for what changed since.
TEST_F(LogonWithMarket, AFirstLogonLeavesTheDatabaseFilesAloneAndTheirBackupComesBack) {
    namespace fs = std::filesystem;
    LogOn();
    const size_t all = host.LdbRecordsSent();
    ASSERT_GT(all, 30u);
    EXPECT_EQ(FilesUnderDatabaseRoot(), (std::vector<std::string>{"ComRiziDOZA/ComRiziDOZA.dbd",
                                                                  "INITIAL/IdvRiziDOZA.dbd", "User25/User25.dbd"}));

    LogOff();
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    EXPECT_EQ(FilesUnderDatabaseRoot(),
              (std::vector<std::string>{"BACKUP/ComRiziDOZA.bak", "ComRiziDOZA/ComRiziDOZA.dbd",
                                        "INITIAL/IdvRiziDOZA.dbd", "User25/User25.dbd"}));

    // The common database loses its masters (an empty one in its place), and the terminal starts
    // again: the next logon restores the backup before it asks for the download.
    const fs::path empty = home.path() / "empty";
    ASSERT_EQ(ldb::CreateDatabaseFiles(empty, "ComRiziDOZA"), 0);
    fs::copy_file(empty / "ComRiziDOZA.dbd", root / "ComRiziDOZA" / "ComRiziDOZA.dbd",
                  fs::copy_options::overwrite_existing);
    gApp.m_bLdbRestoreTried = 0;
    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    EXPECT_FALSE(HasSecurity(1002));

    LogOn();
    EXPECT_EQ(gApp.m_bLdbRestoreTried, 1);
    ASSERT_EQ(host.LdbRequests().size(), 2u);
    EXPECT_EQ(host.LdbRequests()[1].security, base);
    EXPECT_EQ(host.LdbRequests()[1].participant, base);
    EXPECT_EQ(host.LdbRecordsSent(), all);
    EXPECT_TRUE(HasSecurity(1002));
    EXPECT_TRUE(HasSecurity(1003));
    EXPECT_EQ(FilesUnderDatabaseRoot(),
              (std::vector<std::string>{"BACKUP/ComRiziDOZA.bak", "ComRiziDOZA/ComRiziDOZA.dbd",
                                        "INITIAL/IdvRiziDOZA.dbd", "User25/User25.dbd"}));
}

TEST_F(LogonEndToEnd, TheOrderRulesValuesOfTheAnswersAreKeptByName) {
    testhost::SystemInfoValues info;
    info.marketStatus[0] = 4;  // the normal market in postclose
    info.marketStatus[1] = 2;
    info.marketStatus[3] = 3;
    info.maxGoodTillDays = 45;
    info.disclosedPercent = 15;
    info.auctionPeriods[0] = 240;
    info.auctionPeriods[1] = 480;
    info.defaultLot = 75;
    info.defaultTick = 10;
    info.flags = 0xB4;  // minimum fill only
    host.SetSystemInfo(info);
    host.SetSignOnValues(25, testhost::SignOnValues{'C', 4, 0xA0});
    ASSERT_TRUE(Confirm("25", "Deal@025"));
    ASSERT_TRUE(WaitForEvent("complete: "));

    const CMarketSession& s = gApp.m_MarketSession[1];
    EXPECT_EQ(s.MemberStatus(), 'C');
    EXPECT_EQ(s.MemberType(), 4);
    EXPECT_EQ(s.MemberClass(), 0);
    EXPECT_EQ(s.SignOnModeWord(), 0);
    EXPECT_EQ(s.MarketEligibility(1), 1);
    EXPECT_EQ(s.MarketEligibility(2), 0);
    EXPECT_EQ(s.MarketEligibility(3), 1);
    EXPECT_EQ(s.MarketEligibility(4), 0);
    EXPECT_EQ(s.MaxGoodTillDays(), 45);
    EXPECT_EQ(s.DisclosedQtyPercent(), 15);
    EXPECT_EQ(s.AuctionPeriod(0), 240);
    EXPECT_EQ(s.AuctionPeriod(1), 480);
    EXPECT_EQ(s.DefaultRegularLot(), 75);
    EXPECT_EQ(s.DefaultTickSize(), 10);
    EXPECT_EQ(s.TermsEligibility(), '1');
    EXPECT_EQ(s.NormalMarketStatus(), 4);
    EXPECT_EQ(s.NormalMarketOpen(), 0);
    EXPECT_EQ(s.OddLotMarketStatus(), 2);
    EXPECT_EQ(s.AuctionMarketStatus(), 3);
    // The refresh interval and the idle lock keep their places among the system parameters.
    EXPECT_EQ(s.m_nRefreshInterval, 5000);
    EXPECT_EQ(s.m_nLockInterval, 900);
}

TEST_F(LogonEndToEnd, AControlUserLoggedOnForADealerHasTheControlClassAndTheOnBehalfMode) {
    ASSERT_TRUE(Confirm("30", "Ctrl@030"));
    ASSERT_TRUE(WaitForEvent("dealer: "));
    ASSERT_TRUE(Confirm("", "", "26"));
    ASSERT_TRUE(WaitForEvent("complete: "));
    const CMarketSession& s = gApp.m_MarketSession[1];
    EXPECT_EQ(s.MemberClass(), 1);
    EXPECT_EQ(s.SignOnModeWord(), 1);
    // The host's defaults: every market open, both terms allowed.
    EXPECT_EQ(s.NormalMarketOpen(), 1);
    EXPECT_EQ(s.TermsEligibility(), '3');
    EXPECT_EQ(s.MemberType(), 1);
}
