// The security master's download and broadcast writers with the spread contracts that follow
// their legs, the instrument and participant download writers, the status updates, the
// multi-token read, combination lists, and the symbol maps and expiry lists.
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core/applog.h"
#include "core/utility.h"
#include "tests/ldb/master_fixture.h"

namespace {

// The tests push download, broadcast and raw records into the master database through m_db, then
// read them back by token, contract, symbol or list to see what was stored. The helpers build
// zeroed download records around a few chosen fields and hand back the writer's own result code,
// so a test can tell a refused write from an accepted one. Order matters throughout: an asset has
// to be stored before a downloaded contract that names it, and both legs before their spread.
class SecMasterTest : public MasterDbTest {
protected:
    // A participant of market 1 as the download brings it.
    static ldb_participant_download Participant(const char* id, const char* name, char status) {
        // Zeroing leaves lTime and lDeleteFlag at 0, so the record is an ordinary store until a
        // test sets them. The id and the market each go in twice, once as the key and once as the
        // record's own field. The strings are copied without a length check, so id and name must
        // fit their arrays.
        ldb_participant_download p{};
        p.lKeyMarket = 1;
        std::strcpy(p.cKeyId, id);
        std::strcpy(p.cId, id);
        std::strcpy(p.cName, name);
        p.cStatus = status;
        p.lMarket = 1;
        return p;
    }
    // The multiplier goes into lAssetValueB and the precision into iAssetValueA. The security
    // writer takes both from here when it stores a contract of this asset, so AddAsset(7, 2500, 4)
    // gives contracts of asset 7 a multiplier of 2500 and a precision of 4.
    void AddAsset(int32_t token, int32_t multiplier, int16_t precision) {
        ldb_asset_info a{};
        a.lAssetToken = token;
        a.lAssetValueB = multiplier;
        a.iAssetValueA = precision;
        Add(LDB_COMMON, ldbrec::kAsset, &a);
    }
    // The contract is copied into a fresh download record, so the caller's s stays as it was and
    // can be changed and written again. A deleteFlag of 1 turns the same call into a deletion.
    int WriteDownload(const ldb_security_info& s, int32_t deleteFlag = 0) {
        ldb_security_download d{};
        d.rec = s;
        d.lDeleteFlag = deleteFlag;
        return m_db.WriteSecurityRecord(&d);
    }
    // The two expiries are fixed whatever tokens are passed, 2592000 apart, and the months text is
    // later checked against the same pair. Leg values are left at 0 here, so any other value read
    // back was filled in by the writer.
    int WriteSpread(int32_t t1, int32_t t2, int32_t deleteFlag = 0) {
        ldb_spdcontract_download d{};
        d.rec.lToken1 = t1;
        d.rec.lToken2 = t2;
        Set(d.rec.cLeg1Symbol, "ALPHA");
        d.rec.lLeg1ExpiryDate = 1000000000;
        d.rec.lLeg2ExpiryDate = 1002592000;
        d.lDeleteFlag = deleteFlag;
        return m_db.WriteSpreadContractRecord(&d);
    }
    // Reads the whole application log at the time of the call. If the file cannot be opened the
    // result is an empty string, and a search in it simply finds nothing.
    static std::string AppLog() {
        std::ifstream in(ApplicationLogPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SecMasterTest, ADownloadedContractNeedsItsAssetAndSpreadsFollowItsLegs) {
    ldb_security_info fut = Security(1001, "FUTIDX", "ALPHA", 1000000000, -1, "XX");
    fut.lAssetToken = 7;
    EXPECT_EQ(LDB_NOASSET, WriteDownload(fut));  // the asset is unknown: said, not stored
    ldb_security_info s{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(1001, &s));

    AddAsset(7, 2500, 4);
    EXPECT_EQ(LDB_OK, WriteDownload(fut));
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &s));
    // Multiplier and precision come from asset 7, not from the contract that was passed in.
    EXPECT_EQ(s.lPriceMultiplier, 2500);
    EXPECT_EQ(s.iPricePrecision, 4);
    EXPECT_EQ(s.iRecordKind, 15);
    // The stored precision must also be answered by the application's utility object, not just by
    // the security record.
    EXPECT_EQ(gApp.m_Utility.GetTokenPrecision(1001), 4);
    ldb_security_info next = Security(1002, "FUTIDX", "ALPHA", 1002592000, -1, "XX");
    next.lAssetToken = 7;
    ASSERT_EQ(LDB_OK, WriteDownload(next));

