// Portfolios, the host's portfolio answer, the short-descriptor checks and the lists of exercise
// requests and open and cumulative positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/wire.h"
#include "tests/ldb/user_fixture.h"

namespace {

class PortfoliosTest : public UserDbTest {
protected:
    // Kind 'U' marks a user's entry and 'E' one of the exchange. Tests that depend on the
    // difference pass the kind and often a time as well.
    static ldb_portf_info Entry(const char* name, int32_t token, char kind = 'U', int32_t time = 0) {
        ldb_portf_info p{};
        Set(p.cPortfolioName, name);
        p.cKind = kind;
        p.lToken = token;
        p.iValue = 1;
        p.lUpdateTime = time;
        return p;
    }
    void AddEntry(const ldb_portf_info& p) { AddRec(kMarket, ldbrec::kPortfolio, p); }

    // One 20-byte entry of the host's answer: name, token and value big-endian, action.
    static void AnswerEntry(std::vector<uint8_t>& out, const char* name, int32_t token, int32_t value, char action) {
        uint8_t e[20] = {};
        std::memset(e, ' ', 10);
        // Copies at most ten characters and no terminating null, so the blanks set above remain as
        // padding: OTHER becomes five letters and five blanks.
        std::memcpy(e, name, strnlen(name, 10));
        WriteBE32(e + 10, static_cast<uint32_t>(token));
        WriteBE32(e + 14, static_cast<uint32_t>(value));
        e[18] = static_cast<uint8_t>(action);
        out.insert(out.end(), e, e + 20);
    }

    // Gives name and token pairs in the order the table is read. Tests that do not care about that
    // order sort the result first.
    std::vector<std::pair<std::string, int32_t>> Stored() {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const auto& p : All<ldb_portf_info>(kMarket, ldbrec::kPortfolio))
            out.emplace_back(p.cPortfolioName, p.lToken);
        return out;
    }

    static std::vector<int32_t> Tokens(const LdbPortfolioList& list) {
        std::vector<int32_t> out;
        for (const auto& p : list) out.push_back(p->lToken);
        return out;
    }
};

}  // namespace

TEST_F(PortfoliosTest, AddAndDeleteKeepOtherPortfoliosWhole) {
    ldb_portf_info given = Entry("BANKS", 11);
    given.cText[0] = 'x';
    EXPECT_EQ(LDB_OK, m_db.AddPortfRecord(&given, kMarket));
    EXPECT_EQ(0, given.cText[0]);  // also cleared in the caller's record
    for (const auto& p : {Entry("BANKS", 12), Entry("AUTO", 21), Entry("CEMENT", 31), Entry("CEMENT", 32)})
        AddEntry(p);
    // Both 0 and 1 mean that the portfolio was deleted; they differ in whether another record
    // followed it. Only 4 says that nothing matched, so a caller that takes every nonzero value
    // for failure would misread the deletion of the last portfolio.
    EXPECT_EQ(0, m_db.DeleteLDBPortfRecord("BANKS", kMarket));   // CEMENT follows
    EXPECT_EQ(4, m_db.DeleteLDBPortfRecord("BANKS", kMarket));   // no such name: nothing deleted
    EXPECT_EQ(1, m_db.DeleteLDBPortfRecord("CEMENT", kMarket));  // the records ran out
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{{"AUTO", 21}}), Stored());

    ldb_portf_info first{};
    EXPECT_EQ(LDB_OK, m_db.GetPortfolioInfo(&first, kMarket));
    EXPECT_STREQ("AUTO", first.cPortfolioName);
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.DeleteLDBPortfRecord("AUTO", kMarket));
    Reopen(kMarket);
}

