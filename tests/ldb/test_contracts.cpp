// Contract lookups, security selections, instruments and cross-currency contracts, and the
// helper object's lookups that stand on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "master_fixture.h"
#include "platform/msgbox.h"

namespace {

// Runs the contract, instrument and portfolio look-ups of m_db, and the CUtility helpers that
// build on them, against a small master loaded anew for each test. The fourteen securities are
// chosen so that neighbours differ in one field only, such as expiry, strike or option type, and a
// filter that is ignored brings in a wrong token. Tests add further rows of their own before they
// query, and compare tokens rather than whole records. The return codes differ from call to call,
// so each test pins down which value means found, absent or end of list.
class ContractsTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The expiries are converted by the same helper that the text look-ups are tested with, so
        // the keys and the texts "28JAN2027" and "25FEB2027" stand for the same moments.
        jan = CUtility::ExpiryTextToSeconds("28JAN2027");
        feb = CUtility::ExpiryTextToSeconds("25FEB2027");
        AddSecurity(Security(7, "FUTIDX", "NIVRA", -1, -1, "XX", "GS"));  // the underlying asset
        // Token 0 is a real security here. It shows that the listings and look-ups do not treat 0
        // as "nothing found".
        AddSecurity(Security(0, "EQUITY", "ZEROTK", -1, -1, "XX", "EQ"));
        AddSecurity(Security(1001, "FUTIDX", "NIVRA", jan, -1, "XX"));
        AddSecurity(Security(1002, "FUTIDX", "NIVRA", feb, -1, "XX"));
        AddSecurity(Security(1003, "FUTSTK", "ABC", jan, -1, "XX"));
        // Strikes are held in hundredths: 1800000 is 18000.00 and 95050 is 950.50. A strike of -1
        // on the rows above means that the contract has none.
        AddSecurity(Security(1004, "OPTIDX", "NIVRA", jan, 1800000, "CE"));
        AddSecurity(Security(1005, "OPTIDX", "NIVRA", jan, 1800000, "PE"));
        AddSecurity(Security(1006, "OPTIDX", "NIVRA", jan, 1850000, "CE"));
        AddSecurity(Security(1007, "OPTIDX", "NIVRA", feb, 1800000, "CE"));
        // An option with strike 0, needed to tell "exactly 0" from "any strike" in the selection
        // tests.
        AddSecurity(Security(1008, "OPTSTK", "ABC", jan, 0, "CE"));
        AddSecurity(Security(1009, "OPTSTK", "ABC", jan, 95050, "PE"));
        ldb_security_info fut = Security(1010, "FUTCUR", "UVXKRL", jan, -1, "XX");
        // Differs from the 2 expected for NIVRA, so a precision read from the record can be told
        // from the default.
        fut.iPricePrecision = 4;
        AddSecurity(fut);
        AddSecurity(Security(1011, "OPTCUR", "UVXKRL", jan, 8300, "CE"));
        ldb_security_info optfut = Security(1012, "OPTFUT", "GAVR", jan, 95050, "CE");
        // No security 1013 is in the master. A look-up that returns it must have taken it from
        // this field and not from a search.
        optfut.lAssetToken = 1013;
        AddSecurity(optfut);
    }

    // Sorted, so the expected lists do not depend on the key order in which the contracts come
    // back.
    static std::vector<int32_t> Tokens(const LdbSecurityList& list) {
        std::vector<int32_t> t;
        for (const auto& e : list) t.push_back(e->lToken);
        std::sort(t.begin(), t.end());
        return t;
    }

    // Writes straight to the common database. The number decides the instrument's group in the
    // helpers, so the tests pick values next to the group limits.
    void AddInstrument(int16_t number, const char* name, int32_t updated = 0) {
        ldb_instrument_info i{};
        i.iInstrumentNumber = number;
        Set(i.cInstrumentName, name);
        i.lLastUpdateTime = updated;
        Add(LDB_COMMON, ldbrec::kInstrument, &i);
    }

    int32_t jan = 0;
    int32_t feb = 0;
};