    // A spread is stored only when both legs are known.
    EXPECT_EQ(LDB_OK, WriteSpread(1001, 1003));
    ldb_spdcontract_info sp{};
    // Leg 1003 was never stored. The writer still answered LDB_OK, so its result alone does not
    // show that the spread was left out; the failed read and the log line do.
    EXPECT_EQ(-1, m_db.GetSpdContractInfo(1001, 1003, &sp));
    EXPECT_NE(AppLog().find("Token in spread contract not found in contract master"), std::string::npos);
    ASSERT_EQ(LDB_OK, WriteSpread(1001, 1002));
    ASSERT_EQ(LDB_OK, m_db.GetSpdContractInfo(1001, 1002, &sp));
    // WriteSpread set none of these three. The lot of 50 is leg 1's regular lot, copied in when
    // the spread is stored, and the months text is built from the two expiries.
    EXPECT_EQ(sp.lDownloadValue, 1000);
    EXPECT_EQ(sp.lLeg1Values[0], 50);
    EXPECT_STREQ(sp.cMonthsText, CUtility::GetSpreadMonthsText(1000000000, 1002592000).c_str());

    // A changed lot reaches the spread; the local multiplier stays; a corporate action deletes.
    fut.lRegularLot = 75;
    // The download now brings a multiplier of 1, which must lose against the 2500 already stored,
    // while the lot of 75 in the same record must be taken.
    fut.lPriceMultiplier = 1;
    fut.MarketTypes[0].cEligibility = '1';
    ASSERT_EQ(LDB_OK, WriteDownload(fut));
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &s));
    EXPECT_EQ(s.lRegularLot, 75);
    EXPECT_EQ(s.lPriceMultiplier, 2500);
    ASSERT_EQ(LDB_OK, m_db.GetSpdContractInfo(1001, 1002, &sp));
    EXPECT_EQ(sp.lLeg1Values[0], 75);
    // The same propagation for the other leg: a new tick size on 1002 arrives in lLeg2Values at
    // index 2, whereas the lot checked above sits at index 0 of its leg's array.
    next.lTickSize = 10;
    ASSERT_EQ(LDB_OK, WriteDownload(next));
    ASSERT_EQ(LDB_OK, m_db.GetSpdContractInfo(1001, 1002, &sp));
    EXPECT_EQ(sp.lLeg2Values[2], 10);
    // Only the leg is deleted, yet the spread 1001/1002 has to go with it: no spread may outlive
    // one of its legs.
    ASSERT_EQ(LDB_OK, WriteDownload(next, 1));
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(1002, &s));
    EXPECT_EQ(-1, m_db.GetSpdContractInfo(1001, 1002, &sp));
    // The delete flag stays 0 here. A corporate action level of 1 is enough for the writer to
    // remove the contract, and it still answers LDB_OK.
    fut.iCALevel = 1;
    ASSERT_EQ(LDB_OK, WriteDownload(fut));
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(1001, &s));
}