// A user's portfolio saved again: its old records go and the new ones come in one transaction;
// other portfolios stay, and a refused lock leaves the old portfolio whole.
TEST_F(PortfoliosTest, ReplacingAPortfolioSwapsItsRecordsOnly) {
    for (const auto& p : {Entry("AUTO", 21), Entry("BANKS", 11), Entry("BANKS", 12), Entry("CEMENT", 31)}) AddEntry(p);
    // The entries' own names do not count: both are stored under BANKS. Token 12 is in the old and
    // the new set and must end up there once, while 11 must go.
    EXPECT_EQ(LDB_OK, m_db.ReplaceUserPortfolio("BANKS", {Entry("ignored", 13), Entry("", 12)}, kMarket));
    // Sorting keeps the comparisons independent of the order in which the replacement writes its
    // records.
    auto sorted = [this] {
        auto s = Stored();
        std::sort(s.begin(), s.end());
        return s;
    };
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{{"AUTO", 21}, {"BANKS", 12}, {"BANKS", 13}, {"CEMENT", 31}}),
              sorted());
    // Replacing a portfolio that does not exist yet simply adds it.
    EXPECT_EQ(LDB_OK, m_db.ReplaceUserPortfolio("NEW", {Entry("NEW", 41)}, kMarket));
    Close(kMarket);
    // Token 99 must not appear in the list below, and BANKS must still have 12 and 13.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReplaceUserPortfolio("BANKS", {Entry("BANKS", 99)}, kMarket));
    Reopen(kMarket);
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{
                  {"AUTO", 21}, {"BANKS", 12}, {"BANKS", 13}, {"CEMENT", 31}, {"NEW", 41}}),
              sorted());
}

TEST_F(PortfoliosTest, TheAnswerAddsAndRemovesEntriesInOneTransaction) {
    // The update times 7 and 8 differ from each other and from the values in the answer, so a
    // value written to the wrong record can be seen.
    AddEntry(Entry("NIVRA50", 100, 'E', 7));
    AddEntry(Entry("NIVRA50", 200, 'E', 8));
    std::vector<uint8_t> answer;
    // Action 'N' adds an entry and 'Y' removes one. The 9 sent as the value ends up in
    // lUpdateTime, not in iValue.
    AnswerEntry(answer, "NIVRA50   ", 300, 9, 'N');  // trailing blanks are cut
    // The 555 belongs to the entry being removed and must not reach token 200, whose time stays 8.
    AnswerEntry(answer, "NIVRA50", 100, 555, 'Y');
    EXPECT_EQ(LDB_OK, m_db.OnPortfResponce(2, answer.data(), answer.size(), kMarket));
    const auto rows = All<ldb_portf_info>(kMarket, ldbrec::kPortfolio);
    ASSERT_EQ(2u, rows.size());
    // The removal only removes: the neighbour keeps its own value.
    EXPECT_EQ(200, rows[0].lToken);
    EXPECT_EQ(8, rows[0].lUpdateTime);
    EXPECT_STREQ("NIVRA50", rows[1].cPortfolioName);
    EXPECT_EQ(300, rows[1].lToken);
    // The answer carries no kind, so the call itself marks the new entry as the exchange's and
    // gives it an iValue of 1.
    EXPECT_EQ('E', rows[1].cKind);
    EXPECT_EQ(1, rows[1].iValue);
    EXPECT_EQ(9, rows[1].lUpdateTime);

    // A count beyond the bytes is read only as far as they go.
    std::vector<uint8_t> shortAnswer;
    AnswerEntry(shortAnswer, "OTHER", 400, 1, 'N');
    // A length of 25 covers one whole 20-byte entry, so only token 400 is added although the count
    // says 50.
    EXPECT_EQ(LDB_OK, m_db.OnPortfResponce(50, shortAnswer.data(), shortAnswer.size() + 5, kMarket));
    EXPECT_EQ(3u, Stored().size());

    // A refused lock or a failed store is told and applies nothing.
    std::vector<uint8_t> more;
    AnswerEntry(more, "OTHER", 401, 1, 'N');
    AnswerEntry(more, "NIVRA50", 200, 1, 'Y');
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.OnPortfResponce(2, more.data(), more.size(), kMarket));
    Reopen(kMarket);
    FailAddsOf(ldbrec::kPortfolio);
    std::vector<uint8_t> removeThenAdd;
    // The removal comes first so that it has already been carried out when the add fails. Token
    // 200 can then only survive if the whole transaction is undone.
    AnswerEntry(removeThenAdd, "NIVRA50", 200, 1, 'Y');
    AnswerEntry(removeThenAdd, "OTHER", 402, 1, 'N');
    EXPECT_EQ(LDB_STOREFAIL, m_db.OnPortfResponce(2, removeThenAdd.data(), removeThenAdd.size(), kMarket));
    FailAddsOf(ldbrec::kPortfolio, false);
    // Tokens 200, 300 and 400 remain after both the refused lock and the failed store.
    EXPECT_EQ(3u, Stored().size());
}

