// The small reads of the masters and the contract jump over the order book.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/utility.h"
#include "tests/ldb/user_fixture.h"

namespace {

// Fixture for reads that copy parts of stored records. A test stores hand-built records with
// AddRec or AddSecurity, calls the reads on m_db, and compares both the return code and what was
// written to the output. Records are zeroed before a few fields are set, so a zero in an output
// means the read left that field out or the record never had it.
class MasterReadsTest : public UserDbTest {
protected:
    static ldb_asset_info Asset(int32_t token, const char* name) {
        ldb_asset_info a{};
        a.lAssetToken = token;
        Set(a.cAssetName, name);
        return a;
    }
    // The first index value is derived from the token, so a value that is read back also proves
    // which record it came from: token 7 must give 700.
    static ldb_index_info Index(int32_t token, const char* name, int32_t time) {
        ldb_index_info i{};
        i.lIndexToken = token;
        Set(i.cIndexName, name);
        i.lUpdateTime = time;
        i.lIndexValues[0] = token * 100;
        return i;
    }
};

}  // namespace

TEST_F(MasterReadsTest, ContractListsTakeEveryEntryOnlyForAllOrNoInstrument) {
    // All three contracts share the instrument and differ in leg token and expiry; only the first
    // has the other symbol.
    for (int n = 0; n < 3; ++n) {
        ldb_crosscurrency_info c{};
        c.lLeg1Token = 100 + n;
        Set(c.cLeg1InstrumentName, "FUTCUR");
        Set(c.cLeg1Symbol, n == 0 ? "EVQKRL" : "UVXKRL");
        c.lLeg1ExpiryDate = 1000 + n;
        c.lLeg1StrikePrice = -1;
        AddRec(LDB_COMMON, ldbrec::kCrossCurrency, c);
    }
    struct Case {
        const char* instrument;
        const char* symbol;
        int rc;
        size_t count;
    };
    // A success code alone does not promise rows. "FUTCUR" without a symbol answers LDB_OK with an
    // empty list although three stored contracts carry that instrument, while the unknown "ZZZ"
    // answers LDB_ABSENT. "AL" takes the whole list just as "ALL" and the empty name do.
    const Case cases[] = {{"ALL", "", LDB_OK, 3}, {"AL", "", LDB_OK, 3}, {"", "", LDB_OK, 3},
                          {"FUTCUR", "", LDB_OK, 0}, {"ZZZ", "", LDB_ABSENT, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        // A fresh list and query for each case, so that no count or name carries over from the
        // case before.
        std::vector<ldb_crosscurrency_info> out;
        CROSS_CURRENCY_LIST_QUERY q{};
        Set(q.cInstrumentName, c.instrument);
        Set(q.cSymbol, c.symbol);
        q.pResults = &out;
        EXPECT_EQ(c.rc, m_db.GetCrossCurrencyContractList(q));
        EXPECT_EQ(c.count, out.size());
    }
    ldb_spdcontract_info s{};
    Set(s.cLeg1InstrumentName, "FUTIDX");
    Set(s.cLeg1Symbol, "NIVRA");
    AddRec(LDB_COMMON, ldbrec::kSpreadContract, s);
    std::vector<ldb_spdcontract_info> spreads;
    SPREAD_CONTRACT_LIST_QUERY q{};
    // The instrument name stays empty from the zeroed query, which again asks for every entry.
    q.pResults = &spreads;
    EXPECT_EQ(LDB_OK, m_db.GetSpreadContractList(q));
    EXPECT_EQ(1u, spreads.size());
}

TEST_F(MasterReadsTest, AssetAndIndexListsSkipPlaceholdersAndRepeatedNames) {
    // Stored out of token order, with token -1 as the placeholder. The lists must leave "RATE" out
    // and return three assets, and the full list must start at token 1 although token 3 was stored
    // first.
    for (const auto& a : {Asset(3, "BANKNIVRA"), Asset(-1, "RATE"), Asset(1, "NIVRA"), Asset(2, "NIVRAIT")})
        AddRec(LDB_COMMON, ldbrec::kAsset, a);
    std::map<int32_t, std::string> names;
    int16_t count = 0;
    EXPECT_EQ(LDB_OK, m_db.ListAssetRecords(names, &count));
    EXPECT_EQ(3, count);
    EXPECT_EQ("NIVRAIT", names[2]);
    std::vector<ldb_asset_info> all;
    EXPECT_EQ(LDB_OK, m_db.GetAllAssets(all));
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(1, all[0].lAssetToken);
    std::vector<ldb_asset_info> found;
    ASSET_NAME_QUERY byName{};
    Set(byName.cPrefix, "NIVRA");
    byName.pResults = &found;
    // The selector decides how the prefix is used. With 1, "NIVRA" matches itself and "NIVRAIT";
    // with 0 the prefix is still set but all three assets come back; with 2 nothing is found. The
    // same list is passed each time, so counts of 2 and then 3, not 5, show that a call replaces
    // the old contents, even when it fails.
    byName.iSelector = 1;
    EXPECT_EQ(LDB_OK, m_db.GetAssetsByName(byName));
    EXPECT_EQ(2u, found.size());
    byName.iSelector = 0;
    EXPECT_EQ(LDB_OK, m_db.GetAssetsByName(byName));
    EXPECT_EQ(3u, found.size());
    byName.iSelector = 2;
    EXPECT_EQ(LDB_ABSENT, m_db.GetAssetsByName(byName));
    EXPECT_TRUE(found.empty());
    std::vector<std::unique_ptr<ldb_asset_info>> byToken;
    // Token 9 is not stored. One missing token does not fail the call; it only leaves the result
    // shorter than the request.
    EXPECT_EQ(LDB_OK, m_db.GetAssetRecordsByToken(byToken, {2, 9}, 1));
    ASSERT_EQ(1u, byToken.size());
    EXPECT_STREQ("NIVRAIT", byToken[0]->cAssetName);

    // Two indices share a name under different tokens, and the newest time, 30, belongs to the
    // middle record. Taking the last stored record or the highest token would give 20 instead.
    for (const auto& i : {Index(5, "NIVRA", 10), Index(6, "NIVRA", 30), Index(7, "BANK", 20)})
        AddRec(LDB_COMMON, ldbrec::kIndex, i);
    std::vector<INDEX_TOKEN_ENTRY> tokens;
    EXPECT_EQ(LDB_OK, m_db.GetAllIndexTokens(tokens));
    ASSERT_EQ(2u, tokens.size());  // each name once
    EXPECT_STREQ("BANK", tokens[0].cName);
    EXPECT_EQ(30, m_db.GetLastIndexUpdateTime());
    std::vector<std::unique_ptr<ldb_index_info>> indices;
    // The predicate returns true for names to keep. Refusing "BANK" leaves tokens 5 and 6, so this
    // read does not fold repeated names as the token list above does.
    EXPECT_EQ(LDB_OK, m_db.GetIndexRecordsByToken(indices, {}, 0, [](const char* name) {
        return std::strcmp(name, "BANK") != 0;
    }));
    EXPECT_EQ(2u, indices.size());
    ldb_index_info value{};
    EXPECT_EQ(LDB_OK, m_db.GetIndexValueByToken(7, &value));
    EXPECT_EQ(700, value.lIndexValues[0]);

    ldb_indexvalue_info iv{};
    Set(iv.cIndexName, "NIVRA");
    iv.lValue = 17000;
    iv.lTime = 55;
    AddRec(LDB_COMMON, ldbrec::kIndexValue, iv);
    INDEX_VALUE_ENTRY last{};
    EXPECT_EQ(LDB_OK, m_db.GetLastIndexValueRecord(&last));
    EXPECT_STREQ("NIVRA", last.cName);
    EXPECT_EQ(17000, last.lValue);

    // With the database closed, reads that return a code report LDB_LOCKFAIL. The last update time
    // is itself the return value, so there a refused lock shows as 0.
    Close(LDB_COMMON);
    EXPECT_EQ(0, m_db.GetLastIndexUpdateTime());
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetAllAssets(all));
    ldb_openinterest_info oi{};
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetOpenInterestRecord(5, &oi));
    Reopen(LDB_COMMON);
}