TEST_F(ContractsTest, SelectionFilters) {
    struct Case {
        const char* what;
        ldb_contract_key criteria;
        std::vector<int32_t> tokens;
    };
    // The instrument text is a beginning: "FUT" takes in FUTIDX, FUTSTK and FUTCUR. For options,
    // strike -1 means any, and expiry 0 means any as well: the strike case with expiry 0 also
    // finds 1007, which expires in February. A blank option type, ALL and XX all leave the type
    // open.
    const Case cases[] = {
        // Expiry 0 and strike 0 of a FUT instrument mean any.
        {"FUT any", ContractKey("FUT", "", "", 0, 0, ""), {7, 1001, 1002, 1003, 1010}},
        {"FUTIDX NIVRA feb", ContractKey("FUTIDX", "NIVRA", "", feb, 0, ""), {1002}},
        // Strike 0 stays 0 for options: only a strike of exactly 0.
        {"OPTSTK strike 0", ContractKey("OPTSTK", "", "", 0, 0, ""), {1008}},
        {"OPTIDX strike", ContractKey("OPTIDX", "NIVRA", "", 0, 1800000, ""), {1004, 1005, 1007}},
        {"option type blank", ContractKey("OPTIDX", "NIVRA", "", jan, -1, " "), {1004, 1005, 1006}},
        {"option type ALL", ContractKey("OPTIDX", "NIVRA", "", jan, -1, "ALL"), {1004, 1005, 1006}},
        {"option type XX", ContractKey("OPTIDX", "NIVRA", "XX", jan, -1, "XX"), {1004, 1005, 1006}},
        {"option type PE", ContractKey("OPTIDX", "NIVRA", "", jan, -1, "PE"), {1005}},
        {"series GS", ContractKey("FUTIDX", "", "GS", 0, 0, ""), {7}},
    };
    for (const Case& c : cases) {
        LdbSecurityList list;
        EXPECT_EQ(m_db.GetMultipleSecBySelection(c.criteria, list), 0) << c.what;
        EXPECT_EQ(Tokens(list), c.tokens) << c.what;
    }

    // Without the strike filter a strike of 0 does not matter.
    LdbSecurityList list;
    // No ABC option has strike 12345, so finding both 1008 and 1009 proves that the strike was not
    // looked at.
    EXPECT_EQ(m_db.GetMultipleSecBySelection(ContractKey("OPTSTK", "ABC", "", 0, 12345, ""), list, LdbNoStrike{}), 0);
    EXPECT_EQ(Tokens(list), (std::vector<int32_t>{1008, 1009}));
    // The selection copy carries the contract fields and the eligibility flags, not the rest.
    ASSERT_FALSE(list.empty());
    EXPECT_STREQ(list[0]->cSymbol, "ABC");
    EXPECT_EQ(list[0]->MarketTypes[0].cEligibility, '1');
    EXPECT_EQ(list[0]->MarketTypes[0].iStatus, 0);
    EXPECT_EQ(list[0]->lTickSize, 0);

    // A start after every key.
    list.clear();
    EXPECT_EQ(m_db.GetMultipleSecBySelection(ContractKey("ZZZ", "", "", 0, 0, ""), list), -2);
    EXPECT_TRUE(list.empty());

    // By security name.
    ldb_security_name_prefix prefix{};
    Set(prefix.cName, "NIV");
    list.clear();
    // The name prefix and the contract criteria both apply: of the NIVRA rows only the three calls
    // remain, without the futures and the put 1005.
    EXPECT_EQ(m_db.GetMultipleSecBySelection(prefix, ContractKey("OPT", "", "", 0, -1, "CE"), list), 0);
    EXPECT_EQ(Tokens(list), (std::vector<int32_t>{1004, 1006, 1007}));
    list.clear();
    EXPECT_EQ(m_db.GetMultipleSecurity(prefix, list), 0);
    // Without criteria all rows of the name come back: 7, 1001, 1002 and 1004 to 1007.
    EXPECT_EQ(list.size(), 7u);
}