TEST_F(PortfoliosTest, ListingsStopAtTheNameAndAtTheirLimit) {
    AddEntry(Entry("AUTO", 1));
    // 600 entries go beyond the listing limit, which the first call below meets after 499 with a
    // return of -6.
    for (int t = 0; t < 600; ++t) AddEntry(Entry("BIG", 1000 + t));
    AddEntry(Entry("big", 5000));  // sorts after every upper-case name
    AddEntry(Entry("CEMENT", 7, 'E', 70));
    AddEntry(Entry("CEMENT", 8, 'E', 80));

    LdbPortfolioList list;
    EXPECT_EQ(-6, m_db.ReadMultiplePortf("BIG", list, kMarket));
    EXPECT_EQ(499u, list.size());
    list.clear();
    // The return tells how the listing ended, not whether it found anything: LDB_OK when a record
    // of another portfolio stopped it, LDB_ABSENT when the table ran out. The list is filled in
    // both cases, as "big" shows below.
    EXPECT_EQ(LDB_OK, m_db.ReadPortfolioMembers("AUTO", kMarket, list));  // another portfolio follows
    EXPECT_EQ(std::vector<int32_t>{1}, Tokens(list));
    list.clear();
    EXPECT_EQ(LDB_OK, m_db.ReadPortfolioMembers("CEMENT", kMarket, list));
    EXPECT_EQ((std::vector<int32_t>{7, 8}), Tokens(list));
    list.clear();
    EXPECT_EQ(LDB_ABSENT, m_db.ReadPortfolioMembers("big", kMarket, list));  // the table ended
    EXPECT_EQ(std::vector<int32_t>{5000}, Tokens(list));
    list.clear();
    // An unknown name gives 4, distinct from the -6 of a full list.
    EXPECT_EQ(4, m_db.ReadMultiplePortf("NONE", list, kMarket));
    list.clear();
    EXPECT_EQ(0, m_db.GetTotalPortfSecurities("CEMENT", list, kMarket));
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ(0, list[0]->lToken);  // the name only

    list.clear();
    // Reading to the end of the table is the normal finish here, so LDB_ABSENT comes with a
    // complete list. Each name appears once, however many entries it has.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadPortfolioList(kMarket, list));
    std::vector<std::string> names;
    for (const auto& p : list) names.emplace_back(p->cPortfolioName);
    EXPECT_EQ((std::vector<std::string>{"AUTO", "BIG", "CEMENT", "big"}), names);

    list.clear();
    // Only entries of kind 'E' are listed, which leaves the two of CEMENT.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadAllExchPortfsFull(list, kMarket));
    EXPECT_EQ((std::vector<int32_t>{7, 8}), Tokens(list));
    int32_t time = -1;
    EXPECT_EQ(LDB_OK, m_db.GetPortfUpdateTime(&time, kMarket));
    // The later of CEMENT's two times, 70 and 80; the other entries have time 0.
    EXPECT_EQ(80, time);

    ldb_portf_info out{};
    // A nonzero token is planted so that the clearing on a miss can be seen.
    out.lToken = 99;
    EXPECT_EQ(LDB_ABSENT, m_db.PortfolioExists("NONE", &out, kMarket));
    EXPECT_EQ(0, out.lToken);  // zeroed
    EXPECT_EQ(LDB_OK, m_db.PortfolioExists("CEMENT", &out, kMarket));
    // The name alone leads to its first record, token 7. The read by ldb_portf_key below names the
    // token too and so reaches the second record, with time 80.
    EXPECT_EQ(7, out.lToken);
    ldb_portf_key key{};
    Set(key.cPortfolioName, "CEMENT");
    key.lToken = 8;
    EXPECT_EQ(0, m_db.ReadPortFolioRecord(&key, &out, kMarket));
    EXPECT_EQ(80, out.lUpdateTime);

    // A refused lock is told apart from "none" and from "found".
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.PortfolioExists("CEMENT", &out, kMarket));
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReadMultiplePortf("CEMENT", list, kMarket));
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReadPortfolioList(kMarket, list));
    Reopen(kMarket);
}

