// Short descriptors of a market's individual database and the shared list of descriptor names
// that their writers keep in step with the records.
#include <set>

#include "tests/ldb/master_fixture.h"

namespace {

// Checks that adding, renaming and deleting a short descriptor keeps a registered name list equal
// to the stored records, and that lookups find those records. The fixture registers an in-memory
// list with the database before a test and withdraws it afterwards. The list is a multiset, so a
// name announced twice without a removal shows as two entries. The two descriptor tests store
// through AddOrRewriteSecDes and read back by name, prefix or token; the last test covers a
// participant that is not found.
class RecordingList : public IDescriptorList {
public:
    void RemoveDescriptor(const std::string& text) override {
        // Erasing by iterator takes out a single occurrence. Erasing by value would drop every
        // equal name and hide a double announcement from the comparisons.
        auto it = names.find(text);
        if (it != names.end()) names.erase(it);
    }
    void AddDescriptor(const std::string& text) override { names.insert(text); }
    std::multiset<std::string> names;
};

class DescriptorTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        m_db.SetDescriptorList(&m_list);
    }
    void TearDown() override {
        // The list is a member of the fixture and dies with it, so the database has to let go of
        // the pointer first.
        m_db.SetDescriptorList(nullptr);
        MasterDbTest::TearDown();
    }
    static ldb_descriptor_text Text(const char* t) {
        ldb_descriptor_text d{};
        // The struct starts zeroed and its last byte is not written, so an overlong text is cut
        // but stays terminated.
        std::strncpy(d.cText, t, sizeof d.cText - 1);
        return d;
    }
    RecordingList m_list;
};

TEST_F(DescriptorTest, TheSharedListFollowsTheRecordsOnly) {
    // A new descriptor reaches the list with its record; a rename replaces it there.
    EXPECT_EQ(0, m_db.AddOrRewriteSecDes(1, 1001, "ABC", kMarket));
    EXPECT_EQ(m_list.names, (std::multiset<std::string>{"ABC"}));
    // The answer 6 tells a rename from the 0 of a new descriptor: token 1001 already has one.
    EXPECT_EQ(6, m_db.AddOrRewriteSecDes(1, 1001, "XYZ", kMarket));
    EXPECT_EQ(m_list.names, (std::multiset<std::string>{"XYZ"}));
    ldb_shortdescriptor_info rec{};
    ASSERT_EQ(LDB_OK, m_db.GetShortDescription(Text("XYZ"), &rec, kMarket));
    EXPECT_EQ(rec.lToken, 1001);
    EXPECT_EQ(LDB_ABSENT, m_db.GetShortDescription(Text("ABC"), &rec, kMarket));

    // A store that fails is reported and leaves the list as the database is.
    FailAddsOf(ldbrec::kShortDescriptor);
    EXPECT_EQ(LDB_STOREFAIL, m_db.AddOrRewriteSecDes(1, 1002, "NEW", kMarket));
    FailAddsOf(ldbrec::kShortDescriptor, false);
    EXPECT_EQ(LDB_ABSENT, m_db.GetShortDescription(Text("NEW"), &rec, kMarket));
    EXPECT_EQ(m_list.names, (std::multiset<std::string>{"XYZ"}));

    // Token 4242 has no descriptor, which is answered with 5.
    EXPECT_EQ(5, m_db.DeleteLDBSecDes(1, 4242, kMarket));
    EXPECT_EQ(0, m_db.DeleteLDBSecDes(1, 1001, kMarket));
    EXPECT_TRUE(m_list.names.empty());
    EXPECT_EQ(LDB_ABSENT, m_db.GetShortDescription(Text("XYZ"), &rec, kMarket));
}

TEST_F(DescriptorTest, PrefixSearchAndNamesOfSecurities) {
    ASSERT_EQ(0, m_db.AddOrRewriteSecDes(1, 1001, "ABC", kMarket));
    ASSERT_EQ(0, m_db.AddOrRewriteSecDes(1, 1002, "ABD", kMarket));
    ASSERT_EQ(0, m_db.AddOrRewriteSecDes(1, 1003, "XYZ", kMarket));
    std::vector<ldb_sd_entry> found;
    EXPECT_EQ(0, m_db.GetSDInfo(Text("AB"), found, kMarket));
    ASSERT_EQ(2u, found.size());
    EXPECT_STREQ(found[0].cDescriptor, "ABC");
    EXPECT_EQ(found[1].lToken, 1002);
    found.clear();
    // "Q" sorts between ABD and XYZ and "ZZ" after the last name, so both a miss inside the table
    // and one past its end are covered.
    EXPECT_EQ(5, m_db.GetSDInfo(Text("Q"), found, kMarket));
    EXPECT_EQ(5, m_db.GetSDInfo(Text("ZZ"), found, kMarket));
    EXPECT_TRUE(found.empty());

    ldb_sd_entry e{};
    ASSERT_EQ(LDB_OK, m_db.GetShortDescriptionB(1, 1002, &e, kMarket));
    EXPECT_STREQ(e.cDescriptor, "ABD");
    // The first argument is part of the lookup: token 1002 is stored under 1, not under 2.
    EXPECT_EQ(LDB_ABSENT, m_db.GetShortDescriptionB(2, 1002, &e, kMarket));
    ASSERT_EQ(LDB_OK, m_db.GetShortDescriptionByToken(1003, &e, kMarket));
    EXPECT_STREQ(e.cDescriptor, "XYZ");

    // Three securities, the middle one without a descriptor.
    LdbSecurityList secs;
    for (int32_t t : {1001, 1500, 1003}) {
        secs.push_back(std::make_unique<ldb_security_info>());
        secs.back()->lToken = t;
    }
    std::vector<std::string> names;
    EXPECT_EQ(LDB_OK, m_db.GetMultipleSDName(secs, names, 1, kMarket));
    // Names keep the positions of the securities, with an empty string for token 1500.
    EXPECT_EQ(names, (std::vector<std::string>{"ABC", "", "XYZ"}));

    // The described contracts that the security master knows.
    AddSecurity(Security(1001, "FUTIDX", "ALPHA", 100, -1, "XX"));
    AddSecurity(Security(1003, "FUTIDX", "BETA", 100, -1, "XX"));
    LdbSecurityList described;
    std::vector<ldb_sd_entry> descriptors;
    m_db.GetAllSD(described, descriptors, kMarket);
    // Token 1002 has a descriptor but no security, so it is left out. The two lists run in
    // parallel: index 1 is token 1003 in both.
    ASSERT_EQ(2u, described.size());
    EXPECT_STREQ(described[1]->cSymbol, "BETA");
    EXPECT_STREQ(descriptors[1].cDescriptor, "XYZ");
}

TEST_F(DescriptorTest, AnAbsentParticipantLeavesTheCallersBuffer) {
    ldb_participant_info p{};
    p.cParticipantStatus = 'Q';
    EXPECT_EQ(-1, m_db.GetParticpantInfo(1, "NOBODY", &p));
    EXPECT_EQ(p.cParticipantStatus, 'Q');
}

}  // namespace
