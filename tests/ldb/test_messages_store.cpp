// Message-area records: stores, queries of the message windows, sequence numbers and times.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "tests/ldb/master_fixture.h"

namespace {

// All 64 bits set marks a message without a sequence number. As an unsigned value it is the
// largest possible, so a search for the highest number would pick it unless it is skipped
// explicitly.
constexpr uint64_t kNone = ~uint64_t(0);

// Builds a record from a zeroed one, which keeps the copied texts terminated and leaves the market
// index at 0 for the store to fill. The transaction code is 6501 unless a test changes it, and
// there must be no more lines than the record has room for.
MESSAGE_AREA_RECORD Message(int32_t time, uint64_t seq, int16_t stream, const char* category,
                            std::vector<std::string> lines) {
    MESSAGE_AREA_RECORD r{};
    r.lMessageTime = time;
    // The number is kept as eight raw bytes in the machine's own order, so it has to be turned
    // back into an integer before it is compared.
    std::memcpy(r.lSequence, &seq, 8);
    r.iStream = stream;
    std::strncpy(r.cCategory, category, sizeof r.cCategory - 1);
    r.uTransactionCode = 6501;
    r.iLineCount = static_cast<int16_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) std::strncpy(r.cLines[i], lines[i].c_str(), 150);
    return r;
}

// Copies the bytes instead of casting the pointer, since a byte buffer need not be aligned for a
// 64-bit value.
uint64_t Seq(const uint8_t* bytes) {
    uint64_t v;
    std::memcpy(&v, bytes, 8);
    return v;
}

// The message server's second online filter: refuses one category.
class FakeMessageServer : public CWnd, public IOnLineMessageFilter {
public:
    // A hidden window is created because filters are found through the application's window
    // registry, not passed to the store.
    explicit FakeMessageServer(std::string refused) : m_refused(std::move(refused)) { CreateHidden("msgserver"); }
    // True puts a message into the accepted pane, false into the refused one. The market is
    // ignored.
    bool IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int /*market*/) override { return m_refused != rec.cCategory; }

private:
    std::string m_refused;
};

// The offline filter of the full message window. Once registered under 10, it makes the filtered
// reads drop every category but "TRD", and dropped lines do not count in their return values.
class FakeFullMessageWindow : public CWnd, public IOffLineMessageFilter {
public:
    FakeFullMessageWindow() { CreateHidden("fullmsg"); }
    bool IsMessageAccepted(const MESSAGE_AREA_RECORD& rec) override { return std::string(rec.cCategory) == "TRD"; }
};

// Fixture for the message area. Tests store built records and then query them by time, stream or
// sequence number. The result depends on two pieces of state in gApp: the download flag, which
// chooses between time order and sequence order, and the registered windows, which supply the
// filters.
class MessageStoreTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        m_savedStreamFlag = gApp.m_nMessageDownload;
        // Starts each test in time order whatever was set before; tests that need download order
        // set the flag to 1 themselves.
        gApp.m_nMessageDownload = 0;
    }
    void TearDown() override {
        // Put back here and not in the tests, so that it is also restored when an ASSERT ends a
        // test early.
        gApp.m_nMessageDownload = m_savedStreamFlag;
        MasterDbTest::TearDown();
    }
    // A failed ASSERT here marks the test as failed but returns only from this helper, so the
    // calling test goes on.
    void Store(const MESSAGE_AREA_RECORD& r) { ASSERT_EQ(m_db.AppendMessageRecord(&r, kMarket, 1), 0); }
    int32_t m_savedStreamFlag = 0;
};

TEST_F(MessageStoreTest, StoreWritesTheMarketIndexAndNewerThanFindsSuccessors) {
    EXPECT_EQ(m_db.AnyNewMessage(100, kMarket), 0);
    Store(Message(100, 1, 1, "SYS", {"a"}));
    MESSAGE_AREA_RECORD b = Message(200, 2, 1, "SYS", {"b"});
    b.iMarketIndex = 0;  // the store writes the market it stores into
    Store(b);
    EXPECT_EQ(m_db.AnyNewMessage(100, kMarket), 1);
    EXPECT_EQ(m_db.AnyNewMessage(200, kMarket), 0);
    // Message 200 is newer than 150, yet the answer is 0: the start must itself be stored before a
    // successor is looked for.
    EXPECT_EQ(m_db.AnyNewMessage(150, kMarket), 0);  // no record of that time
    // This overload takes the low and then the high half of a sequence number, so the call asks
    // for what follows number 1.
    EXPECT_EQ(m_db.AnyNewMessage(1, 0, kMarket), 1);
    EXPECT_EQ(m_db.AnyNewMessage(2, 0, kMarket), 0);
    std::vector<std::string> refused, accepted;
    m_db.GetLastMessageLines(refused, accepted, 12, kMarket);
    // No filter window is registered, so everything lands in the accepted pane. Finding "b" here
    // also shows that its market index was set by the store.
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0], "b");
}