TEST_F(MasterReadsTest, SecurityReadsOfTokensAndTheCumExText) {
    // Lot, file number, tick size and face value all get different numbers, so a read that mixes
    // up two of these fields is noticed.
    ldb_security_info a = Security(2001, "OPTSTK", "INQA", 1500000000, 150000, "CE");
    a.lRegularLot = 300;
    a.lMasterFileNumberC = 9;
    a.lTickSize = 5;
    a.lFaceValue = 10;
    int32_t today = 0;
    // The ex dates are set relative to the current day, because the text depends on whether that
    // date has been reached.
    CUtility::GetTodaySeconds(&today);
    a.lExDate = today;
    a.cInterestDividendFlag = '2';
    a.cRightsBonusFlag = '1';
    AddSecurity(a);
    ldb_security_info b = Security(2002, "OPTSTK", "TQV", 1500000000, 150000, "PE");
    // 86400 seconds is one day, which puts the second security still ahead of its ex date.
    b.lExDate = today + 86400;
    b.cInterestDividendFlag = '3';
    b.cRightsBonusFlag = '3';
    AddSecurity(b);

    // Eight characters and a terminator. Flags '2' and '1' on the ex date give "XD XR", and flags
    // '3' and '3' a day before it give "C* CR.CB".
    char text[9] = "........";
    EXPECT_EQ(LDB_OK, m_db.GetCumExIndicator(2001, text));
    EXPECT_STREQ("XD XR...", text);  // on the ex date
    // Refilled so that nothing of the first answer can pass for part of the second. Copying eight
    // bytes leaves the terminator in the ninth alone.
    std::memcpy(text, "........", 8);
    EXPECT_EQ(LDB_OK, m_db.GetCumExIndicator(2002, text));
    EXPECT_STREQ("C* CR.CB", text);  // before it
    EXPECT_EQ(LDB_ABSENT, m_db.GetCumExIndicator(9999, text));

    SPREAD_LEG_VALUES legs{{2001, 2002}, {}};
    // This read returns 1 for success and 0 for failure, unlike the neighbours that return LDB
    // codes. The expected values are the lot, file number and tick size set on security 2001.
    EXPECT_EQ(1, m_db.GetSpreadLegSecurityValues(&legs));
    EXPECT_EQ(300, legs.lValues[0]);
    EXPECT_EQ(9, legs.lValues[1]);
    EXPECT_EQ(5, legs.lValues[2]);
    // One unknown leg is enough to fail the whole read, even though the first leg is still stored.
    legs.lTokens[1] = 9999;
    EXPECT_EQ(0, m_db.GetSpreadLegSecurityValues(&legs));

    ldb_security_info out{};
    EXPECT_EQ(LDB_OK, m_db.GetSecurityNameAndFaceValue(2001, &out));
    EXPECT_EQ(10, out.lFaceValue);
    // The token stays 0 although the record was found by it: the read fills only some fields, so
    // its output cannot serve as a key for another read.
    EXPECT_EQ(0, out.lToken);
    int32_t token = 0;
    EXPECT_EQ(LDB_OK, m_db.GetSecurityTokenB(a.lAssetToken, 1500000000, 0, &token));
    // Both securities have this expiry, so the check asks only that some token came back, not
    // which one.
    EXPECT_NE(0, token);
    LdbSecurityList list;
    EXPECT_EQ(LDB_OK, m_db.GetMultipleSecRecord(list, 0));
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ(0, list[0]->cSymbol[0]);  // token, expiry, strike and kind only

    ldb_instrument_info instrument{};
    instrument.iInstrumentNumber = 300;
    Set(instrument.cInstrumentName, "OPTSTK");
    AddRec(LDB_COMMON, ldbrec::kInstrument, instrument);
    // The return value is the instrument number itself, so an unknown name is reported as -1 and
    // not as LDB_ABSENT.
    EXPECT_EQ(300, m_db.GetInstrumentCode("OPTSTK"));
    EXPECT_EQ(-1, m_db.GetInstrumentCode("NOTINS"));
    EXPECT_EQ(LDB_OK, m_db.GetInstrumentByNumber(300, &instrument));
}