TEST_F(ContractsTest, WholeMasterListings) {
    LdbSecurityList list;
    // A zeroed key starts before the first contract, so the walk covers the whole master. This
    // listing ends with 1, not with the 0 of the selections.
    EXPECT_EQ(m_db.GetMultipleSecurity(ldb_contract_key{}, list), 1);
    EXPECT_EQ(list.size(), 14u);
    list.clear();
    EXPECT_EQ(m_db.GetMultipleSecurity(ldb_contract_key{}, list, LdbTradableOnly{}), 1);
    const auto tokens = Tokens(list);
    EXPECT_EQ(tokens.size(), 13u);  // token 7 left out, token 0 kept
    EXPECT_EQ(tokens.front(), 0);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), 7), 0);
}

TEST_F(ContractsTest, OptionListing) {
    LdbSecurityList list;
    // The last two arguments switch on the expiry and the strike filter. With both at 0 the zeros
    // in the key do not matter, and both option types and both expiries are listed.
    EXPECT_EQ(m_db.ListSecuritiesByContract(ContractKey("OPTIDX", "NIVRA", "", 0, 0, "ALL"), list, 0, 0), 0);
    EXPECT_EQ(Tokens(list), (std::vector<int32_t>{1004, 1005, 1006, 1007}));
    list.clear();
    // With the expiry filter on, 1007 drops out because it expires in February. The strike 0 in
    // the key is still ignored, as its filter is off.
    EXPECT_EQ(m_db.ListSecuritiesByContract(ContractKey("OPTIDX", "NIVRA", "", jan, 0, "CE"), list, 1, 0), 0);
    EXPECT_EQ(Tokens(list), (std::vector<int32_t>{1004, 1006}));
    // Futures have no strike and never appear.
    list.clear();
    EXPECT_EQ(m_db.ListSecuritiesByContract(ContractKey("FUTIDX", "NIVRA", "", 0, 0, "ALL"), list, 0, 0), -2);
    EXPECT_TRUE(list.empty());
}

TEST_F(ContractsTest, OptionListingEndsAtTwoUntakenTwins) {
    // Two contracts that differ only in series, the first not taken (wrong strike), end the walk.
    AddSecurity(Security(2001, "OPTIDX", "NIVRA", jan, 1900000, "CE", "A1"));
    AddSecurity(Security(2002, "OPTIDX", "NIVRA", jan, 1900000, "CE", "A2"));
    // This contract meets all the criteria, but its strike sorts after that of the twins, so the
    // walk ends before reaching it and the list stays empty.
    AddSecurity(Security(2003, "OPTIDX", "NIVRA", jan, 2000000, "CE", "A3"));
    LdbSecurityList list;
    EXPECT_EQ(m_db.ListSecuritiesByContract(ContractKey("OPTIDX", "NIVRA", "", jan, 2000000, "CE"), list, 1, 1), -2);
    EXPECT_TRUE(list.empty());
}