TEST_F(SecMasterTest, StatusWordsByMarketTypeAndTheStatusReset) {
    AddSecurity(Security(1001, "FUTIDX", "ALPHA", 100, -1, "XX"));
    AddSecurity(Security(1002, "FUTIDX", "BETA", 100, -1, "XX"));
    AddSecurity(Security(5, "INDEX", "GAMMA", 0, -1, "XX"));
    // Market types 1, 3 and 4 share status word 0, while 5, 6 and 7 have words 1, 2 and 3. Types 0
    // and 8 belong to no word and must leave all four as they were.
    struct Case {
        int16_t type;
        int slot;  // -1: nothing written
    } cases[] = {{1, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, -1}, {0, -1}};
    // Raised before every case, so the writes carry 31 to 38 and no two cases share a value. Types
    // 1, 3 and 4 write 31, 32 and 33 to the same word, which would hide a missed write if the
    // value were constant.
    int16_t value = 30;
    for (const Case& c : cases) {
        ldb_security_info before{};
        // Read before each write because the words carry over from case to case: the three words
        // not addressed are compared with this copy, not with a fixed number.
        ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &before));
        // The status update runs inside a transaction that is ended before the read-back. Its own
        // result is not looked at; the stored words decide.
        ASSERT_EQ(0, m_db.BeginTransaction(LDB_COMMON));
        m_db.UpdateSecurityInfo(1001, c.type, ++value);
        m_db.EndTransaction(LDB_COMMON);
        ldb_security_info after{};
        ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &after));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(after.MarketTypes[i].iStatus, i == c.slot ? value : before.MarketTypes[i].iStatus)
                << "type " << c.type << " word " << i;
    }

    // Reset with the selector: (2,2,2,2) from token 1001 on; a 3 stays 3; below 1001 untouched.
    std::vector<ldb_eligibility_entry> eligibility = {{1002, {3, 1, 1, 1}}, {4242, {9, 9, 9, 9}}};
    EXPECT_NE(0, m_db.UpdateSecurityEligibility(eligibility));  // the last entry is unknown
    EXPECT_EQ(LDB_OK, m_db.ResetMarketStatuses(1, 0, 1001, -1));
    ldb_security_info s{};
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &s));
    EXPECT_EQ(s.MarketTypes[0].iStatus, 2);
    EXPECT_EQ(s.MarketTypes[3].iStatus, 2);
    // Contract 1002 got (3,1,1,1) from the eligibility update although that call reported a
    // failure for 4242. After the reset word 0 is still 3 and word 1 has gone from 1 to 2.
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1002, &s));
    EXPECT_EQ(s.MarketTypes[0].iStatus, 3);
    EXPECT_EQ(s.MarketTypes[1].iStatus, 2);
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(5, &s));
    EXPECT_EQ(s.MarketTypes[0].iStatus, 2);  // as it was made
    // The highest token stored is 1002, so a reset starting at 5000 finds no contract and says so.
    EXPECT_EQ(LDB_ABSENT, m_db.ResetMarketStatuses(0, 0, 5000, -1));

    const uint8_t ticker[8] = {0, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(LDB_OK, m_db.WriteSecInfo(1001, 0, ticker));
    EXPECT_EQ(4, m_db.GetTickerSelection(1001));
    // No contract 999 exists, and the answer is 0, not an error code.
    EXPECT_EQ(0, m_db.GetTickerSelection(999));
}

// A status that did not land is reported, so that the logon asks for its full download.
TEST_F(SecMasterTest, StatusWritersReportAStoreThatDidNotLand) {
    AddSecurity(Security(1001, "FUTIDX", "ALFA", 100, -1, "XX"));
    AddSecurity(Security(1002, "FUTIDX", "BRAVO", 100, -1, "XX"));
    // Only updates of security records are made to fail, and the two contracts are added first.
    // The failure stays in force until the same call is made with false.
    FailStoresOf("ComRiziDOZA", ldbrec::kSecurity, "UPDATE");
    EXPECT_EQ(LDB_STOREFAIL, m_db.ResetMarketStatuses(0, 0, 1001, -1));
    // The list also holds the unknown token 4242, but the failed store of 1001 is what has to be
    // reported.
    EXPECT_EQ(LDB_STOREFAIL, m_db.UpdateSecurityEligibility({{1001, {3, 1, 1, 1}}, {4242, {9, 9, 9, 9}}}));
    const uint8_t ticker[8] = {0, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_NE(LDB_OK, m_db.WriteSecInfo(1001, 0, ticker));
    FailStoresOf("ComRiziDOZA", ldbrec::kSecurity, "UPDATE", false);
    EXPECT_EQ(LDB_OK, m_db.ResetMarketStatuses(1, 0, 1001, -1));
    // The same list with stores working again: 1001 is written, and the 1 comes from the unknown
    // 4242. The reset just before left the status at 2, so the 3 read below can only come from
    // this call.
    EXPECT_EQ(1, m_db.UpdateSecurityEligibility({{1001, {3, 1, 1, 1}}, {4242, {9, 9, 9, 9}}}));
    ldb_security_info s{};
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &s));
    EXPECT_EQ(s.MarketTypes[0].iStatus, 3);
}

