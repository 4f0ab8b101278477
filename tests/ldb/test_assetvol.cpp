// The user's volatilities and rates (made once from the exchange's values, then the user's), the
// exchange's values in the asset records, and the transaction costs of a rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ldb/user_fixture.h"

namespace {

class AssetVolTest : public UserDbTest {
protected:
    // EXPECT, since the method returns a value. When the read fails the caller goes on with the
    // record as it stands, and the kind and token in the message tell which one it was.
    ldb_assetvolforintrate_info Stored(char kind, int32_t token) {
        ldb_assetvolforintrate_info rec{};
        EXPECT_EQ(LDB_OK, m_db.GetAssetVolIntRateFromDB(kind, token, &rec)) << kind << " " << token;
        return rec;
    }

    static ldb_transaction_cost_inst Cost(const char* instrument, uint8_t first) {
        ldb_transaction_cost_inst c{};
        Set(c.cInstrumentName, instrument);
        // Two distant entries get different values, 3 and 4 for a first of 3, so a store that cuts
        // the array short or shifts it is noticed.
        c.Costs[0] = first;
        c.Costs[128] = static_cast<uint8_t>(first + 1);
        return c;
    }
};

// The five kinds share token 7 and still get a record each, so kind and token together pick the
// record. Kind '4' is then changed by the user, and a second Init for it returns LDB_OK without
// touching what he wrote.
TEST_F(AssetVolTest, ALaterDownloadLeavesTheUsersValuesAndEachKindGetsItsMarker) {
    const struct {
        char kind;
        char marker;
    } cases[] = {{'1', 'B'}, {'2', 'E'}, {'3', 'E'}, {'5', 'E'}, {'4', ' '}};
    for (const auto& c : cases) {
        ASSERT_EQ(LDB_OK, m_db.InitAssetVolIntRateDB(100, 200, 300, c.kind, 7)) << c.kind;
        const auto rec = Stored(c.kind, 7);
        EXPECT_EQ(c.marker, rec.cMarker) << c.kind;
        EXPECT_EQ(100, rec.lVolatility);
        EXPECT_EQ(200, rec.lValues[0]);
        EXPECT_EQ(300, rec.lValues[1]);
    }
    ASSERT_EQ(LDB_OK, m_db.WriteUserAssetVolIntRateDB(555, 666, 777, '4', 7, 'U'));
    // The next logon's download brings the exchange's values again.
    EXPECT_EQ(LDB_OK, m_db.InitAssetVolIntRateDB(1, 2, 3, '4', 7));
    const auto user = Stored('4', 7);
    EXPECT_EQ('U', user.cMarker);
    EXPECT_EQ(555, user.lVolatility);
    EXPECT_EQ(666, user.lValues[0]);
    // The user's call passed 777 here, but for kind '4' the third value stays as the first
    // download made it.
    EXPECT_EQ(300, user.lValues[1]);
    // One for each kind: neither the user's write nor the second download added a record.
    EXPECT_EQ(5u, (All<ldb_assetvolforintrate_info>(1, ldbrec::kAssetVolIntRate).size()));
}

TEST_F(AssetVolTest, TheForeignRateChangesOnlyForKind3MarkedByTheUser) {
    // The first row meets both conditions and takes the 9; each of the others breaks one of them
    // and keeps the 300 from Init. The volatility, the first rate and the marker change in every
    // row.
    const struct {
        char kind;
        char marker;
        int32_t foreign;
    } cases[] = {{'3', 'U', 9}, {'3', 'E', 300}, {'4', 'U', 300}, {'2', 'U', 300}};
    int32_t token = 10;
    for (const auto& c : cases) {
        // A fresh token for each row, 11 to 14, because Init leaves an existing record alone and
        // the two rows of kind '3' would otherwise share one.
        ++token;
        ASSERT_EQ(LDB_OK, m_db.InitAssetVolIntRateDB(100, 200, 300, c.kind, token));
        ASSERT_EQ(LDB_OK, m_db.WriteUserAssetVolIntRateDB(7, 8, 9, c.kind, token, c.marker));
        const auto rec = Stored(c.kind, token);
        EXPECT_EQ(7, rec.lVolatility);
        EXPECT_EQ(8, rec.lValues[0]);
        EXPECT_EQ(c.foreign, rec.lValues[1]) << c.kind << c.marker;
        EXPECT_EQ(c.marker, rec.cMarker);
    }
}

TEST_F(AssetVolTest, AUserChangeOfAnAssetWithoutARecordOrARefusedLockWritesNothing) {
    // A user's change needs the record Init makes; it does not create one itself.
    EXPECT_EQ(LDB_ABSENT, m_db.WriteUserAssetVolIntRateDB(7, 8, 9, '4', 99, 'U'));
    EXPECT_TRUE((All<ldb_assetvolforintrate_info>(1, ldbrec::kAssetVolIntRate).empty()));
    Close(1);
    EXPECT_EQ(LDB_ABSENT, m_db.InitAssetVolIntRateDB(1, 2, 3, '4', 7));
    // The database has to be open again before its records can be counted.
    Reopen(1);
    EXPECT_TRUE((All<ldb_assetvolforintrate_info>(1, ldbrec::kAssetVolIntRate).empty()));
}

TEST_F(AssetVolTest, TheBroadcastChangesTheThreeValuesOfAStoredAssetOnly) {
    ldb_asset_info asset{};
    asset.lAssetToken = 7;
    asset.lDealPrice = 1234;
    asset.lVolatility = 1;
    Set(asset.cAssetName, "GAVR");
    AddRec(LDB_COMMON, ldbrec::kAsset, asset);

    // Token 8 has no asset record: the call still returns LDB_OK, and the count of one shows that
    // nothing was added.
    ldb_asset_info bcast{};
    bcast.lAssetToken = 8;
    bcast.lVolatility = 40;
    bcast.lDomesticRate = 50;
    bcast.lForeignRate = 60;
    EXPECT_EQ(LDB_OK, m_db.UpdtAssetDBOnVolDomForIntRateBcast(bcast));
    ASSERT_EQ(1u, (All<ldb_asset_info>(LDB_COMMON, ldbrec::kAsset).size()));

    bcast.lAssetToken = 7;
    EXPECT_EQ(LDB_OK, m_db.UpdtAssetDBOnVolDomForIntRateBcast(bcast));
    const auto stored = All<ldb_asset_info>(LDB_COMMON, ldbrec::kAsset);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(40, stored[0].lVolatility);
    EXPECT_EQ(50, stored[0].lDomesticRate);
    EXPECT_EQ(60, stored[0].lForeignRate);
    // The broadcast record carries zero as deal price and an empty name, so a store of the whole
    // record would have wiped both fields.
    EXPECT_EQ(1234, stored[0].lDealPrice);
    EXPECT_STREQ("GAVR", stored[0].cAssetName);

    Close(LDB_COMMON);
    // Here a refused lock has its own code, unlike InitAssetVolIntRateDB, which answers
    // LDB_ABSENT.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.UpdtAssetDBOnVolDomForIntRateBcast(bcast));
    Reopen(LDB_COMMON);
}

TEST_F(AssetVolTest, RestoredTransactionCostsAreAllStoredOrNone) {
    m_db.RestoreTransactionCost({}, 1);
    EXPECT_TRUE((All<ldb_transaction_cost_inst>(1, ldbrec::kTransactionCost).empty()));

    EXPECT_EQ(0, m_db.RestoreTransactionCost({Cost("FUTIDX", 3), Cost("OPTIDX", 5)}, 1));
    ldb_transaction_cost_inst read{};
    // The instrument name is the key the caller fills in; the costs come back in the same record.
    Set(read.cInstrumentName, "OPTIDX");
    ASSERT_EQ(LDB_OK, m_db.ReadTransactionCostFromDB(&read, 1));
    EXPECT_EQ(5, read.Costs[0]);
    EXPECT_EQ(6, read.Costs[128]);

    // A store that fails half-way keeps nothing of the list.
    FailAddsOf(ldbrec::kTransactionCost);
    EXPECT_NE(0, m_db.RestoreTransactionCost({Cost("FUTSTK", 1), Cost("OPTSTK", 2)}, 1));
    FailAddsOf(ldbrec::kTransactionCost, false);
    // As many as were stored before the failed call, so it neither added to them nor removed any.
    EXPECT_EQ(2u, (All<ldb_transaction_cost_inst>(1, ldbrec::kTransactionCost).size()));
}

}  // namespace
