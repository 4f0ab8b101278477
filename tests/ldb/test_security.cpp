// The security master: lookups by token, partial reads, symbol precision, corporate-action
// indicator, last update time, and the price maps filled from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/utility.h"
#include "master_fixture.h"

namespace {

// Holds three rows that the tests tell apart by value: token 1001 is a future, 500 an asset row
// without expiry and 1002 an option with strike 95050. Precisions (4 and 3) and update times (300,
// 200, 100) differ, so a reader that returns the wrong row fails. Several tests rely on these
// exact numbers and on the row count of three.
class SecurityTest : public MasterDbTest {
protected:
    // The base SetUp is called by hand because this override replaces it, and it has to run before
    // the first row is added.
    void SetUp() override {
        MasterDbTest::SetUp();
        // Computed from the text, so the same "28JAN2027" can be expected back when the symbol map
        // turns the expiry into text again.
        expiry = CUtility::ExpiryTextToSeconds("28JAN2027");
        ldb_security_info fut = Security(1001, "FUTIDX", "NIVRA", expiry, -1, "XX");
        fut.lAssetToken = 26000;
        fut.lIPDate = 111;
        fut.lLastUpdateTime = 300;
        Set(fut.cMasterFileTextC, "TEXTC");
        fut.iPricePrecision = 4;
        fut.lPriceMultiplier = 100;
        fut.lTickSize = 25;
        fut.lRegularLot = 75;
        AddSecurity(fut);
        ldb_security_info asset = Security(500, "FUTIDX", "NIVRA", -1, -1, "XX", "GS");
        asset.lLastUpdateTime = 200;
        AddSecurity(asset);
        ldb_security_info opt = Security(1002, "OPTIDX", "ABC", expiry, 95050, "CE");
        opt.lLastUpdateTime = 100;
        opt.iPricePrecision = 3;
        AddSecurity(opt);
    }

    // Sets each byte to 0x5A so that a field a reader leaves alone can be recognised: it still
    // equals the same field of a fresh Filled(). With a zeroed struct, an untouched field would
    // look the same as one written with zero.
    static ldb_security_info Filled() {
        ldb_security_info s;
        std::memset(&s, 0x5A, sizeof s);
        return s;
    }