TEST_F(MessageStoreTest, EmptyAreaAnswersNothing) {
    std::vector<std::string> lines, refused, accepted;
    EXPECT_EQ(m_db.GetAllFilteredMsgLines(lines, kMarket), 0);
    m_db.GetLastMessageLines(refused, accepted, 12, kMarket);
    EXPECT_TRUE(refused.empty() && accepted.empty() && lines.empty());
    // A recognisable pattern, so that any write to the buffer would show.
    uint8_t seq[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Success does not mean that a number was found: on an empty area this returns 0 and leaves
    // the buffer alone, while the next two reads report LDB_ABSENT.
    EXPECT_EQ(m_db.GetLastSeqNo(seq, 1, kMarket), 0);
    // The temporary vector lives until the end of the full expression, so its data is still valid
    // while it is read.
    EXPECT_EQ(Seq(seq), Seq(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}.data()));
    EXPECT_EQ(m_db.GetLastMessageSeqNo(seq, kMarket), LDB_ABSENT);
    EXPECT_EQ(m_db.GetLastIntSeqNo(seq, kMarket), LDB_ABSENT);
    int32_t t = 5;
    EXPECT_NE(m_db.GetLastMessageTime(&t, kMarket), 0);
    EXPECT_EQ(t, 5);
}

TEST_F(MessageStoreTest, TimesOfARefusedLockAreAFailureWithNothingWritten) {
    // A message is stored first, so the failure below comes from the refused lock and not from an
    // empty area.
    Store(Message(500, 1, 1, "SYS", {"a"}));
    m_db.CloseDatabase(kMarket);  // every lock on the market's database is refused now
    int32_t t = 5;
    EXPECT_NE(m_db.GetLastMessageTime(&t, kMarket), 0);
    EXPECT_NE(m_db.GetFirstMessageTime(&t, kMarket), 0);
    EXPECT_EQ(t, 5);
}

TEST_F(MessageStoreTest, LastLinesFillAPaneNewestFirstAndStopAtTheMaximum) {
    Store(Message(10, 1, 1, "SYS", {"a1", "a2", "a3", "a4"}));
    Store(Message(20, 2, 1, "SYS", {"b1", "b2", "b3", "b4"}));
    Store(Message(30, 3, 1, "SYS", {"c1", "c2", "c3", "c4"}));
    Store(Message(40, 4, 1, "SYS", {"d1", "d2", "d3"}));
    std::vector<std::string> refused, accepted;
    m_db.GetLastMessageLines(refused, accepted, 12, kMarket);
    EXPECT_TRUE(refused.empty());
    // Lines run backwards within a message too. The three newest messages give 3 + 4 + 4 = 11
    // lines, which leaves room for one more, so only the last line of the oldest is taken.
    EXPECT_EQ(accepted, (std::vector<std::string>{"d3", "d2", "d1", "c4", "c3", "c2", "c1", "b4", "b3", "b2", "b1",
                                                  "a4"}));
}

TEST_F(MessageStoreTest, OnlineFilterSplitsThePanes) {
    FakeMessageServer server("ORD");
    ASSERT_GE(gApp.RegisterWindow(19, &server), 0);
    Store(Message(10, 1, 1, "ORD", {"o1"}));
    Store(Message(20, 2, 1, "TRD", {"t1", "t2"}));
    Store(Message(30, 3, 1, "ORD", {"o2"}));
    std::vector<std::string> refused, accepted;
    m_db.GetLastMessageLines(refused, accepted, 12, kMarket);
    // Unregistered as soon as the read is done, because the registry refers to a local object that
    // ends with this test.
    gApp.UnregisterWindow(19, &server);
    EXPECT_EQ(refused, (std::vector<std::string>{"o2", "o1"}));
    EXPECT_EQ(accepted, (std::vector<std::string>{"t2", "t1"}));
}