TEST_F(PortfoliosTest, ListsAreWrittenAndTokensRemovedAsWholes) {
    const std::vector<ldb_portf_info> list = {Entry("MINE", 1), Entry("EXCH", 2, 'E'), Entry("MINE", 3)};
    // The same list goes to both markets: market 1 keeps tokens 1 and 3, while market 0 takes all
    // three.
    EXPECT_EQ(0, m_db.WritePortfolioRecords(list, 1));
    EXPECT_EQ(0, m_db.WritePortfolioRecords(list, 0));
    EXPECT_EQ(2u, All<ldb_portf_info>(1, ldbrec::kPortfolio).size());  // market 1 skips the exchange's
    EXPECT_EQ(3u, All<ldb_portf_info>(0, ldbrec::kPortfolio).size());
    // An empty list is a success, not an error.
    EXPECT_EQ(0, m_db.WritePortfolioRecords({}, 1));
    // Token 3 goes from MINE, while token 1 of the same portfolio stays.
    EXPECT_EQ(LDB_OK, m_db.RemoveTokenFromPortfolios(3, 0));
    EXPECT_EQ(2u, All<ldb_portf_info>(0, ldbrec::kPortfolio).size());

    EXPECT_EQ(0, m_db.WriteInquiryPriceRecord(55, 100, 200, 1));
    // A second write for token 55 replaces the first, so one record is left and its second price
    // is 400 instead of 200.
    EXPECT_EQ(0, m_db.WriteInquiryPriceRecord(55, 300, 400, 1));
    const auto prices = All<ldb_inquiryprice_info>(1, ldbrec::kInquiryPrice);
    ASSERT_EQ(1u, prices.size());
    EXPECT_EQ(400, prices[0].lPrice2);
    Close(1);
    EXPECT_EQ(1, m_db.WriteInquiryPriceRecord(55, 1, 1, 1));
    Reopen(1);
}

TEST_F(PortfoliosTest, ShortDescriptorsBelongToOneSecurityAndOrphansAreRemoved) {
    auto sd = [](int32_t token, const char* text) {
        ldb_shortdescriptor_info d{};
        d.lToken = token;
        Set(d.cDescriptor, text);
        return d;
    };
    AddRec(kMarket, ldbrec::kShortDescriptor, sd(1001, "MYNIVRA"));
    AddRec(kMarket, ldbrec::kShortDescriptor, sd(1002, "GONE"));
    // Three cases: a text held by another token gives 5, a text nobody holds gives LDB_ABSENT, and
    // a token's own text gives LDB_OK. A caller looking for a free descriptor therefore has to
    // take LDB_ABSENT as good news.
    EXPECT_EQ(5, m_db.CheckShortDescriptor(sd(1003, "MYNIVRA"), kMarket));
    EXPECT_EQ(LDB_ABSENT, m_db.CheckShortDescriptor(sd(1003, "FRESH"), kMarket));
    EXPECT_EQ(LDB_OK, m_db.CheckShortDescriptor(sd(1001, "MYNIVRA"), kMarket));

    // Only token 1001 gets a security record, and it must be there before the removal runs;
    // otherwise its descriptor would count as an orphan too. Token 1002 has none and loses its
    // descriptor.
    AddSecurity(Security(1001, "FUTIDX", "NIVRA", 1500000000, -1, "XX"));
    m_db.RemoveOrphanShortDescriptors(kMarket);
    const auto left = All<ldb_shortdescriptor_info>(kMarket, ldbrec::kShortDescriptor);
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(1001, left[0].lToken);
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.CheckShortDescriptor(sd(1003, "MYNIVRA"), kMarket));
    Reopen(kMarket);
}

namespace {

// Stands in for the window and notes each row it is handed, so a test can check which rows came,
// in what order, and which was flagged as the first.
class ExPlStatus : public IExPlStatus {
public:
    std::vector<std::pair<double, bool>> byNumber;
    std::vector<double> byAccount;
    void AddRowByAccount(const ldb_expl_info& rec) override { byAccount.push_back(rec.dExPLNumber); }
    // With a return of 1 the listing goes on to the next row, as the test below shows with 2.0 and
    // then 3.0.
    int AddRowByExPlNumber(const ldb_expl_info& rec, bool first) override {
        byNumber.emplace_back(rec.dExPLNumber, first);
        return 1;
    }
};

}  // namespace