TEST_F(SecMasterTest, LookUpsByContractSymbolAndManyTokens) {
    // The two contracts differ only in token and in the last argument, the level, 0 against 3.
    // Which token comes back therefore shows how a look-up treats the level in its key.
    AddSecurity(Security(1001, "FUTIDX", "ALPHA", 100, -1, "XX", "XX", 0));
    AddSecurity(Security(1002, "FUTIDX", "ALPHA", 100, -1, "XX", "XX", 3));
    ldb_security_info s{};
    // The key asks for level 2, which neither contract has, and the look-up still succeeds.
    EXPECT_EQ(LDB_OK, m_db.LDBSecurityStatusInfo(ContractKey("FUTIDX", "ALPHA", "XX", 100, -1, "XX", 2), &s));
    EXPECT_EQ(s.lToken, 1001);  // the caller's level is taken as given
    EXPECT_EQ(LDB_ABSENT, m_db.LDBSecurityStatusInfo(ContractKey("FUTIDX", "ALPHB", "XX", 100, -1, "XX", 2), &s));
    // This look-up does compare the level: 2 matches neither contract and answers 1, while 3 finds
    // 1002.
    EXPECT_EQ(1, m_db.ReadSecurityInfoByInstru(ContractKey("FUTIDX", "ALPHA", "XX", 100, -1, "XX", 2), &s));
    EXPECT_EQ(LDB_OK, m_db.ReadSecurityInfoByInstru(ContractKey("FUTIDX", "ALPHA", "XX", 100, -1, "XX", 3), &s));
    EXPECT_EQ(s.lToken, 1002);
    // Starts at a value no look-up returns, so an output that was never written would show. A
    // failed look-up sets it to 0 instead of leaving the token found before.
    int32_t token = -5;
    EXPECT_EQ(LDB_OK, m_db.GetTokenNo("ALPHA", "XX", &token));
    // Both contracts share symbol and series, so either one is a right answer.
    EXPECT_TRUE(token == 1001 || token == 1002);
    EXPECT_EQ(LDB_ABSENT, m_db.GetTokenNo("NONE", "XX", &token));
    EXPECT_EQ(token, 0);
    EXPECT_EQ(1, m_db.GetSecurityRecordB("ALPHA"));
    EXPECT_EQ(LDB_OK, m_db.HasSecurityRecordsA());
    EXPECT_EQ(LDB_ABSENT, m_db.HasInstrumentRecords());

    // The run ends at a token 0 (not listed) and at 499 requests.
    std::vector<ldb_token_request> requests(600);
    requests[0].lToken = 1002;
    requests[1].lToken = 0;
    LdbSecurityList out;
    // The token passed first counts as well: 1001 and then requests[0] make two records, and the 0
    // in requests[1] ends the run before the other 598 entries.
    m_db.ReadMultipleSec(1001, out, requests.data(), requests.size());
    EXPECT_EQ(2u, out.size());
    // Every request now names the same contract. Duplicates are listed each time, so the list
    // grows to 499 records and the call answers -6 because 600 were asked for.
    for (auto& r : requests) r.lToken = 1001;
    out.clear();
    EXPECT_EQ(-6, m_db.ReadMultipleSec(1001, out, requests.data(), requests.size()));
    EXPECT_EQ(499u, out.size());
}