TEST_F(ContractsTest, KeyedLookups) {
    ldb_contract_key key = ContractKey("OPTSTK", "ABC", "XX", jan, 95050, "PE");
    // Starts at a value that no security has, so the check shows that the call really wrote the
    // token.
    int32_t token = -9;
    EXPECT_EQ(m_db.GetSecurityToken(key, &token), 0);
    EXPECT_EQ(token, 1009);
    int32_t maturity = 0;
    EXPECT_EQ(m_db.GetSecurityMaturityDate(key, &maturity), 0);
    EXPECT_EQ(maturity, jan);
    ldb_contract_key absent = key;
    // Strike 1 lies between the strikes 0 and 95050 of the two ABC options. The key is therefore
    // absent, and the nearest one below it is that of 1008.
    absent.lStrikePrice = 1;
    EXPECT_EQ(m_db.GetSecurityToken(absent, &token), -2);
    // A miss sets the token to 0, which is also the token of ZEROTK. Only the return code tells
    // the two apart.
    EXPECT_EQ(token, 0);

    ldb_security_info s{};
    // The record is still zeroed, so it is not the same contract and the answer is 0; 1 means that
    // they are the same.
    EXPECT_EQ(m_db.IsSameContract(&key, &s), 0);
    ASSERT_EQ(m_db.GetSecurityByToken(1009, &s), 0);
    key.iCALevel = 5;  // the level is not compared
    EXPECT_EQ(m_db.IsSameContract(&key, &s), 1);
    // The greatest key not above an absent one.
    ASSERT_EQ(m_db.GetSecurityStatus(&absent, &s), 0);
    EXPECT_EQ(s.lToken, 1008);

    int32_t out[2] = {0, 0};
    EXPECT_EQ(m_db.GetSecurityBySymbolInstrument("NIVRA", feb, "OPTIDX", out), 0);
    EXPECT_EQ(out[0], 1007);
    // The expiry has to match to the second: one second later finds nothing.
    EXPECT_EQ(m_db.GetSecurityBySymbolInstrument("NIVRA", feb + 1, "OPTIDX", out), -2);

    ldb_symbol_series_key sym{};
    Set(sym.cSymbol, "ZEROTK");
    Set(sym.cSeries, "EQ");
    EXPECT_EQ(m_db.GetCMSecurityInfo(sym, &s), 0);
    EXPECT_EQ(s.lToken, 0);
    // Six letters of EQUITY and the closing null.
    char instrument[7] = {};
    EXPECT_EQ(m_db.GetInstrument(sym, instrument), 0);
    EXPECT_STREQ(instrument, "EQUITY");

    // A symbol of assets only (token up to 1000), one of tradable contracts only, and past all.
    Set(sym.cSymbol, "NIVRA");
    Set(sym.cSeries, "GS");
    EXPECT_EQ(m_db.CheckSymbolInLDB(sym), 0);
    Set(sym.cSymbol, "ABC");
    Set(sym.cSeries, "");
    EXPECT_EQ(m_db.CheckSymbolInLDB(sym), -1);
    Set(sym.cSymbol, "ZZZZZZ");
    EXPECT_EQ(m_db.CheckSymbolInLDB(sym), 1);
}