TEST_F(MessageStoreTest, FilteredLinesInTimeOrderOrDownloadOrder) {
    Store(Message(30, 1, 1, "TRD", {"late"}));
    Store(Message(10, 5, 1, "TRD", {"early", "early2"}));
    Store(Message(20, 3, 1, "SYS", {"sys"}));
    std::vector<std::string> lines;
    // The result counts lines, not messages: three messages give 4.
    EXPECT_EQ(m_db.GetAllFilteredMsgLines(lines, kMarket), 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"early", "early2", "sys", "late"}));

    FakeFullMessageWindow full;
    ASSERT_GE(gApp.RegisterWindow(10, &full), 0);
    gApp.m_nMessageDownload = 1;  // streams announced: download order
    lines.clear();
    EXPECT_EQ(m_db.GetAllFilteredMsgLines(lines, kMarket), 3);
    gApp.UnregisterWindow(10, &full);
    // "late" now comes first in spite of its time, having the lowest sequence number, and the
    // filter has removed "sys".
    EXPECT_EQ(lines, (std::vector<std::string>{"late", "early", "early2"}));
}

TEST_F(MessageStoreTest, StreamWalkBySequenceNumberWithUnnumberedLast) {
    // Sequence numbers whose low bytes would misorder them if compared as stored bytes.
    Store(Message(10, 0x100, 1, "ORD", {"x"}));
    // In little-endian storage 0x1FF is FF 01 and 0x200 is 00 02, so a byte-wise comparison would
    // put 0x1FF last. By value 0x200 is the highest number of stream 1.
    Store(Message(11, 0x1FF, 1, "ORD", {"x"}));
    Store(Message(12, 0x200, 1, "ORD", {"x"}));
    Store(Message(13, kNone, 1, "ORD", {"x"}));  // newest of stream 1, no number
    // The highest number of all belongs to another stream and must not turn up in the answer for
    // stream 1.
    Store(Message(14, 0x900, 2, "ORD", {"x"}));
    uint8_t seq[8] = {};
    EXPECT_EQ(m_db.GetLastSeqNo(seq, 1, kMarket), 0);
    EXPECT_EQ(Seq(seq), 0x200u);
    EXPECT_EQ(m_db.GetLastSeqNo(seq, 2, kMarket), 0);
    EXPECT_EQ(Seq(seq), 0x900u);
}

TEST_F(MessageStoreTest, StreamWalkSkipsTheOtherMarketAndStopsAtAnotherStream) {
    Store(Message(10, 7, 0, "ORD", {"x"}));
    Store(Message(11, 8, 1, "ORD", {"x"}));
    MESSAGE_AREA_RECORD other = Message(12, 9, 1, "ORD", {"x"});
    other.iMarketIndex = 0;  // of the other market, inside stream 1
    // Added directly, because the normal store would overwrite the market index and lose the case
    // being tested.
    Add(kMarket, ldbrec::kMessage, &other);
    uint8_t seq[8] = {};
    EXPECT_EQ(m_db.GetLastSeqNo(seq, 1, kMarket), 0);
    // Number 9 is passed over for its market and the walk goes on to 8 instead of ending there.
    EXPECT_EQ(Seq(seq), 8u);
}

TEST_F(MessageStoreTest, StreamWithoutNumbersEndsWithoutCopying) {
    Store(Message(10, 7, 0, "ORD", {"x"}));
    Store(Message(11, kNone, 1, "ORD", {"x"}));
    uint8_t seq[8] = {};
    EXPECT_EQ(m_db.GetLastSeqNo(seq, 1, kMarket), 0);
    // The walk must not continue into stream 0 and pick up its 7. The buffer keeps its zeros
    // although the call returned 0.
    EXPECT_EQ(Seq(seq), 0u);
}

