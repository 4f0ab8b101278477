// The inquiry store fed mutated, truncated and lying broadcasts with a database open: each store
// refuses or stores, and reads nothing past the message (exact-size copies for the stores, pool
// nodes whose posted length claims more than they hold for the window).
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/utility.h"
#include "core/zpmemorymgr.h"
#include "ldb/inqdbhandler.h"
#include "platform/messages.h"
#include "tests/common/mutations.h"
#include "tests/ldb/master_fixture.h"

namespace {

using robust::Bytes;
using robust::Exact;
using robust::Field;

void PutHeader16(Bytes& m, size_t at, int16_t v) {
    m[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    m[at + 1] = static_cast<uint8_t>(v & 0xFF);
}
void PutHeader32(Bytes& m, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}
// A header in the PC's order, as the transport leaves it.
Bytes RecordHeader(int16_t code, size_t length) {
    Bytes m(length, 0);
    std::memcpy(m.data() + 10, &code, 2);
    const int16_t len = static_cast<int16_t>(length);
    std::memcpy(m.data() + 38, &len, 2);
    for (size_t i = 40; i < length; ++i) m[i] = static_cast<uint8_t>(i * 7);
    return m;
}

using StoreFn = int (CInqDBHandler::*)(const uint8_t*, size_t);

struct Seed {
    Bytes msg;
    int market;
    StoreFn store;
    std::vector<Field> fields;
    int seedResult = 1;  // what the store answers for the seed itself
    bool inBatch = false;  // stored inside the 7208 batch's transaction and locks
};

class InqDbRobustness : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        for (int32_t token : {10, 1001, 1002})
            AddSecurity(Security(token, token > 1000 ? "FUTIDX" : "INDEX", "NIVRA", 100 + token, -1, "XX"));
        ldb_asset_info asset{};
        asset.lAssetToken = 7;
        Add(LDB_COMMON, ldbrec::kAsset, &asset);
        m_pHandler = std::make_unique<CInqDBHandler>();
        ASSERT_TRUE(m_pHandler->Create());
    }
    void TearDown() override {
        platform::PumpMessages();
        m_pHandler.reset();
        platform::ClearMessageBoxRecords();
        MasterDbTest::TearDown();
    }
    // A pool node holding b, handed over with the length claimed.
    static POOL_NODE* Node(const Bytes& b) {
        POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(b.size()));
        if (node && !b.empty()) std::memcpy(GetPoolNodeBlock(node), b.data(), b.size());
        return node;
    }

    std::vector<Seed> Seeds() const {
        std::vector<Seed> seeds;
        Bytes m1 = RecordHeader(7208, 42 + 214 * 2);
        PutHeader16(m1, 40, 2);
        PutHeader32(m1, 42, 1001);
        PutHeader16(m1, 46, 1);
        PutHeader32(m1, 42 + 214, 1002);
        PutHeader16(m1, 42 + 214 + 4, 1);
        seeds.push_back({m1, 1, &CInqDBHandler::Store7208Market1, {{40}, {38, 2, false}, {42, 4}}, 1, true});
        Bytes m0 = RecordHeader(7208, 42 + 192);
        PutHeader16(m0, 40, 1);
        PutHeader16(m0, 42, 10);
        PutHeader16(m0, 44, 1);
        seeds.push_back({m0, 0, &CInqDBHandler::Store7208Market0, {{40}, {42}}, 1, true});
        Bytes mbo = RecordHeader(7200, 430);
        PutHeader32(mbo, 40, 1001);
        PutHeader16(mbo, 44, 1);
        seeds.push_back({mbo, 1, &CInqDBHandler::Store7200, {{40, 4}}});
        Bytes spd = RecordHeader(7211, 204);
        PutHeader32(spd, 40, 1001);
        PutHeader32(spd, 44, 1002);
        seeds.push_back({spd, 1, &CInqDBHandler::Store7211, {{40, 4}, {44, 4}}});
        Bytes ccil = RecordHeader(7214, 260);
        PutHeader32(ccil, 40, 7);
        seeds.push_back({ccil, 1, &CInqDBHandler::Store7214, {{40, 4}}});
        Bytes auction = RecordHeader(6581, 80);
        PutHeader32(auction, 40, 1001);
        // No auction picture is stored yet: the status finds nothing to update.
        seeds.push_back({auction, 1, &CInqDBHandler::Store6581, {{40, 4}, {72}}, 0});
        return seeds;
    }

    // One store, as the window calls it: a 7208 inside the batch's transaction and locks.
    int Store(const Seed& seed, const uint8_t* msg, size_t size) {
        if (!seed.inBatch) return (m_pHandler.get()->*seed.store)(msg, size);
        m_db.BeginTransaction(LDB_COMMON);
        EXPECT_EQ(0, m_db.LDBRecLock(ldbrec::kMarketInfo, "w", LDB_COMMON));
        EXPECT_EQ(0, m_db.LDBRecLock(ldbrec::kSecurity, "w", LDB_COMMON));
        const int ok = (m_pHandler.get()->*seed.store)(msg, size);
        m_db.EndTransaction(LDB_COMMON);
        return ok;
    }

    std::unique_ptr<CInqDBHandler> m_pHandler;
};

}  // namespace