TEST_F(ContractsTest, HelperLookupsOfContractTexts) {
    CUtility& u = gApp.m_Utility;
    // The four numbers sit on both sides of the group limits: 200 falls in group 10010, 201 and
    // 1000 in 10011, and 1001 in 10012. A name without a record gets 10014.
    AddInstrument(200, "INSTRA");
    AddInstrument(201, "FUTIDX");
    AddInstrument(1000, "FUTCUR");
    AddInstrument(1001, "OPTSTK");
    EXPECT_EQ(CUtility::GetInstrumentGroupCode("INSTRA"), 10010);
    EXPECT_EQ(CUtility::GetInstrumentGroupCode("FUTIDX"), 10011);
    EXPECT_EQ(CUtility::GetInstrumentGroupCode("FUTCUR"), 10011);
    EXPECT_EQ(CUtility::GetInstrumentGroupCode("OPTSTK"), 10012);
    EXPECT_EQ(CUtility::GetInstrumentGroupCode("NOSUCH"), 10014);
    EXPECT_EQ(CUtility::IsInstrumentNumberAbove200("FUTIDX"), 1);
    EXPECT_EQ(CUtility::IsInstrumentNumberAbove200("INSTRA"), 0);
    EXPECT_EQ(CUtility::GetInstrumentNumber("OPTSTK"), 1001);
    EXPECT_EQ(CUtility::GetInstrumentNumber("NOSUCH"), -1);

    ldb_security_info s{};
    // The price text "950.50" has to become the stored strike 95050 for the key to match.
    EXPECT_EQ(CUtility::ParseContractFields("OPTSTK", "ABC", "28JAN2027", "950.50", "PE", &s), 1);
    EXPECT_EQ(s.lToken, 1009);
    // Empty strike and option type texts still find the future, which is stored with strike -1 and
    // type XX.
    EXPECT_EQ(CUtility::ParseContractFields("FUTIDX", "NIVRA", "25FEB2027", "", "", &s), 1);
    EXPECT_EQ(s.lToken, 1002);
    EXPECT_EQ(CUtility::ParseContractFields("FUTIDX", "NIVRA", "26FEB2027", "", "", &s), 0);

    int width = 0, precision = 0;
    CUtility::GetContractPriceFormat("NIVRA", "FUTIDX", "28JAN2027", &width, &precision);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(precision, 2);
    CUtility::GetContractPriceFormat("UVXKRL", "FUTCUR", "28JAN2027", &width, &precision);
    EXPECT_EQ(precision, 4);
    CUtility::GetContractPriceFormat("UVXKRL", "FUTCUR", "01JAN2030", &width, &precision);
    // There is no contract of that expiry, so the precision goes back to 2. The variable held 4
    // from the call before, which shows that the default is written and not just left alone.
    EXPECT_EQ(precision, 2);

    CONTRACT_SELECTION c{};
    Set(c.cInstrumentName, "OPTCUR");
    Set(c.cSymbol, "UVXKRL");
    Set(c.cExpiryDate, "28JAN2027");
    Set(c.cStrikePrice, "83.00");
    Set(c.cOptionType, "CE");
    int32_t token = -1;
    EXPECT_EQ(CUtility::LookupFuturesOfOption(c, &token), 1);
    EXPECT_EQ(token, 1010);  // FUTCUR of the same symbol and expiry
    // The look-up goes from the option to a FUTCUR contract, but the caller's selection must keep
    // its own instrument name.
    EXPECT_STREQ(c.cInstrumentName, "OPTCUR");
    Set(c.cSymbol, "NONE");
    // For OPTCUR a missing future is still answered with 1, and only the token 0 shows it. For
    // OPTFUT a missing option gives 0, as the last check of this group shows.
    EXPECT_EQ(CUtility::LookupFuturesOfOption(c, &token), 1);
    EXPECT_EQ(token, 0);
    Set(c.cInstrumentName, "OPTFUT");
    Set(c.cSymbol, "GAVR");
    Set(c.cStrikePrice, "950.50");
    EXPECT_EQ(CUtility::LookupFuturesOfOption(c, &token), 1);
    EXPECT_EQ(token, 1013);
    Set(c.cStrikePrice, "951.00");
    EXPECT_EQ(CUtility::LookupFuturesOfOption(c, &token), 0);

    u.LoadContractTokenMap();
    // The map is shared, so it is read under its lock, which is held to the end of the test.
    // Indexing adds a 0 for a missing text, so a wrong key shows up as token 0.
    std::lock_guard<std::recursive_mutex> guard(u.m_mapLock);
    // The text has month and year but not the day, so 25FEB2027 becomes FEB2027.
    EXPECT_EQ(u.m_mapContractToken["FUTIDXNIVRAFEB2027"], 1002);
    // The strike is padded on the left to seven characters, hence the one blank before 950.50. A
    // caller that builds the text without it would miss the entry.
    EXPECT_EQ(u.m_mapContractToken["OPTSTKABCJAN2027 950.50PE"], 1009);
}

