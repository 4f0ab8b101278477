// A local database loaded from the test host's master files for the order checks and lookups: the
// generated market (with its interest-rate future and auction security, and its futures spreads)
// written as master files and loaded by the upload, the host's instruments stored as the logon's
// download stores them, a fixed "today" before the first expiry, and the derivatives session as the logon's handlers
// store the host's sign-on and system-information answers.
// A test changes contract lines in SetUpMarket before the files are written.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "session/config.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/masterkeys.h"
#include "ldb/uploadldb.h"
#include "logon/logonhelper.h"
#include "orders/order.h"
#include "platform/clock.h"
#include "resources/resources.h"
#include "tests/ldb/master_fixture.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace orderstest {

// 10 December 2031, noon UTC: a month before the first expiry.
inline constexpr int64_t kToday = 1954670400;
inline constexpr const char* kFirstExpiry = "15JAN2032";
inline constexpr const char* kOwnBroker = "BRK01";

// The generated market of the order tests: four underlyings, three expiries from kFirstExpiry,
// the interest-rate future and the auction security.
inline testhost::MarketSpec OrderMarketSpec() {
    testhost::MarketSpec spec;
    spec.assets = 4;
    spec.expiries = 3;
    spec.strikes = 1;
    spec.rateAndAuctionContracts = true;
    spec.firstExpiry = CUtility::ExpiryTextToSeconds(kFirstExpiry);
    return spec;
}

inline testhost::GeneratedMarket GenerateOrderMarket(const testhost::MarketSpec& spec) {
    testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    // The master files and the download keep a security below token 1001 only with the
    // status 2 of market type 4 (which marks an underlying): the auction security gets it.
    for (testhost::ContractLine& c : market.contracts)
        if (c.token < 1001 && c.instrument == "EQUITY") c.marketType4Status = 2;
    return market;
}

// The market written as master files on drive C and loaded by the upload (spreads too), the host's
// instruments stored as the logon's download stores them, and the security maps loaded.
inline void LoadOrderMarket(CRDMDB& db, const testhost::MarketSpec& spec, const testhost::GeneratedMarket& market) {
    ASSERT_TRUE(testhost::WriteMasterFiles(CUtility::ToLocalPath("C:\\"), market, spec));
    {
        CUploadLDB upload(1, &db);
        ASSERT_EQ(upload.UploadParticipantFile(1), 1);
        ASSERT_EQ(upload.UploadContractFile(), 1);
        ASSERT_EQ(upload.UploadSpreadContractFile(), 1);
    }
    for (const testhost::HostInstrument& i : testhost::BuildHostMarket(spec).instruments) {
        ldb_instrument_download d{};
        d.iCode = d.iCode2 = i.code;
        std::snprintf(d.cName, sizeof d.cName, "%s", i.name.c_str());
        ASSERT_EQ(db.WriteInstrumentRecord(&d), LDB_OK);
    }
    gApp.m_Utility.LoadSecurityMaps();
}

class OrderDbTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        resources::Install();
        platform::FakeClock clock;
        clock.seconds = kToday;
        platform::SetFakeClock(clock);
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_nMarket = 1;
        m_spec = OrderMarketSpec();
        m_market = GenerateOrderMarket(m_spec);
        SetUpMarket(m_market);
        LoadOrderMarket(m_db, m_spec, m_market);
        if (HasFatalFailure()) return;

        user.userId = 25;
        user.memberId = kOwnBroker;
        user.memberName = "MEMBER " + user.memberId;
        user.userName = "DEALER TWENTY FIVE";
        LogOn();
    }

    // The session as the logon's handlers leave it after the host's answers 2301 and 1601.
    void LogOn() {
        CMarketSession& session = gApp.m_MarketSession[1];
        session.Reset();
        CLogonHelperFO helper;
        const int32_t now = static_cast<int32_t>(kToday - kExchangeEpochOffset);
        testhost::Bytes signOn = testhost::BuildSignOnAnswer(user, user.signOn, now);
        // The channel hands the logon its answers with the header already in host order.
        CUtility::SwapHeader(signOn.data());
        helper.StoreSignOnAnswer(signOn.data(), signOn.size());
        const testhost::Bytes info = testhost::BuildSystemInfoAnswer(systemInfo, 900);
        helper.StoreSystemInformation(info.data(), info.size());
        session.m_bActive.Store(1);
    }
    void TearDown() override {
        gApp.m_MarketSession[1].Reset();
        platform::ClearFakeClock();
        MasterDbTest::TearDown();
    }

    // Changes of the generated contract lines before the master files are written.
    virtual void SetUpMarket(testhost::GeneratedMarket&) {}

    // The line of the nth futures (from 0) of a symbol, or of its first option of a type.
    static testhost::ContractLine& Line(testhost::GeneratedMarket& m, const std::string& instrument,
                                        const std::string& symbol, int nth = 0, const std::string& option = "XX") {
        for (testhost::ContractLine& c : m.contracts)
            if (c.instrument == instrument && c.symbol == symbol && c.optionType == option && nth-- == 0) return c;
        ADD_FAILURE() << "no line " << instrument << " " << symbol;
        return m.contracts.front();
    }
    testhost::ContractLine& Line(const std::string& instrument, const std::string& symbol, int nth = 0,
                                 const std::string& option = "XX") {
        return Line(m_market, instrument, symbol, nth, option);
    }

    // The expiry text of the nth expiry of the generated market.
    std::string ExpiryText(int nth) const {
        char date[16] = {};
        CUtility::FormatDateTime(m_spec.firstExpiry + 30 * 86400 * nth, date, nullptr);
        return date;
    }

    // An order record as the order window fills it for a new order: placeholders in the fields
    // the dealer left empty.
    ORDER_INFO NewOrder(int16_t book, int16_t side, const char* instrument, const char* symbol,
                        const std::string& expiry, const char* strike, const char* option, const char* price) const {
        ORDER_INFO o{};
        o.nAction = kActionNew;
        o.iBookType = book;
        o.iBuySell = side;
        Set(o.cInstrumentName, instrument);
        Set(o.cSymbol, symbol);
        Set(o.cExpiryDate, expiry.c_str());
        Set(o.cStrikePrice, strike);
        Set(o.cOptionType, option);
        Set(o.cPrice, price);
        Set(o.cTriggerPrice, "TrgPrice");
        Set(o.cQuantity, "50");
        Set(o.cDisclosedVol, "DISCLOSED");
        Set(o.cAccountNumber, "ACCOUNT");
        Set(o.cParticipant, "PARTICIPANT");
        Set(o.cOERemarks, "REMARKS");
        o.iProClient = 1;
        o.iValidity = 1;
        return o;
    }

    testhost::MarketSpec m_spec;
    testhost::GeneratedMarket m_market;
    testhost::LogonUser user;
    testhost::SystemInfoValues systemInfo;
};

}  // namespace orderstest