TEST_F(MasterReadsTest, WatchRecordsStopAtTheirNumberAndTheMaximum) {
    for (int16_t line = 0; line < 5; ++line) {
        ldb_watch_composition w{};
        w.iLine1 = 2;
        w.iLine2 = line;
        w.lToken = 100 + line;
        w.iBookType = line == 1 ? 5 : line == 2 ? 7 : 1;
        w.lFurther = 11;
        w.lFurther2 = 22;
        AddRec(kMarket, ldbrec::kWatchComposition, w);
    }
    ldb_watch_composition other{};
    // A record of the next watch number, there to catch a read that runs past the number it was
    // asked for.
    other.iLine1 = 3;
    AddRec(kMarket, ldbrec::kWatchComposition, other);
    std::vector<ldb_watch_composition> rows;
    // The maximum of 3 ends this read, although five lines of number 2 are stored.
    EXPECT_EQ(LDB_OK, m_db.GetWatchRecords(2, 0, rows, kMarket, 3));
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(0, rows[0].lFurther);
    EXPECT_EQ(11, rows[1].lFurther);
    EXPECT_EQ(22, rows[1].lFurther2);
    EXPECT_EQ(11, rows[2].lFurther);
    EXPECT_EQ(0, rows[2].lFurther2);
    rows.clear();
    // Here the maximum is out of reach, so the change of watch number has to end the read: five
    // rows, not six.
    EXPECT_EQ(LDB_OK, m_db.GetWatchRecords(2, 0, rows, kMarket, 100));
    EXPECT_EQ(5u, rows.size());
    ldb_watch_composition one{};
    EXPECT_EQ(LDB_OK, m_db.GetWatchRecord(2, 4, &one, kMarket));
    EXPECT_EQ(104, one.lToken);
    EXPECT_EQ(LDB_ABSENT, m_db.GetWatchRecord(9, 0, &one, kMarket));
}