TEST_F(ContractsTest, InstrumentsAndCrossCurrency) {
    ldb_instrument_info before;
    // Filled with a pattern so that any byte written by the failed look-up is noticed.
    std::memset(&before, 0x5A, sizeof before);
    ldb_instrument_info info = before;
    EXPECT_EQ(m_db.GetInstrumentInfo("FUTIDX", &info), 1);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);

    // Boxes recorded earlier would otherwise be counted in the check for exactly one.
    platform::ClearMessageBoxRecords();
    LdbInstrumentList list;
    EXPECT_EQ(m_db.GetAllInstruments(list), 0);
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No instruments in LDB");
    EXPECT_EQ(boxes[0].caption, "LDB Error");
    EXPECT_EQ(m_db.GetLastInstrumentUpdateTime(), 0);

    AddInstrument(3, "OPTSTK", 30);
    AddInstrument(1, "FUTIDX", 50);
    AddInstrument(2, "FUTSTK", 10);
    // A listing with rows ends with -2, whereas the empty table gave 0 and a message box. The rows
    // were added as 3, 1, 2 and must come back sorted.
    EXPECT_EQ(m_db.GetAllInstruments(list), -2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0]->cInstrumentName, "FUTIDX");
    EXPECT_STREQ(list[1]->cInstrumentName, "FUTSTK");
    EXPECT_STREQ(list[2]->cInstrumentName, "OPTSTK");
    EXPECT_EQ(list[2]->iInstrumentNumber, 3);
    EXPECT_EQ(m_db.GetInstrumentInfo("FUTSTK", &info), 0);
    EXPECT_EQ(info.iInstrumentNumber, 2);
    // The greatest time is wanted: 50 belongs to FUTIDX, which is neither the last row in order
    // nor the last one added.
    EXPECT_EQ(m_db.GetLastInstrumentUpdateTime(), 50);
    EXPECT_EQ(m_db.FillAllInstrumentMap(), 0);
    EXPECT_EQ(CUtility::LookupInstrumentNumber("OPTSTK"), 3);
    EXPECT_EQ(CUtility::LookupInstrumentNumber("NOSUCH"), -1);

    ldb_crosscurrency_info cc{};
    cc.lLeg1Token = 1010;
    cc.lLeg2Token = 1011;
    Set(cc.cLeg1InstrumentName, "FUTCUR");
    Set(cc.cLeg1Symbol, "UVXKRL");
    cc.lLeg1ExpiryDate = jan;
    cc.lLeg2ExpiryDate = -1;  // no months text then
    Add(LDB_COMMON, ldbrec::kCrossCurrency, &cc);
    ldb_crosscurrency_info got{};
    EXPECT_EQ(m_db.GetCrossCurrencyContractInfo(1010, 1011, &got), 0);
    EXPECT_EQ(got.lLeg1ExpiryDate, jan);
    // The legs are ordered: the same two tokens swapped are a different contract and are not
    // found.
    EXPECT_EQ(m_db.GetCrossCurrencyContractInfo(1011, 1010, &got), -1);
    // The second leg has no expiry, so the record has an empty months text and is found only by an
    // empty one.
    EXPECT_EQ(m_db.GetCrossCurrencyContractInfo("FUTCUR", "UVXKRL", "", &got), 0);
    EXPECT_EQ(m_db.GetCrossCurrencyContractInfo("FUTCUR", "UVXKRL", "JAN27FEB27", &got), -1);
}