TEST_F(SecMasterTest, InstrumentsAndParticipantsFromTheDownload) {
    ldb_instrument_download i{};
    i.iCode = 201;
    i.lValue = 77;
    std::strcpy(i.cName, "FUTIDX");
    std::strcpy(i.cDescription, "Index futures");
    ASSERT_EQ(LDB_OK, m_db.WriteInstrumentRecord(&i));
    // The writer keeps the application's name-to-code index in step with the table. After the
    // deletion below the name answers -1 and not the old code 201.
    EXPECT_EQ(gApp.m_InstrumentIndex["FUTIDX"], 201);
    ldb_instrument_info r{};
    ASSERT_EQ(LDB_OK, m_db.ValidateInstrument("FUTIDX", &r));
    EXPECT_STREQ(r.cInstrumentDesc, "Index futures");
    LdbInstrumentList list;
    // The result is not 0 even though the one instrument was listed, so the list's size is what
    // tells a caller how much was read.
    EXPECT_NE(0, m_db.ReadMultipleInstrument(list));
    EXPECT_EQ(1u, list.size());
    i.lDeleteFlag = 1;
    ASSERT_EQ(LDB_OK, m_db.WriteInstrumentRecord(&i));
    EXPECT_EQ(gApp.m_InstrumentIndex["FUTIDX"], -1);
    EXPECT_EQ(LDB_ABSENT, m_db.ValidateInstrument("FUTIDX", &r));

    // With no participant stored this answers LDB_ABSENT; once P9 is in, the same call answers
    // LDB_OK.
    EXPECT_EQ(LDB_ABSENT, m_db.ResetParticipantFilesIfEmpty());
    ldb_participant_download p = Participant("P9", "NINE", 'S');
    // This time is what GetLastParticipantUpdateTime gives back for market 1, the market
    // Participant puts into the record.
    p.lTime = 44;
    ASSERT_EQ(LDB_OK, m_db.WriteParticipantRecord(&p));
    ldb_participant_info out{};
    EXPECT_EQ(LDB_OK, m_db.GetParticpantInfo(1, "P9", &out));
    EXPECT_EQ(out.cParticipantStatus, 'S');
    EXPECT_EQ(44, m_db.GetLastParticipantUpdateTime(1));
    EXPECT_EQ(LDB_OK, m_db.ResetParticipantFilesIfEmpty());
    p.lDeleteFlag = 1;
    ASSERT_EQ(LDB_OK, m_db.WriteParticipantRecord(&p));
    EXPECT_EQ(-1, m_db.GetParticpantInfo(1, "P9", &out));
}

// Every confirmation of a client's order reads its participant, and what was read is kept
// between confirmations: a change of the master that the download writes on its own thread must
// show at the very next read on this one.
TEST_F(SecMasterTest, AParticipantReadAgainShowsEveryChangeTheDownloadMadeOnAnotherThread) {
    ldb_participant_download p = Participant("P7", "SEVEN", 'A');
    ASSERT_EQ(LDB_OK, m_db.WriteParticipantRecord(&p));
    ldb_participant_info out{};
    // Read twice so that the participant is already held in memory before the other thread changes
    // it.
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(LDB_OK, m_db.GetParticpantInfo(1, "P7", &out));
        EXPECT_EQ('A', out.cParticipantStatus);
    }
    struct Change {
        char status;
        int32_t deleted;
        int expected;
    };
    // Suspended, active again, deleted, then stored anew. The last step follows a read that found
    // nothing, so a remembered absence has to give way just as a remembered record does.
    for (const Change& c : {Change{'S', 0, LDB_OK}, Change{'A', 0, LDB_OK}, Change{'A', 1, -1}, Change{'S', 0, LDB_OK}}) {
        p.cStatus = c.status;
        p.lDeleteFlag = c.deleted;
        // A value no writer is expected to return, so a write that never ran fails the check after
        // the join.
        int written = -99;
        // The writing thread opens and closes the common database for itself. It uses p and
        // written by reference, so the join has to come before either is touched again, and it
        // also guarantees that the change is complete before the read.
        std::thread download([&] {
            m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
            written = m_db.WriteParticipantRecord(&p);
            m_db.CloseDatabase(LDB_COMMON);
        });
        download.join();
        ASSERT_EQ(LDB_OK, written);
        // Cleared so that a status left from the previous round cannot pass for a fresh read.
        out = {};
        EXPECT_EQ(c.expected, m_db.GetParticpantInfo(1, "P7", &out)) << c.status << c.deleted;
        if (c.expected == LDB_OK) {
            EXPECT_EQ(c.status, out.cParticipantStatus);
        }
    }
}

