/*
 * Checks that GetDatabaseValue finds a security's token only when symbol, expiry and instrument
 * all match, and gives 0 otherwise or without a database.
 */
#include <gtest/gtest.h>

#include "tests/ldb/master_fixture.h"

namespace {

using UtilityDatabaseTest = MasterDbTest;

TEST_F(UtilityDatabaseTest, DatabaseValueIsTheTokenOfSymbolExpiryAndInstrument) {
    const int32_t expiry = 1400000000;
    AddSecurity(Security(1007, "FUTIDX", "NIVRA", expiry, -1, "XX"));
    EXPECT_EQ(gApp.m_Utility.GetDatabaseValue("NIVRA", expiry, "FUTIDX"), 1007);
    EXPECT_EQ(gApp.m_Utility.GetDatabaseValue("NIVRA", expiry + 1, "FUTIDX"), 0);
    EXPECT_EQ(gApp.m_Utility.GetDatabaseValue("BANKQX", expiry, "FUTIDX"), 0);
    EXPECT_EQ(gApp.m_Utility.GetDatabaseValue("NIVRA", expiry, "OPTIDX"), 0);
}

// A plain TEST without the master fixture, so it has to create and destroy the session itself.
TEST(UtilityDatabase, NoDatabaseGivesZero) {
    CreateSession();
    EXPECT_EQ(gApp.m_Utility.GetDatabaseValue("NIVRA", 0, "FUTIDX"), 0);
    DestroySession();
}

}  // namespace