TEST_F(ContractsTest, AssetDataOfThePriceHelpers) {
    EXPECT_DOUBLE_EQ(CUtility::GetDefaultInterestRate(), 0.0);  // no record of asset token -1
    ldb_asset_info rates{};
    rates.lAssetToken = -1;
    // Rates are held in hundredths of a percent, so 650 reads as 6.5.
    rates.lForeignRate = 650;
    Add(LDB_COMMON, ldbrec::kAsset, &rates);
    EXPECT_DOUBLE_EQ(CUtility::GetDefaultInterestRate(), 6.5);

    ldb_asset_info nivra{};
    nivra.lAssetToken = 7;
    // Prices are in hundredths too: 1845025 becomes the text 18450.25 expected below.
    nivra.lDealPrice = 1845025;
    nivra.iAssetValueA = 2;
    nivra.lIrfDate = jan;
    nivra.dIrfValue = 93.5;
    Add(LDB_COMMON, ldbrec::kAsset, &nivra);
    gApp.m_Utility.LoadIrfData();
    // Counted before the entry is indexed, because indexing would create an empty one and hide
    // that it was not loaded.
    ASSERT_EQ(gApp.m_IrfTexts.count(7), 1u);
    EXPECT_EQ(gApp.m_IrfTexts[7].strDate, "28JAN2027");
    EXPECT_DOUBLE_EQ(gApp.m_IrfTexts[7].dValue, 93.5);

    // The spot price of the underlying, by the instrument's group.
    gApp.m_InstrumentIndex["OPTIDX"] = 1001;
    gApp.m_InstrumentIndex["FUTIDX"] = 250;
    gApp.m_InstrumentIndex["INSTRA"] = 200;
    CONTRACT_SELECTION c{};
    Set(c.cInstrumentName, "OPTIDX");
    Set(c.cSymbol, "NIVRA");
    Set(c.cExpiryDate, "28JAN2027");
    Set(c.cStrikePrice, "18000.00");
    Set(c.cOptionType, "CE");
    // The helper returns nothing that is checked here, so a marker text shows whether it wrote a
    // price. It is set again before each case that follows a written one.
    std::string text = "unchanged";
    CUtility::GetUnderlyingSpotText(c, text);
    EXPECT_EQ(text, "18450.25");
    text = "unchanged";
    Set(c.cInstrumentName, "FUTIDX");
    Set(c.cStrikePrice, "");
    Set(c.cOptionType, "XX");
    CUtility::GetUnderlyingSpotText(c, text);
    EXPECT_EQ(text, "18450.25");
    text = "unchanged";
    Set(c.cInstrumentName, "INSTRA");
    CUtility::GetUnderlyingSpotText(c, text);
    EXPECT_EQ(text, "unchanged");
    // A suspended option gives nothing.
    ldb_security_info suspended = Security(3001, "OPTIDX", "NIVRA", jan, 1900000, "CE");
    // The contract itself exists and matches the selection, so its status is what keeps the price
    // from being given. The text still holds the marker from the case before.
    suspended.MarketTypes[0].iStatus = 3;
    AddSecurity(suspended);
    Set(c.cInstrumentName, "OPTIDX");
    Set(c.cStrikePrice, "19000");
    Set(c.cOptionType, "CE");
    CUtility::GetUnderlyingSpotText(c, text);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(ContractsTest, PortfolioListing) {
    const struct {
        const char* name;
        int32_t token;
        int16_t value;
    } entries[] = {{"MYPF", 1001, 11}, {"MYPF", 4242, 12}, {"MYPF", 1009, 13}, {"OTHER", 1002, 14}};
    for (const auto& e : entries) {
        ldb_portf_info p{};
        Set(p.cPortfolioName, e.name);
        p.lToken = e.token;
        p.iValue = e.value;
        Add(kMarket, ldbrec::kPortfolio, &p);
    }
    LdbSecurityList securities;
    LdbPortfolioList values;
    // Two lists are filled side by side: the contract and the portfolio entry at the same index
    // belong together.
    EXPECT_EQ(m_db.GetMultipleSecByPorf("MYPF", securities, "MYPF", values, kMarket), 1);
    // The entry whose token is not in the master is skipped.
    ASSERT_EQ(securities.size(), 2u);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(securities[0]->lToken, 1001);
    EXPECT_EQ(securities[0]->lRegularLot, 50);
    EXPECT_EQ(values[0]->iValue, 11);
    EXPECT_EQ(securities[1]->lToken, 1009);
    EXPECT_STREQ(securities[1]->cOptionType, "PE");
    // 13 and not 12: the entry for the unknown token 4242 is dropped from both lists, otherwise
    // values would be paired with the wrong contracts.
    EXPECT_EQ(values[1]->iValue, 13);
    securities.clear();
    values.clear();
    // An unknown portfolio also returns 1, so only the empty lists tell the caller that there was
    // nothing.
    EXPECT_EQ(m_db.GetMultipleSecByPorf("NONE", securities, "NONE", values, kMarket), 1);
    EXPECT_TRUE(securities.empty());
}

}  // namespace