TEST_F(MasterReadsTest, MarketPicturesAndOtherRecords) {
    ldb_market_info m{};
    m.lToken = 2001;
    m.iMarketType = 1;
    m.LastTradedPrice = 555;
    // Every byte of the depth is non-zero, so each byte that the partial read below copies or
    // leaves out can be told apart.
    std::memset(m.Depth, 0x11, sizeof m.Depth);
    AddRec(LDB_COMMON, ldbrec::kMarketInfo, m);
    ldb_market_info out{};
    EXPECT_EQ(LDB_OK, m_db.GetMarketInfoRecord({2001, 1, 0}, &out));
    EXPECT_EQ(555, out.LastTradedPrice);
    ldb_market_info best{};
    EXPECT_EQ(LDB_OK, m_db.GetBestTraderid({2001, 1, 0}, &best));
    // Byte 3 is the last one of the copied word and byte 4 the first one left behind.
    EXPECT_EQ(0x11, best.Depth[0][3]);
    EXPECT_EQ(0, best.Depth[0][4]);  // only the first word of entries 0 and 5
    EXPECT_EQ(0x11, best.Depth[5][0]);
    EXPECT_EQ(0, best.Depth[1][0]);
    // The stored picture has a price of 555; this read does not hand it over.
    EXPECT_EQ(0, best.LastTradedPrice);
    const ldb_market_info_idx_mkttkbkau key{2001, 1, 0};
    EXPECT_EQ(LDB_OK, m_db.GetPrvTrdStatusInfo(&key, &out));
    // No picture of market type 2 is stored yet, so the token alone is not enough to match.
    EXPECT_EQ(LDB_ABSENT, m_db.GetMarketInfoRecord({2001, 2, 0}, &out));
    // The previous trades' statistics: the token's other book, a token with no picture at all,
    // and a picture stored after that token was asked for.
    ldb_market_info second = m;
    second.iMarketType = 2;
    second.LastTradedPrice = 777;
    AddRec(LDB_COMMON, ldbrec::kMarketInfo, second);
    const ldb_market_info_idx_mkttkbkau book2{2001, 2, 0};
    ASSERT_EQ(LDB_OK, m_db.GetPrvTrdStatusInfo(&book2, &out));
    EXPECT_EQ(777, out.LastTradedPrice);
    // Asking for the first book again after the second must give 555 again. An answer remembered
    // by token alone, without the market type, would still be 777 here.
    ASSERT_EQ(LDB_OK, m_db.GetPrvTrdStatusInfo(&key, &out));
    EXPECT_EQ(555, out.LastTradedPrice);
    const ldb_market_info_idx_mkttkbkau other{2002, 1, 0};
    // This miss must not be remembered: the same key is asked again once its picture is stored and
    // must then give 888.
    EXPECT_EQ(LDB_ABSENT, m_db.GetPrvTrdStatusInfo(&other, &out));
    ldb_market_info late{};
    late.lToken = 2002;
    late.iMarketType = 1;
    late.LastTradedPrice = 888;
    AddRec(LDB_COMMON, ldbrec::kMarketInfo, late);
    ASSERT_EQ(LDB_OK, m_db.GetPrvTrdStatusInfo(&other, &out));
    EXPECT_EQ(888, out.LastTradedPrice);

    ldb_watch_info snapshot{};
    snapshot.lToken = 2001;
    snapshot.iBookType = 1;
    snapshot.lFurther = 0;
    AddRec(kMarket, ldbrec::kWatchInfo, snapshot);
    ldb_watch_info read{};
    EXPECT_EQ(LDB_OK, m_db.GetTokenMarketRecord(2001, 1, 77, &read, kMarket));  // the further number of book 1 is 0

    ldb_openinterest_info oi{};
    oi.lToken = 2001;
    oi.lOpenInterest = 42;
    AddRec(LDB_COMMON, ldbrec::kOpenInterest, oi);
    ldb_openinterest_info oiOut{};
    EXPECT_EQ(LDB_OK, m_db.GetOpenInterestRecord(2001, &oiOut));
    EXPECT_EQ(42, oiOut.lOpenInterest);

    // Checked before and after one insert. An all-zero record already counts, since the question
    // is only whether a record exists.
    EXPECT_EQ(LDB_ABSENT, m_db.HasBroadcastMapRecords());
    ldb_bcastmap_info map{};
    AddRec(LDB_COMMON, ldbrec::kBcastMap, map);
    EXPECT_EQ(LDB_OK, m_db.HasBroadcastMapRecords());

    ldb_cmmarket_info cm{};
    cm.lToken = 5;
    EXPECT_EQ(0, m_db.AddCMMktInfoRecord(&cm, 0));
    // The record is read back from the database, so the insert is not judged by its return code
    // alone.
    EXPECT_EQ(1u, All<ldb_cmmarket_info>(0, ldbrec::kCmMarket).size());

    // The record with asset token 0 is stored as well, but the list must leave it out and return
    // 17 alone.
    for (int32_t token : {0, 17}) {
        ldb_assetvolforintrate_info v{};
        v.lAssetToken = token;
        AddRec(1, ldbrec::kAssetVolIntRate, v);
    }
    std::vector<ldb_assetvolforintrate_info> rates;
    EXPECT_EQ(LDB_OK, m_db.GetAllAssetVolIntRates(rates));
    ASSERT_EQ(1u, rates.size());
    EXPECT_EQ(17, rates[0].lAssetToken);

    ldb_shortdescriptor_info sd{};
    sd.lToken = 2001;
    Set(sd.cDescriptor, "MYINQA");
    AddRec(kMarket, ldbrec::kShortDescriptor, sd);
    std::vector<SHORT_DESCRIPTOR_ENTRY> descriptors;
    EXPECT_EQ(LDB_OK, m_db.GetAllShortDescriptors(descriptors, kMarket));
    ASSERT_EQ(1u, descriptors.size());
    EXPECT_STREQ("MYINQA", descriptors[0].cText);
}