TEST_F(MessageStoreTest, DownloadAndLastNumbersSkipTheUnnumbered) {
    Store(Message(10, 5, 1, "ORD", {"x"}));
    Store(Message(11, 6, -1, "SYS", {"own"}));
    Store(Message(12, kNone, 1, "SYS", {"own"}));
    uint8_t seq[8] = {};
    EXPECT_EQ(m_db.GetLastSeqNoForDwnloadReq(seq, kMarket), 0);
    // The two reads differ on the message of stream -1: the number for a download request leaves
    // it out and gives 5, the last message number includes it and gives 6.
    EXPECT_EQ(Seq(seq), 5u);
    EXPECT_EQ(m_db.GetLastMessageSeqNo(seq, kMarket), LDB_OK);
    EXPECT_EQ(Seq(seq), 6u);
    int32_t first = 0, last = 0;
    EXPECT_EQ(m_db.GetFirstMessageTime(&first, kMarket), 0);
    EXPECT_EQ(m_db.GetLastMessageTime(&last, kMarket), 0);
    EXPECT_EQ(first, 10);
    // Unlike the sequence reads, the times do include the unnumbered message.
    EXPECT_EQ(last, 12);
}

TEST_F(MessageStoreTest, InternalSequenceSkipsTheNoneValue) {
    // The low half comes first, so {5, 0} reads back as 5, and {-1, -1} has every bit set, the
    // same pattern as kNone.
    ldb_intseq_info a{5, 0}, none{-1, -1};
    Add(kMarket, ldbrec::kIntSeq, &a);
    Add(kMarket, ldbrec::kIntSeq, &none);
    uint8_t seq[8] = {};
    EXPECT_EQ(m_db.GetLastIntSeqNo(seq, kMarket), LDB_OK);
    EXPECT_EQ(Seq(seq), 5u);
}

}  // namespace

// ---- the full message window's pages ----

namespace {
std::vector<std::string> FirstLines(const std::vector<MessageData>& page) {
    std::vector<std::string> out;
    for (const MessageData& d : page) out.push_back(d.Lines[0]);
    return out;
}
}  // namespace