TEST_F(PortfoliosTest, ExerciseRequestsAndPositionsAreListed) {
    // Added out of order, so the sorted listing below shows that rows come by number and not by
    // time of entry.
    for (double n : {3.0, 1.0, 2.0}) {
        ldb_expl_info e{};
        e.dExPLNumber = n;
        // Only request 2.0 is marked latest, and GetAllExPlNum returns just that one.
        e.iLatest = n == 2.0 ? 1 : 0;
        e.cKind = 'E';  // the letter beside the flag takes no part
        EXPECT_EQ(LDB_OK, m_db.AddExPlRec(e, kMarket));
    }
    std::vector<double> numbers;
    EXPECT_EQ(LDB_OK, m_db.GetAllExPlNum(numbers, kMarket));
    EXPECT_EQ(std::vector<double>{2.0}, numbers);
    ExPlStatus window;
    int32_t answer = 0;
    // The listing starts at number 2.0 and runs upward, so 1.0 is left out and only the first row
    // carries the flag.
    EXPECT_EQ(LDB_OK, m_db.GetExPlRecords({2.0, &window, &answer, 0}));
    EXPECT_EQ(1, answer);
    EXPECT_EQ((std::vector<std::pair<double, bool>>{{2.0, true}, {3.0, false}}), window.byNumber);
    EXPECT_NE(LDB_OK, m_db.GetExPlRecords({9.0, &window, &answer, 1}));
    std::vector<ldb_expl_info> all;
    EXPECT_EQ(LDB_OK, m_db.GetExPlInfo(all));
    EXPECT_EQ(3u, all.size());
    ldb_expl_info one{};
    EXPECT_EQ(0, m_db.GetExPLOnExplNo(1.0, &one, kMarket));
    EXPECT_EQ(1.0, one.dExPLNumber);

    // Open positions: one by key, the rest from a key on; 9 when nothing is there.
    std::vector<ldb_opnp_info> positions;
    EXPECT_EQ(9, m_db.GetMultipleOpNpInfo(positions, kMarket));
    for (int32_t token : {20, 10, 30}) {
        ldb_opnp_info p{};
        p.lToken = token;
        Set(p.cAccount, "ACC");
        AddRec(kMarket, ldbrec::kOpenNetPos, p);
    }
    // Once rows exist, the walk ends by running out of them, so LDB_ABSENT comes with a full list;
    // only the empty table gives 9. Token 10 is first although it was added second.
    EXPECT_EQ(LDB_ABSENT, m_db.GetMultipleOpNpInfo(positions, kMarket));
    ASSERT_EQ(3u, positions.size());
    EXPECT_EQ(10, positions[0].lToken);
    // Emptied so that the two rows counted below can only come from the next query.
    positions.clear();
    OPNP_QUERY q{};
    // No position has token 15, so the read starts at the next one up and returns 20 and 30.
    q.lToken = 15;
    q.pResults = &positions;
    q.nMarket = kMarket;
    EXPECT_EQ(LDB_ABSENT, m_db.GetOpNpDetails(q));
    EXPECT_EQ(2u, positions.size());
    ldb_opnp_info found{};
    // The single read needs the account beside the token and delivers through pOut, not through
    // pResults.
    q.lToken = 30;
    Set(q.cAccount, "ACC");
    q.pOut = &found;
    EXPECT_EQ(LDB_OK, m_db.GetOpNpInfo(q));
    EXPECT_EQ(30, found.lToken);
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetOpNpInfo(q));  // not "absent"
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetMultipleOpNpInfo(positions, kMarket));
    Reopen(kMarket);

    // Cumulative positions: the first record of a text wins.
    auto cum = [](int16_t value, int32_t strike) {
        ldb_netpos_info n{};
        Set(n.cInstrumentName, "OPTIDX");
        Set(n.cSymbol, "NIVRA");
        n.lStrikePrice = strike;
        Set(n.cOptionType, "CE");
        n.iValue = value;
        Set(n.cAccount, "ACC");
        return n;
    };
    AddRec(1, ldbrec::kNetPos, cum(5, 100));
    AddRec(1, ldbrec::kNetPos, cum(5, 100));
    // With the strike the same in all three, iValue alone sets this record's text apart. The map
    // therefore ends with two entries for three records.
    AddRec(1, ldbrec::kNetPos, cum(6, 100));
    std::map<std::string, ldb_netpos_info> map;
    m_db.GetAllCummulativeNetPositionData(map);
    EXPECT_EQ(2u, map.size());
    std::vector<ldb_netpos_info> plain;
    // The vector overload does not merge equal texts, so both copies with value 5 are kept and the
    // count is three.
    m_db.GetAllCummulativeNetPositionData(plain);
    EXPECT_EQ(3u, plain.size());
}