namespace {

// Skips every row that is not the latest state of an order.
class JumpModel : public IOSOrdersModel {
public:
    // Returns 0 to keep a row and 1 to skip it. Only the row's latest status counts; the contract
    // key and the text are ignored.
    int IsOrderRowFilteredOut(const ldb_order_key_contract&, const ldb_order_info& row, const char*) override {
        return row.iLatestStatus == 1 ? 0 : 1;
    }
};

}  // namespace

TEST_F(MasterReadsTest, TheContractJumpDescribesTheNextContractWithOrders) {
    // Builds orders that share series, expiry and trade status, so the contracts differ only in
    // instrument, strike and option type.
    auto order = [&](double number, const char* instrument, const char* symbol, int32_t strike, const char* option,
                     int16_t latest) {
        ldb_order_info o{};
        o.dOrderNumber = number;
        o.iOrderTradeStatus = 1;
        o.iLatestStatus = latest;
        Set(o.cInstrumentName, instrument);
        Set(o.cSymbol, symbol);
        Set(o.cSeries, "XX");
        o.lExpiryDate = 1500000000;
        o.lStrikePrice = strike;
        Set(o.cOptionType, option);
        return o;
    };
    AddRec(kMarket, ldbrec::kOrder, order(1, "FUTIDX", "NIVRA", -1, "XX", 1));
    // Orders 2 and 3 are of the same option contract. The model skips order 2 for its latest
    // status of 0, so the option can be reached only through order 3.
    AddRec(kMarket, ldbrec::kOrder, order(2, "OPTIDX", "NIVRA", 123456, "CE", 0));
    AddRec(kMarket, ldbrec::kOrder, order(3, "OPTIDX", "NIVRA", 123456, "CE", 1));
    JumpModel model;
    OS_CONTRACT_TEXT text{};
    int32_t message = 0;
    // The request holds pointers to the text, the message number and the model, so these locals
    // must live as long as it is used. It is reused below, and whatever is not set again carries
    // over.
    OS_JUMP_REQUEST request{};
    // The filter is still all zero here, and this direction answers with the first contract, the
    // futures one.
    request.nDirection = 1;
    request.pContractText = &text;
    request.pMessageId = &message;
    request.pModel = &model;
    ASSERT_EQ(LDB_OK, m_db.GetNewSecurityFO(request));
    EXPECT_STREQ("FUTIDX", text.cInstrumentName);
    EXPECT_STREQ("-1", text.cStrikeText);  // a futures strike as it stands
    EXPECT_STREQ("XX", text.cSeries);
    char date[16] = {};
    // The expected date comes from the same utility, so the test does not fix the date's format
    // itself.
    CUtility::SecondsToDateText(1500000000, date);
    EXPECT_STREQ(date, text.cExpiryText);
    EXPECT_STREQ("0", text.cCALevelText);

    // From the futures contract on: the option's latest row, its strike at the symbol's precision.
    Set(request.filter.cInstrumentName, "FUTIDX");
    Set(request.filter.cSymbol, "NIVRA");
    Set(request.filter.cSeries, "XX");
    request.filter.lExpiryDate = 1500000000;
    request.filter.lStrikePrice = -1;
    Set(request.filter.cOptionType, "XX");
    request.filter.iLatestStatus = 2;
    // This direction moves on from the contract named in the filter, which is not returned again.
    request.nDirection = 3;
    ASSERT_EQ(LDB_OK, m_db.GetNewSecurityFO(request));
    EXPECT_STREQ("OPTIDX", text.cInstrumentName);
    // 123456 is shown with two decimals as 1234.56, whereas the futures strike of -1 was not
    // scaled.
    EXPECT_STREQ("1234.56", text.cStrikeText);
    EXPECT_STREQ("CE", text.cOptionType);

    // Past the last contract: "End of list.", the text left as it was.
    Set(request.filter.cInstrumentName, "OPTIDX");
    request.filter.lStrikePrice = 123456;
    Set(request.filter.cOptionType, "CE");
    // A full copy, so that the comparison after the failed jump also covers bytes behind the
    // terminators.
    const OS_CONTRACT_TEXT before = text;
    EXPECT_EQ(-1, m_db.GetNewSecurityFO(request));
    EXPECT_EQ(61235, message);
    EXPECT_EQ(0, std::memcmp(&before, &text, sizeof text));
    // "AAA" sorts ahead of both stored instruments, so nothing is found in this direction. The
    // return value is -1 as at the other end, and only the message number, 65088 instead of 61235,
    // tells the two cases apart.
    request.nDirection = 2;
    Set(request.filter.cInstrumentName, "AAA");
    EXPECT_EQ(-1, m_db.GetNewSecurityFO(request));
    EXPECT_EQ(65088, message);
    EXPECT_EQ(-1, m_db.GetNewSecurityCM(request));

    std::vector<std::string> boxes;
    // Set before the failing call, because that call raises the box. The hook records the text and
    // answers IDOK in place of a user.
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    Close(kMarket);
    // A refused lock has its own code, distinct from the -1 of an exhausted list, and raises
    // exactly one message box.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetNewSecurityFO(request));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error while locking record in Outstanding Orders", boxes[0]);
    Reopen(kMarket);
}