TEST_F(MessageStoreTest, PagesByTimeStartAtTheGivenMessageAndKeepAWholeRecordAtTheEnd) {
    // Two messages share second 20; paging by time finds the one with the given number.
    Store(Message(10, 1, 1, "SYS", {"a1"}));
    Store(Message(20, 2, 1, "SYS", {"b1", "b2"}));
    Store(Message(20, 3, 1, "SYS", {"c1", "c2", "c3"}));
    Store(Message(30, 4, 1, "SYS", {"d1"}));
    std::vector<MessageData> page;
    int end = -1;
    // The page size and the result are counted in lines: one from the first message and two from
    // the second fill a page of 3. nFullAtLine is the zero-based line at which the page became
    // full, or -1 if it did not during that message.
    EXPECT_EQ(m_db.ReadLDBMessages(0, 3, page, &end, 0, 0, kMsgPageFirst, kMarket), 3);
    ASSERT_EQ(FirstLines(page), (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(page[1].nFullAtLine, 1);  // b2 filled the page
    EXPECT_EQ(page[0].nFullAtLine, -1);

    page.clear();
    // The time alone would also fit the second message; number 3 selects the third. The start
    // message itself belongs to the page.
    EXPECT_EQ(m_db.ReadLDBMessages(20, 2, page, &end, 3, 0, kMsgPageNext, kMarket), 2);
    ASSERT_EQ(FirstLines(page), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(page[0].nLineCount, 3);  // the whole record, the page full at its second line
    EXPECT_EQ(page[0].nFullAtLine, 1);
    EXPECT_EQ(page[0].Lines[2], "c3");

    page.clear();
    // The last page lists messages newest first, here all of them: 1 + 3 + 2 + 1 = 7 lines.
    EXPECT_EQ(m_db.ReadLDBMessages(0, 10, page, &end, 0, 0, kMsgPageLast, kMarket), 7);
    EXPECT_EQ(FirstLines(page), (std::vector<std::string>{"d1", "c1", "b1", "a1"}));

    // Backwards from b: the oldest is reached, so the end flag is set.
    page.clear();
    // Reset, so that the 1 expected below can only come from this call.
    end = 0;
    EXPECT_EQ(m_db.ReadLDBMessages(20, 5, page, &end, 2, 0, kMsgPagePrevious, kMarket), 3);
    EXPECT_EQ(FirstLines(page), (std::vector<std::string>{"b1", "a1"}));
    EXPECT_EQ(end, 1);
    // A start that is not stored places nothing.
    page.clear();
    EXPECT_EQ(m_db.ReadLDBMessages(25, 5, page, &end, 9, 0, kMsgPageNext, kMarket), 0);
    EXPECT_TRUE(page.empty());
}

TEST_F(MessageStoreTest, PagesBySequenceFollowTheNumbersAndSkipWhatTheOfflineFilterRefuses) {
    gApp.m_nMessageDownload = 1;
    // Stored out of time order: the sequence decides.
    Store(Message(50, 0x100000001ull, 1, "TRD", {"t3"}));
    // The low halves of "t1" and "t3" are both 1 and that of "t2" is 0, so the order comes out
    // right only if the high half is compared first.
    Store(Message(90, 1, 1, "TRD", {"t1"}));
    Store(Message(70, 2, 1, "ORD", {"o2"}));
    Store(Message(60, 0x100000000ull, 1, "TRD", {"t2"}));
    std::vector<MessageData> page;
    int end = -1;
    EXPECT_EQ(m_db.ReadLDBMessages(0, 10, page, &end, 0, 0, kMsgPageFirst, kMarket), 4);
    EXPECT_EQ(FirstLines(page), (std::vector<std::string>{"t1", "o2", "t2", "t3"}));
    page.clear();
    EXPECT_EQ(m_db.ReadLDBMessages(0, 2, page, &end, 0, 1, kMsgPageNext, kMarket), 2);  // from {high 1, low 0}
    EXPECT_EQ(FirstLines(page), (std::vector<std::string>{"t2", "t3"}));
    EXPECT_EQ(page[1].lSequenceHigh, 1);
    EXPECT_EQ(page[1].lSequenceLow, 1);

    FakeFullMessageWindow full;  // accepts "TRD" only
    ASSERT_GE(gApp.RegisterWindow(10, &full), 0);
    page.clear();
    EXPECT_EQ(m_db.ReadLDBMessages(0, 10, page, &end, 0, 0, kMsgPageFirst, kMarket), 3);
    EXPECT_EQ(FirstLines(page), (std::vector<std::string>{"t1", "t2", "t3"}));
    gApp.UnregisterWindow(10, &full);
}

TEST_F(MessageStoreTest, CategoriesAreListedOncePerMarketAndTheFilesEmptyInOneStep) {
    MESSAGE_AREA_RECORD a = Message(10, 1, 1, "EXC", {"a"});
    MESSAGE_AREA_RECORD b = Message(20, 2, 1, "CMS", {"b"});
    MESSAGE_AREA_RECORD c = Message(30, 3, 1, "EXC", {"c"});
    MESSAGE_AREA_RECORD other = Message(40, 4, 1, "OTH", {"d"});
    // A higher transaction code than the rest, to show that the listing runs on past the code it
    // starts from.
    other.uTransactionCode = 6581;
    for (const auto* r : {&a, &b, &c, &other}) Store(*r);
    // The map comes in with one category already numbered 0, so new ones continue at 1 and 2. The
    // second "EXC" message neither uses up a number nor adds another entry.
    std::map<std::string, int> numbers{{"SYS", 0}};
    std::vector<std::string> categories;
    m_db.ReadMsgCategories(numbers, 6501, kMarket, categories);
    EXPECT_EQ(categories, (std::vector<std::string>{"EXC", "CMS", "OTH"}));  // from 6501 to the key's end
    EXPECT_EQ(numbers["EXC"], 1);
    EXPECT_EQ(numbers["CMS"], 2);
    categories.clear();
    // The start code must be stored itself: 6502 fails even though 6581 lies above it.
    EXPECT_EQ(m_db.ReadMsgCategories(numbers, 6502, kMarket, categories), -1);  // no such code stored
    // These two checks take their value as text and return 0 when it is found, so a plain truth
    // test would read them the wrong way round.
    EXPECT_EQ(m_db.IsMsgTimePresent("30", kMarket), 0);
    EXPECT_NE(m_db.IsMsgRecordPresent("31", kMarket, 1), 0);

    // After this call both the page read and the time lookup must come back without the earlier
    // messages.
    EXPECT_EQ(m_db.InitializeMessageFiles(kMarket), 0);
    std::vector<MessageData> page;
    int end = 0;
    EXPECT_EQ(m_db.ReadLDBMessages(0, 10, page, &end, 0, 0, kMsgPageFirst, kMarket), 0);
    EXPECT_NE(m_db.IsMsgTimePresent("30", kMarket), 0);
}