    int32_t expiry = 0;
};

TEST_F(SecurityTest, UnknownTokenAnswersPerOperationAndLeavesTheBuffer) {
    const ldb_security_info before = Filled();
    ldb_security_info s = before;
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // The calls run while this array is built, in the order listed, and share one buffer. The
    // memcmp after the loop therefore covers all ten together. The code for an unknown token
    // depends on the operation: -2, -1 or 1.
    const Case cases[] = {
        {"GetSecurityByToken", m_db.GetSecurityByToken(4242, &s), -2},
        {"GetContractInfo", m_db.GetContractInfo(4242, &s), -1},
        {"GetSecInfo", m_db.GetSecInfo(4242, &s), 1},
        {"GetSecInfobLock", m_db.GetSecInfobLock(4242, &s, 1), 1},
        {"GetSecurityFieldsByToken", m_db.GetSecurityFieldsByToken(4242, &s), -2},
        {"GetSecuritySummaryByToken", m_db.GetSecuritySummaryByToken(4242, &s), -2},
        {"GetSecurityData", m_db.GetSecurityData(4242, &s), -2},
        {"GetSecurityDataFromToken", m_db.GetSecurityDataFromToken(4242, &s), -2},
        {"GetSecurityDataFromToken long", m_db.GetSecurityDataFromToken(4242, &s, LdbLongForm{}), -2},
        {"GetAssetTokenWithStrike", m_db.GetAssetTokenWithStrike(4242, &s), -2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    // Four characters without a terminator, which is why the check below compares exactly four
    // bytes.
    char indicator[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(m_db.GetCorporateActionIndicator(4242, indicator), -2);
    EXPECT_EQ(std::memcmp(indicator, "abcd", 4), 0);
}

TEST_F(SecurityTest, PartialReadersWriteOnlyTheirFields) {
    ldb_security_info s = Filled();
    ASSERT_EQ(m_db.GetSecInfo(1001, &s), 0);
    EXPECT_EQ(s.lToken, 1001);
    EXPECT_STREQ(s.cSymbol, "NIVRA");
    EXPECT_STREQ(s.cMasterFileTextC, "TEXTC");
    EXPECT_EQ(s.lIPDate, 111);
    EXPECT_EQ(s.iRecordKind, 15);
    EXPECT_EQ(s.lAssetToken, Filled().lAssetToken);  // not one of its fields
    EXPECT_EQ(s.iPricePrecision, Filled().iPricePrecision);

    // The buffer is filled afresh before the next reader, otherwise values left by the previous
    // one could satisfy the checks.
    s = Filled();
    ASSERT_EQ(m_db.GetSecInfobLock(1001, &s, 1), 0);
    EXPECT_EQ(s.iPricePrecision, 4);
    EXPECT_EQ(s.lIPDate, Filled().lIPDate);

    s = Filled();
    ASSERT_EQ(m_db.GetSecuritySummaryByToken(1001, &s), 0);
    EXPECT_EQ(s.lAssetToken, 26000);
    EXPECT_EQ(s.lStrikePrice, -1);
    EXPECT_EQ(s.lMaturityDate, expiry);
    EXPECT_EQ(s.lToken, Filled().lToken);

    s = Filled();
    ASSERT_EQ(m_db.GetSecurityDataFromToken(1002, &s), 0);
    EXPECT_EQ(s.lStrikePrice, 95050);
    EXPECT_STREQ(s.cOptionType, "CE");
    EXPECT_EQ(s.lExpiryDate, Filled().lExpiryDate);
    // The buffer is not refilled here: the short form has just left lExpiryDate at its fill
    // pattern, so the expiry seen next must come from the long form.
    ASSERT_EQ(m_db.GetSecurityDataFromToken(1002, &s, LdbLongForm{}), 0);
    EXPECT_EQ(s.lExpiryDate, expiry);
    EXPECT_STREQ(s.cInstrumentName, "OPTIDX");

    s = Filled();
    ASSERT_EQ(m_db.GetSecurityData(1002, &s), 0);
    EXPECT_STREQ(s.cSecurityName, "ABC");
    EXPECT_EQ(s.MarketTypes[3].iStatus, 2);
    EXPECT_EQ(s.MarketTypes[3].cEligibility, Filled().MarketTypes[3].cEligibility);

    // Without its own lock, inside the caller's.
    ASSERT_EQ(m_db.LDBRecLock(ldbrec::kSecurity, "r", LDB_COMMON), 0);
    // The last argument is 0 because the lock is already held by this test; the earlier call
    // passed 1. The read is checked with EXPECT and not ASSERT, so a failure still reaches
    // LDBRecFree.
    s = Filled();
    EXPECT_EQ(m_db.GetSecInfobLock(1002, &s, 0), 0);
    EXPECT_EQ(s.iPricePrecision, 3);
    ASSERT_EQ(m_db.LDBRecFree(ldbrec::kSecurity, LDB_COMMON), 0);

    ASSERT_EQ(m_db.GetContractInfo(1001, &s), 0);
    EXPECT_EQ(s.lTickSize, 25);
}

TEST_F(SecurityTest, SymbolPrecisionUsesTheFirstTenCharactersWithoutBlanks) {
    ldb_security_info s{};
    // "ABC" and seven blanks make up the ten characters, so the X is cut off and the blanks
    // dropped. What is left finds token 1002 with precision 3.
    EXPECT_EQ(m_db.GetSymbolPrecision("ABC       X", &s), 3);
    EXPECT_EQ(s.lToken, 1002);
    s = ldb_security_info{};
    // An unknown symbol is not reported as an error: the result is precision 2, and the multiplier
    // 1000 is written to the struct.
    EXPECT_EQ(m_db.GetSymbolPrecision("NOSUCH", &s), 2);
    EXPECT_EQ(s.lPriceMultiplier, 1000);
}

TEST_F(SecurityTest, CorporateActionIndicator) {
    int32_t today = 0;
    ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
    struct Case {
        int32_t exDate;
        char interestDividend, rightsBonus;
        const char* shown;
    };
    const Case cases[] = {
        {today + 86400, '2', '1', "C*  "}, {today + 86400, '1', '0', "CI  "}, {today + 86400, '0', '2', "CB  "},
        {today + 86400, '0', '3', "C*  "}, {today, '3', '0', "X*  "},         {today, '0', '1', "XR  "},
        {today + 86400, '0', '0', "    "}, {today - 86400, '1', '1', "    "}, {0, '1', '0', "    "},
    };
    int32_t token = 2000;
    for (const Case& c : cases) {
        ldb_security_info s = Security(token, "EQUITY", "SEC", -1, -1, "XX", "EQ");
        // Token and symbol change with each case, SEC2000, SEC2001 and so on, so a lookup cannot
        // meet the row of an earlier case.
        Set(s.cSymbol, ("SEC" + std::to_string(token)).c_str());
        s.lExDate = c.exDate;
        s.cInterestDividendFlag = c.interestDividend;
        s.cRightsBonusFlag = c.rightsBonus;
        AddSecurity(s);
        // The fill shows that blanks are really written. The literal's own terminator sits in
        // out[4], so the last check catches a write beyond four characters.
        char out[5] = "zzzz";
        EXPECT_EQ(m_db.GetCorporateActionIndicator(token, out), 0);
        EXPECT_EQ(std::string(out, 4), c.shown) << c.exDate - today << " " << c.interestDividend << c.rightsBonus;
        EXPECT_EQ(out[4], '\0');
        ++token;
    }
}

TEST_F(SecurityTest, LastUpdateTimeOfTheDownloadRequest) {
    // The latest change is of token 1001 (300).
    EXPECT_EQ(m_db.GetLastSecurityUpdateTime(1), 300);
    // Mode 0 answers with the asset's time 200 although token 1001 changed later, at 300.
    EXPECT_EQ(m_db.GetLastSecurityUpdateTime(0), 200);
    EXPECT_EQ(m_db.GetLastSecurityUpdateTime(2), 0);
    // Once an asset (token 500) is the latest change, mode 1 asks for the whole master.
    ldb_security_info asset = Security(600, "FUTSTK", "ZZZ", -1, -1, "XX", "GS");
    // 400 is later than the 300 of token 1001, which makes this asset row the latest change of the
    // master.
    asset.lLastUpdateTime = 400;
    AddSecurity(asset);
    EXPECT_EQ(m_db.GetLastSecurityUpdateTime(1), 0);
    EXPECT_EQ(m_db.GetLastSecurityUpdateTime(0), 400);
}

TEST_F(SecurityTest, ContractLookupTakesTheGreatestLevelAndChecksTheContract) {
    // The same contract as token 1001 but with level 1. A key with level -1 then finds 1003, while
    // level 0 finds 1001.
    AddSecurity(Security(1003, "FUTIDX", "NIVRA", expiry, -1, "XX", "XX", 1));
    ldb_security_info s{};
    EXPECT_EQ(m_db.GetSecurityByContract(ContractKey("FUTIDX", "NIVRA", "XX", expiry, -1, "XX", -1), &s, 0), 0);
    EXPECT_EQ(s.lToken, 1003);
    EXPECT_EQ(m_db.GetSecurityByContract(ContractKey("FUTIDX", "NIVRA", "XX", expiry, -1, "XX", 0), &s, -1), 0);
    EXPECT_EQ(s.lToken, 1001);
    // Cleared so that lToken still being 0 shows that the failed lookup, one second off the
    // expiry, wrote nothing.
    s = ldb_security_info{};
    EXPECT_EQ(m_db.GetSecurityByContract(ContractKey("FUTIDX", "NIVRA", "XX", expiry + 1, -1, "XX", -1), &s, 0), -2);
    EXPECT_EQ(s.lToken, 0);

    std::vector<ldb_security_info> all;
    EXPECT_EQ(m_db.ReadAllSecurityRecords(all), 4);
    EXPECT_EQ(all.size(), 4u);
}

TEST_F(SecurityTest, PriceMapsAreFilledAtLogon) {
    CUtility u;
    // Both loads come before the lookups, which read the maps of this object.
    u.LoadSecurityMaps();
    u.LoadMultPrecMaps();
    EXPECT_EQ(u.GetTokenPrecision(1001), 4);
    EXPECT_EQ(u.GetSymbolPrecision("ABC"), 3);
    EXPECT_EQ(u.LookupSymbolText("ABC"), "28JAN2027");
    MULTPREC m{};
    u.GetTokenMultPrec(1001, &m);
    EXPECT_EQ(m.lMultiplier, 100);
    EXPECT_EQ(m.lPrecision, 4);
    EXPECT_EQ(m.lTickSize, 25);
    EXPECT_EQ(m.lRegularLot, 75);
    // Trailing blanks in the symbol do not matter. The struct still holds precision 4 from token
    // 1001, so the 3 must come from this call.
    u.GetSymbolMultPrec("ABC    ", &m);
    EXPECT_EQ(m.lPrecision, 3);
}

}  // namespace