// An unknown contract or instrument is asked for again and again (a file naming it, each of its
// trades), and its absence is kept between the asks; whatever writes the master next, on this
// thread or another, the very next look-up by token, by contract or by name finds what it wrote,
// and a deletion is seen as soon as it is written.
TEST_F(SecMasterTest, AContractOrInstrumentAbsentBeforeAWriteIsFoundRightAfterIt) {
    const ldb_contract_key key = ContractKey("FUTIDX", "ALPHA", "XX", 1000000000, -1, "XX");
    ldb_security_info fut = Security(1001, "FUTIDX", "ALPHA", 1000000000, -1, "XX");
    // A downloaded contract is refused with LDB_NOASSET while its asset is unknown, so the asset
    // goes in before the first write.
    AddAsset(7, 1, 2);
    ldb_instrument_download instrument{};
    instrument.iCode = 201;
    std::strcpy(instrument.cName, "FUTIDX");
    std::strcpy(instrument.cDescription, "Index futures");
    auto onThisThread = [](const std::function<int()>& write) { return write(); };
    // Runs the given write on a new thread with its own opening of the database and waits for it,
    // so the caller gets the result just as from onThisThread and the look-ups that follow see a
    // finished write.
    auto onAnotherThread = [this](const std::function<int()>& write) {
        int written = -99;
        std::thread download([&] {
            m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
            written = write();
            m_db.CloseDatabase(LDB_COMMON);
        });
        download.join();
        return written;
    };
    struct Writer {
        const char* what;
        std::function<int(const std::function<int()>&)> run;
    };
    // Both passes use the same token, key and instrument name, so each has to end with the records
    // deleted: the next one begins by expecting them absent. Only the writes move to the other
    // thread; the look-ups stay on this one.
    for (const Writer& w : {Writer{"this thread", onThisThread}, Writer{"another thread", onAnotherThread}}) {
        SCOPED_TRACE(w.what);
        ldb_security_info s{};
        ldb_instrument_info i{};
        int32_t token = -1;
        // The first ask goes in with nothing known, the second may be answered from the absence
        // kept by the first. Both must agree.
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(1001, &s));
            EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByContract(key, &s, 0));
            EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityToken(key, &token));
            EXPECT_EQ(0, token);
            EXPECT_EQ(LDB_ABSENT, m_db.ValidateInstrument("FUTIDX", &i));
            // The two instrument look-ups report an unknown name differently: LDB_ABSENT from
            // ValidateInstrument, 1 from this one.
            EXPECT_EQ(1, m_db.GetInstrumentInfo("FUTIDX", &i));
        }
        ASSERT_EQ(LDB_OK, w.run([&] { return WriteDownload(fut); }));
        ASSERT_EQ(LDB_OK, w.run([&] { return m_db.WriteInstrumentRecord(&instrument); }));
        for (int ask = 0; ask < 2; ++ask) {
            ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1001, &s));
            EXPECT_STREQ("ALPHA", s.cSymbol);
            // Emptied so that the 1001 checked next comes from the look-up by contract and not
            // from the one by token.
            s = {};
            ASSERT_EQ(LDB_OK, m_db.GetSecurityByContract(key, &s, 0));
            EXPECT_EQ(1001, s.lToken);
            EXPECT_EQ(LDB_OK, m_db.GetSecurityToken(key, &token));
            EXPECT_EQ(1001, token);
            ASSERT_EQ(LDB_OK, m_db.ValidateInstrument("FUTIDX", &i));
            EXPECT_STREQ("Index futures", i.cInstrumentDesc);
            EXPECT_EQ(LDB_OK, m_db.GetInstrumentInfo("FUTIDX", &i));
        }
        // Gone again: a kept record is not answered after its deletion either.
        ASSERT_EQ(LDB_OK, w.run([&] { return WriteDownload(fut, 1); }));
        // This record is reused, so the flag is put back to 0 after the deletion; otherwise the
        // next pass would delete where it means to store. WriteDownload builds a new record each
        // time and needs no such reset.
        instrument.lDeleteFlag = 1;
        ASSERT_EQ(LDB_OK, w.run([&] { return m_db.WriteInstrumentRecord(&instrument); }));
        instrument.lDeleteFlag = 0;
        EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(1001, &s));
        EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByContract(key, &s, 0));
        EXPECT_EQ(LDB_ABSENT, m_db.ValidateInstrument("FUTIDX", &i));
    }
    // A raw write of the record type, as any other writer makes it, is seen too.
    ldb_security_info s{};
    // Asked before the write on purpose, so that an absence is already kept when the raw record
    // arrives.
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(1002, &s));
    AddSecurity(Security(1002, "FUTIDX", "BETA", 1000000000, -1, "XX"));
    EXPECT_EQ(LDB_OK, m_db.GetSecurityByToken(1002, &s));
}