TEST_F(InqDbRobustness, EachStoreReadsOnlyTheMessageItIsGiven) {
    std::mt19937 rng(1301);
    int cases = 0;
    for (const Seed& seed : Seeds()) {
        Exact whole(seed.msg);
        int16_t code = 0;
        std::memcpy(&code, seed.msg.data() + 10, 2);
        EXPECT_EQ(Store(seed, whole.data.get(), whole.size), seed.seedResult) << code;
        cases += robust::ForEachMutation(seed.msg, seed.fields, rng, 150, [&](const Bytes& b) {
            Exact in(b);
            const int ok = Store(seed, in.data.get(), in.size);
            EXPECT_TRUE(ok == 0 || ok == 1) << ok;
        });
    }
    EXPECT_GT(cases, 1500);
}

TEST_F(InqDbRobustness, WindowTakesMutatedAndLyingMessagesWithoutReadingPastTheirBlock) {
    std::mt19937 rng(1302);
    int cases = 0;
    for (const Seed& seed : Seeds()) {
        std::vector<Field> fields = seed.fields;
        fields.push_back({10, 2, false});  // another code
        fields.push_back({12, 2, false});  // an error code: the host's text is shown
        cases += robust::ForEachMutation(seed.msg, fields, rng, 80, [&](const Bytes& b) {
            for (WORD claimed : {static_cast<WORD>(b.size()), WORD{1024}}) {
                POOL_NODE* node = Node(b);
                ASSERT_NE(node, nullptr);
                const LRESULT r = m_pHandler->OnHostMessage(MAKELONG(static_cast<WORD>(seed.market), claimed),
                                                            reinterpret_cast<LPARAM>(node));
                EXPECT_TRUE(r == 0 || r == 1) << r;
            }
            platform::ClearMessageBoxRecords();
        });
    }
    EXPECT_GT(cases, 1000);
}

TEST_F(InqDbRobustness, QueuedBatchOfLyingMessagesIsReadWithinEachBlock) {
    std::mt19937 rng(1303);
    const Seed seed = Seeds().front();
    HWND hwnd = m_pHandler->GetSafeHwnd();
    int posted = 0;
    robust::ForEachMutation(seed.msg, seed.fields, rng, 60, [&](const Bytes& b) {
        if (b.size() < 40) return;
        // Four queued messages, each claiming a whole block: the batch looks at them in place.
        for (int i = 0; i < 4; ++i) {
            POOL_NODE* node = Node(b);
            ASSERT_NE(node, nullptr);
            ASSERT_TRUE(::PostMessage(hwnd, WM_HOST_DATA, MAKELONG(1, 1024), reinterpret_cast<LPARAM>(node)));
            ++posted;
        }
        platform::PumpMessages();
    });
    EXPECT_GT(posted, 400);
    EXPECT_FALSE(m_pHandler->BatchSizes().empty());
}

TEST_F(InqDbRobustness, MessageClaimingMoreThanItsBlockIsReadOnlyUpToTheBlock) {
    // 100 bytes in a 128-byte block, posted as 1024: a market-by-order picture needs 410.
    Bytes mbo = RecordHeader(7200, 100);
    PutHeader32(mbo, 40, 1001);
    POOL_NODE* node = Node(mbo);
    ASSERT_EQ(GetPoolNodeCapacity(node), 128);
    EXPECT_EQ(m_pHandler->OnHostMessage(MAKELONG(1, 1024), reinterpret_cast<LPARAM>(node)), 0);
    ldb_market_info out{};
    EXPECT_NE(m_db.GetMBOInfo(1001, 1, &out), LDB_OK);
}