TEST_F(SecMasterTest, CombinationListsAndSymbolMaps) {
    // Expiries run 1000000000, 1002592000 and 1005184000 for tokens 1001 to 1003. The first two
    // share the symbol ALPHA and the third is BETA.
    for (int32_t t : {1001, 1002, 1003}) {
        ldb_security_info s = Security(t, "FUTIDX", t == 1003 ? "BETA" : "ALPHA", 1000000000 + (t - 1001) * 2592000,
                                       -1, "XX");
        AddSecurity(s);
    }
    AddSecurity(Security(5, "INDEX", "ALPHA", 0, -1, "XX"));
    ldb_spdcontract_info a{};
    a.lToken1 = 1001;
    a.lToken2 = 1002;
    Set(a.cLeg1InstrumentName, "FUTIDX");
    Set(a.cLeg1Symbol, "ALPHA");
    Set(a.cLeg2Symbol, "ALPHA");
    a.lLeg1ExpiryDate = 1;
    a.lLeg2ExpiryDate = 2;
    Set(a.cMonthsText, "JAN11FEB11");
    Add(LDB_COMMON, ldbrec::kSpreadContract, &a);
    // The copy keeps leg 2, its expiry and the months text of the first spread. Two spreads thus
    // share one months text, which the expiry list below must hold once.
    ldb_spdcontract_info b = a;
    b.lToken1 = 1003;
    Set(b.cLeg1Symbol, "BETA");
    b.lLeg1ExpiryDate = 3;
    Add(LDB_COMMON, ldbrec::kSpreadContract, &b);
    LdbSpreadContractList list;
    EXPECT_EQ(LDB_OK, m_db.GetSpreadCombinations("", "", "", 0, 0, list));
    EXPECT_EQ(2u, list.size());
    list.clear();
    // Partial names are enough: FUT matches FUTIDX and AL matches ALPHA, which leaves out the BETA
    // spread.
    EXPECT_EQ(LDB_OK, m_db.GetSpreadCombinations("FUT", "AL", "", 0, 0, list));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(list[0]->lToken1, 1001);
    list.clear();
    // The first date is compared with leg 1's expiry, and 3 belongs to the BETA spread alone.
    EXPECT_EQ(LDB_OK, m_db.GetSpreadCombinations("", "", "", 3, 0, list));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(list[0]->lToken1, 1003);
    list.clear();
    // A key that positions but matches nothing lists nothing; one past every key is absent.
    EXPECT_EQ(LDB_OK, m_db.GetSpreadCombinations("", "ZZZ", "", 0, 0, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(LDB_ABSENT, m_db.GetSpreadCombinations("ZZZ", "", "", 0, 0, list));

    std::map<std::string, std::string> lower, upper;
    // These maps belong to the application object, and their sizes are checked below, so entries
    // left from earlier work would spoil the counts.
    gApp.m_ExpiryDates.clear();
    gApp.m_ExpiryColour.clear();
    ASSERT_EQ(LDB_OK, m_db.LoadSymbolMapsAndExpiries(lower, upper, 1001));
    // The contracts' expiries take the row colours in ascending order.
    ASSERT_EQ(gApp.m_ExpiryColour.size(), 3u);
    // Expiry number i takes palette entry i, so 1005184000 has the colours of entry 2.
    for (int32_t i = 0; i < 3; ++i) {
        const auto& triple = gApp.m_ExpiryColour.at(1000000000 + i * 2592000);
        EXPECT_EQ(triple.futures, gApp.m_Palette[static_cast<size_t>(i)].futures) << i;
        EXPECT_EQ(triple.call, gApp.m_Palette[static_cast<size_t>(i)].call) << i;
    }
    // The sizes follow the split at token 1001: one contract, 5, lies below it, and the three from
    // 1001 on carry two symbols between them.
    EXPECT_EQ(lower.size(), 1u);
    EXPECT_EQ(upper.size(), 2u);
    ASSERT_EQ(gApp.m_ExpiryList.size(), 4u);  // one months text, three expiries
    // The months text stands ahead of the contract expiries in the list.
    EXPECT_EQ(gApp.m_ExpiryList[0], "JAN11FEB11");
    // Contract 5 was added with an expiry of 0, which is not counted as a date.
    EXPECT_EQ(gApp.m_ExpiryDates.size(), 3u);
}

}  // namespace
