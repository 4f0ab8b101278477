// The host's order answers, give-ups and notices as the terminal shows them: dealer 25 logs on
// through the real logon window and main frame against the test host on loopback; the host's
// messages come over the real interactive channel to the message server's thread handler, whose
// dispatch hands them to the order helper; the lines reach the real message window. The local
// rows go to a recording row store that converts each order answer as the row writers do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <functional>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "controls/controlmakers.h"
#include "core/utility.h"
#include "core/wire.h"
#include "logon/logonwnd.h"
#include "messages/messagewindow.h"
#include "net/fomessage_fields.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "orders/order.h"
#include "wire/orderrequest.h"
#include "orders/othosthelperfo.h"
#include "orders/outstandingview.h"
#include "platform/widgetwnd.h"
#include "net/slipposter.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "tests/common/kill_switch_selection.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "tests/common/app_log.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/order_host_fixture.h"
#include "tests/orders/outstanding_standin.h"

using namespace logontest;
using testhost::Bytes;

namespace {

// What the row store was handed, in order, on the message server's thread.
struct StoredCall {
    std::string what;           // "order 0" (the kind's number), "cancel orders", "cancel spreads", ...
    int16_t code = 0;
    Bytes body;                 // bytes 40.. of the message as the store saw them
};

// Stands in for the row writers: it notes what it was handed and returns the status given at
// construction, without writing to a database. The log and its lock are static because the order
// helper takes over the store object; tests reach the calls through the class. The log therefore
// outlives each test and must be cleared by the next one.
class CRecordingRowStore : public IOrderRowStore {
public:
    explicit CRecordingRowStore(int answer) : m_answer(answer) {}
    int StoreOrderRow(OrderRowKind kind, const uint8_t* msg) override {
        // 316 is the length of an order answer. The trade, spread and give-up calls below pass
        // 296, 480 and 122 in the same way, and the buffer must hold at least that many bytes.
        StoredCall call = Call("order " + std::to_string(static_cast<int>(kind)), msg, 316);
        return Keep(std::move(call));
    }
    int StoreTradeRow(TradeRowKind kind, bool, const uint8_t* msg, STORED_TRADE*) override {
        return Keep(Call("trade " + std::to_string(static_cast<int>(kind)), msg, 296));
    }
    int StoreSpreadRow(SpreadRowKind, const uint8_t* msg) override { return Keep(Call("spread", msg, 480)); }
    int UpdateGiveUpRows(GiveUpRowKind kind, const uint8_t* msg) override {
        return Keep(Call("give-up " + std::to_string(static_cast<int>(kind)), msg, 122));
    }
    int CancelAllOutstandingRows(bool spreads, const uint8_t*) override {
        // No message is kept, so the code stays 0 and the body empty. CallsOf, which picks by
        // code, does not find these entries under a host code; they are told apart by their text.
        return Keep(Call(spreads ? "cancel spreads" : "cancel orders", nullptr, 0));
    }
    static std::vector<StoredCall> Calls() {
        std::lock_guard guard(Lock());
        // A copy is returned under the lock, so a test can walk through it while the server thread
        // adds further calls.
        return Log();
    }
    static void Clear() {
        std::lock_guard guard(Lock());
        Log().clear();
    }

private:
    static StoredCall Call(const std::string& what, const uint8_t* msg, size_t length) {
        StoredCall call;
        call.what = what;
        if (msg != nullptr) {
            // The header has already been turned to machine order when a store is called, hence
            // HostI16. The bytes from 40 on are still as the host sent them, which is why only
            // they are kept for comparison with the host's copy.
            call.code = HostI16(msg, 10);
            call.body.assign(msg + 40, msg + length);
        }
        return call;
    }
    int Keep(StoredCall call) {
        std::lock_guard guard(Lock());
        Log().push_back(std::move(call));
        return m_answer;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<StoredCall>& Log() {
        static std::vector<StoredCall> log;
        return log;
    }
    int m_answer;
};

// The print thread as the dispatch hands it slips (on the message server's thread).
class CRecordingSlips : public CSlipPoster {
public:
    void PostOrderSlip(const uint8_t* p, size_t n) override { Keep("order", p, n); }
    void PostTradeSlip(const uint8_t* p, size_t n) override { Keep("trade", p, n); }
    void PostExerciseSlip(const uint8_t* p, size_t n) override { Keep("exercise", p, n); }
    void PostSpreadOrderSlip(const uint8_t* p, size_t n) override { Keep("spread", p, n); }
    void PostGiveUpSlip(const uint8_t* p, size_t n) override { Keep("give-up", p, n); }
    void LoadOnlinePrintSettings() override {}
    std::vector<std::pair<std::string, Bytes>> Slips() {
        std::lock_guard guard(m_lock);
        return m_slips;
    }

private:
    void Keep(const char* kind, const uint8_t* p, size_t n) {
        std::lock_guard guard(m_lock);
        // The bytes are copied during the call, so the record does not depend on the caller's
        // buffer, which belongs to the dispatch and is used further after it.
        m_slips.emplace_back(kind, Bytes(p, p + n));
    }
    std::mutex m_lock;
    std::vector<std::pair<std::string, Bytes>> m_slips;
};

// Each test follows one path: an order or a host message goes out, the host's own record of it is
// awaited, and messages are pumped until the line shows in the window. Rows and slips are produced
// on the message server's thread, so they are checked after that line. The host's record, the row
// log and the window's lines keep growing within a test; a test that sends the same code twice has
// to count before it sends.
class OrderAnswersTest : public orderstest::OrderAppFixture {
protected:
    // How the row store answers: 0 written.
    virtual int RowStoreAnswer() const { return 0; }

    void SetUp() override {
        OrderAppFixture::SetUp();
        // An ASSERT that fails inside the base's SetUp only leaves that function, so the failure
        // has to be looked for here before going on without a session.
        if (HasFatalFailure()) return;
        // The logon makes the real message window.
        CMessageWindow::Register();
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        InstallSlipPoster(&slips);
        // The log is static and still holds the calls of the test that ran before this one.
        CRecordingRowStore::Clear();
        LogOn();
        if (HasFatalFailure()) return;
        // A message the host sends while the logon's message download runs comes live and again
        // in the download: each test starts once that download has ended.
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
        ASSERT_NE(Pane(1), nullptr);
        // The recorder goes in only after the download has ended, so the rows of messages repeated
        // by the logon are not counted. RowStoreAnswer is called here and not in a constructor, so
        // a derived test's override takes effect.
        COTHostHelperFO::Get()->SetRowStore(std::make_unique<CRecordingRowStore>(RowStoreAnswer()));
        // Only the first contract whose instrument begins with FUT is taken: once future.token is
        // set, the later ones are passed over.
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && future.token == 0) future = c;
        ASSERT_NE(future.token, 0);
    }
    void TearDown() override {
        // Only the outstanding-orders test makes this window. It is unregistered before it is
        // destroyed, so gApp holds no pointer to a window that is gone.
        if (outstanding) {
            gApp.UnregisterWindow(WT_OUTSTANDING_ORDERS_INQUIRY, outstanding.get());
            outstanding->DestroyWindow();
            outstanding.reset();
        }
        OrderAppFixture::TearDown();
        // The recorder stays installed until the base has finished its TearDown, so a slip posted
        // in the meantime still finds its poster.
        InstallSlipPoster(nullptr);
    }

    static CMessageWindow* Pane(int slot) { return dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot)); }
    // Every line the message window's panes hold, oldest first within each pane.
    static std::vector<std::string> ShownLines() {
        return orderstest::ShownPaneLines();
    }
    // The record whose first line holds first and whose line `count - 1` holds last: its lines,
    // the first without the dispatch's start (time, "M/C :", digit, two blanks); empty when none.
    static std::vector<std::string> Record(const std::string& first, const std::string& last, size_t count,
                                           size_t strip = 18) {
        const std::vector<std::string> lines = ShownLines();
        // Writing the bound as i + count <= size avoids the subtraction size - count, which would
        // wrap round to a huge number while fewer lines than count are shown.
        for (size_t i = 0; i + count <= lines.size(); ++i) {
            // Only the first and last line of the record are matched; whatever lies between is
            // returned for the caller to compare. The oldest match wins, so callers pass text that
            // occurs in one record only, such as an order number.
            if (lines[i].find(first) == std::string::npos || lines[i + count - 1].find(last) == std::string::npos) continue;
            std::vector<std::string> out(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + count));
            // The default 18 is 10 for the time and its two blanks plus 8 for "M/C :", the digit
            // and two blanks. Callers that pass 10 keep the machine part and compare it as well. A
            // line that is too short gives an empty string instead of an exception from substr.
            out[0] = out[0].size() > strip ? out[0].substr(strip) : std::string();
            return out;
        }
        return {};
    }
    static bool Shows(const std::string& marker) {
        const std::vector<std::string> lines = ShownLines();
        // The marker has to lie within a single line; text that the window breaks over two lines
        // is not found.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(marker) != std::string::npos; });
    }

    // A buy or sell order of the dealer on the first future, as the order window fills it.
    ORDER_INFO Order(int16_t side, int32_t quantity, const char* price) const {
        ORDER_INFO o = orderstest::NewClientOrder(future);
        o.iBuySell = side;
        Put(o.cQuantity, std::to_string(quantity));
        Put(o.cPrice, price);
        return o;
    }
    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        // The whole field is cleared first and at most N - 1 characters are copied, so the text
        // always ends in a zero: ten characters put into a field of eight leave seven.
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }

    // The host's messages of a code so far (header and body in network order).
    std::vector<Bytes> HostMessages(int16_t code) const {
        // The whole record of the host is searched each time and the oldest message comes first,
        // so back() is the latest one of that code.
        std::vector<Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == code) out.push_back(m.msg);
        return out;
    }
    bool WaitForHostMessage(int16_t code, size_t n = 1) const {
        return PumpUntil([&] { return HostMessages(code).size() >= n; });
    }
    // Places the dealer's order and waits for its confirmation; its order number.
    double PlaceConfirmed(int16_t side, int32_t quantity, const char* price) {
        // Counted before the order goes, so that the confirmation of an earlier order does not end
        // the wait.
        const size_t before = HostMessages(2073).size();
        ORDER_INFO o = Order(side, quantity, price);
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(WaitForHostMessage(2073, before + 1));
        const std::vector<Bytes> confirmed = HostMessages(2073);
        // The function returns a value, so gtest's ASSERT cannot be used in it. Zero stands for
        // failure, and callers check for it before they use the number.
        if (confirmed.size() <= before) return 0;
        const double number = WireDouble(confirmed.back().data(), 98);
        // Once its line shows, the confirmation's row and slip are done.
        EXPECT_TRUE(PumpUntil([&] { return !Record(NumberText(number) + "  ", "CONFIRMED\t", 2).empty(); }));
        return number;
    }
    static std::string NumberText(double n) {
        char text[64];
        // Order numbers are doubles; without decimals and exponent they print just as the window
        // shows them.
        std::snprintf(text, sizeof text, "%.0f", n);
        return text;
    }
    // The contract text of the future: instrument, blank, symbol, blanks to 17.
    std::string ShortName() const {
        std::string name = future.instrument + " " + future.symbol;
        // resize pads as well as cuts: an instrument of six letters, a blank and a symbol of five
        // make 12 characters, so five blanks follow.
        name.resize(17, ' ');
        return name;
    }
    std::string Expiry() const {
        char date[16] = {};
        CUtility::FormatDateTime(future.expiry, date, nullptr);
        return date;
    }
    static std::vector<StoredCall> CallsOf(int16_t code) {
        std::vector<StoredCall> out;
        for (const StoredCall& c : CRecordingRowStore::Calls())
            if (c.code == code) out.push_back(c);
        return out;
    }

    // "M/C :" and the machine digit of the host's last message of code, two blanks.
    std::string Machine(int16_t code) const {
        const std::vector<Bytes> sent = HostMessages(code);
        // Byte 37 of the header names the machine and only its last digit is shown, so 12 would
        // appear as 2. The latest message of the code counts, so call this after waiting for that
        // message.
        return sent.empty() ? std::string("?") : "M/C :" + std::string(1, static_cast<char>('0' + sent.back()[37] % 10)) + "  ";
    }
    // The dealer's modification (action 3) or cancellation (4) of a confirmed order, as the
    // order model sends it; waits for the host's answer of code `answer`.
    void ChangeFromTerminal(double number, int16_t side, const char* price, int16_t action, int16_t answer) {
        // The order is looked up among the confirmations by its number. An empty result means it
        // was never confirmed and ends the helper at the ASSERT below.
        const Bytes confirmed = [&] {
            for (const Bytes& m : HostMessages(2073))
                if (WireDouble(m.data(), 98) == number) return m;
            return Bytes();
        }();
        ASSERT_FALSE(confirmed.empty());
        ORDER_INFO fetched{};
        fetched.dOrderNumber = number;
        // Entry time and last change come from the confirmation, even when the order has been
        // modified since; the answer to a modification is not consulted.
        fetched.lEntryDateTime = static_cast<int32_t>(ReadBE32(confirmed.data() + 152));
        fetched.lLastModified = static_cast<int32_t>(ReadBE32(confirmed.data() + 160));
        std::strcpy(fetched.cBranchId, "1");
        std::strcpy(fetched.cTraderId, "25");
        // The quantity is fixed at 100, so this helper suits orders placed with 100. Only price
        // and action vary.
        ORDER_INFO change = Order(side, 100, price);
        change.nAction = action;
        const size_t before = HostMessages(answer).size();
        ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&change, &fetched), 1);
        ASSERT_TRUE(WaitForHostMessage(answer, before + 1));
    }
    // 2075 is the host's answer to a cancellation; a modification is awaited as 2074, or as 2042
    // when the host refuses it.
    void CancelFromTerminal(double number, int16_t side, const char* price) { ChangeFromTerminal(number, side, price, 4, 2075); }
    // Another member's order on the first future.
    double Other(int16_t side, int32_t volume, int32_t price, const char* broker = "M0002") {
        testhost::OrderSpec s;
        s.token = future.token;
        s.side = side;
        s.volume = volume;
        // The host takes prices in hundredths, so 10050 stands for 100.50, while Order() takes the
        // price as text.
        s.price = price;
        s.userId = 7;
        s.brokerId = broker;
        return host.PlaceOrder(s);
    }

    testhost::ContractLine future;
    CRecordingSlips slips;
    std::unique_ptr<COutstandingStandIn> outstanding;
};

}  // namespace

TEST_F(OrderAnswersTest, AnOrderIsRequestedAndConfirmedAndItsRowStoreIsHandedTheUntouchedAnswer) {
    const double number = PlaceConfirmed(1, 100, "100.00");
    ASSERT_NE(number, 0);
    const std::string order = "ORDER " + NumberText(number) + "   O U  BUY 100  " + ShortName() + " " + Expiry() + "  N  ";
    ASSERT_TRUE(PumpUntil([&] { return Shows("CONFIRMED"); }));
    // The two records differ only in their last word, so Record is given that word as the last
    // line's marker to tell the request's echo from the confirmation.
    for (const char* word : {"REQUESTED", "CONFIRMED"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Record(order, word, 2),
                  (std::vector<std::string>{order, "\t\tat 100.00 DAY For 25   M0001 For CLI PC " + std::string(word) + "\t"}));
    }
    // The confirmation's row was written before its line turned any field: the store saw the
    // answer as the host sent it (what the store makes of it: LocalRowsTest).
    const std::vector<StoredCall> rows = CallsOf(2073);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].what, "order " + std::to_string(static_cast<int>(OrderRowKind::Confirmed)));
    const Bytes sent = HostMessages(2073).back();
    // 316 less the 40 bytes of header leaves 276 to compare. The header is left out because it has
    // been turned to machine order by the time the store sees it.
    EXPECT_EQ(rows[0].body, Bytes(sent.begin() + 40, sent.begin() + 316));
    EXPECT_TRUE(CallsOf(2001).empty());  // an echo writes no row
}

class FailingRowStoreTest : public OrderAnswersTest {
protected:
    // Any status other than 0 means the row was not written; -5 is then expected word for word in
    // the application log.
    int RowStoreAnswer() const override { return -5; }
};

TEST_F(FailingRowStoreTest, AFailingRowWriterIsLoggedAndTheLineStillGoesOut) {
    const double number = PlaceConfirmed(1, 100, "100.00");
    ASSERT_NE(number, 0);
    EXPECT_TRUE(PumpUntil([&] { return Shows("PC CONFIRMED\t"); }));
    // The failed write is not tried again: the store is called once for the confirmation.
    EXPECT_EQ(CallsOf(2073).size(), 1u);
    EXPECT_NE(ApplicationLogText().find("Order row of transaction 2073 not written (status -5)"), std::string::npos);
}

TEST_F(OrderAnswersTest, TheConfirmationSlipCarriesTheAnswerAsTheLineShowsIt) {
    const double number = PlaceConfirmed(1, 100, "100.00");
    ASSERT_NE(number, 0);
    std::vector<std::pair<std::string, Bytes>> orderSlips;
    ASSERT_TRUE(PumpUntil([&] {
        // The predicate runs many times while it waits, so the list is emptied on each pass;
        // otherwise the same slip would be collected again.
        orderSlips.clear();
        for (const auto& slip : slips.Slips())
            if (slip.first == "order") orderSlips.push_back(slip);
        return !orderSlips.empty();
    }));
    // Only the confirmation prints; its copy was taken before the line turned a field.
    ASSERT_EQ(orderSlips.size(), 1u);
    const Bytes& slip = orderSlips[0].second;
    ASSERT_EQ(slip.size(), 316u);
    EXPECT_EQ(HostI16(slip.data(), 10), 2073);
    EXPECT_EQ(WireDouble(slip.data(), 98), number);
    EXPECT_EQ(WireI16(slip.data(), 118), 1);     // BUY
    EXPECT_EQ(WireI32(slip.data(), 132), 100);   // 100
    EXPECT_EQ(WireI32(slip.data(), 140), 10000); // at 100.00
    const Bytes sent = HostMessages(2073).back();
    // Taken from offset 40 because only the body can match the host's bytes; the code in the
    // slip's header was read in machine order above.
    EXPECT_EQ(Bytes(slip.begin() + 40, slip.end()), Bytes(sent.begin() + 40, sent.begin() + 316));
}

TEST_F(OrderAnswersTest, LinesOfOrderAnswersAndNoticesFromTheHost) {
    const double number = PlaceConfirmed(2, 100, "101.00");
    ASSERT_NE(number, 0);
    const std::string n = NumberText(number);
    std::string contract = ShortName();
    // The notices print the contract without the padding that ShortName adds, so the trailing
    // blanks are cut off for them. The order line keeps the padded form.
    contract.erase(contract.find_last_not_of(' ') + 1);
    const std::string order = "ORDER " + n + "   O U  SELL 100  " + ShortName() + " " + Expiry() + "  N  ";
    const std::string terms = "\t\tat 101.00 DAY For 25   M0001 For CLI PC ";
    const std::string notice = "Neg Trd : ORDER " + n + "   SELL 100  " + contract + " " + Expiry() + "  101.00  DAY by\t";
    struct Case {
        const char* name;
        std::function<bool()> send;
        std::vector<std::string> lines;  // after the time (and, for order answers, "M/C :", digit, blanks)
        bool notice;
        int16_t code;
        const char* row;  // the row written, "" none
    };
    auto kind = [](OrderRowKind k) { return "order " + std::to_string(static_cast<int>(k)); };
    // These strings are named variables because Case::row is a bare pointer into them; a
    // temporary's c_str() would dangle once the table is built.
    const std::string rejectedRow = kind(OrderRowKind::RejectedRequest), regularLotRow = kind(OrderRowKind::SentToRegularLot),
                      systemRow = kind(OrderRowKind::SystemCancelled);
    // All cases act on the one order placed above, so their order matters: the notices need it
    // still in the book. The two cases of code 2009 share their first line and are told apart by
    // the second.
    const Case cases[] = {
        {"a negotiated trade the counter party cancelled", [&] { return host.SendOrderNotice(number, 2009, 'T'); },
         {"ORDER " + n + "   in NT book for SELL 100  " + contract + " " + Expiry() + "  \t",
          "\t\tat 101.00  DAY cancelled by Counter Party M0001\t"},
         false, 2009, ""},
        {"a negotiated trade entered", [&] { return host.SendOrderNotice(number, 2009, ' '); },
         {"ORDER " + n + "   in NT book for SELL 100  " + contract + " " + Expiry() + "  \t",
          "\t\tat 101.00  DAY entered by Counter Party M0001\t"},
         false, 2009, ""},
        {"a request approved", [&] { return host.SendOrderNotice(number, 2172); },
         {notice + "request approved\t", "\t\tM0001 CP M0001 "}, true, 2172, ""},
        {"an order sent to the regular lot", [&] { return host.SendOrderNotice(number, 2008); },
         {notice + "order sent to regular lot\t", "\t\tM0001 CP M0001 "}, true, 2008, regularLotRow.c_str()},
        {"a request rejected", [&] { return host.SendOrderNotice(number, 2076); },
         {notice + "request rejected\t", "\t\tM0001 CP M0001 "}, true, 2076, rejectedRow.c_str()},
        // Last: the system takes the order out of the book.
        {"cancelled by the system for a voluntary close-out", [&] { return host.CancelBySystem(number, 16795); },
         {order, terms + "Order Cancelled due to Voluntary Closeout.\t"}, false, 9002, systemRow.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 2009 is sent twice, so each case waits for one more message than there was, not
        // just for any.
        const size_t before = HostMessages(c.code).size();
        ASSERT_TRUE(c.send());
        ASSERT_TRUE(WaitForHostMessage(c.code, before + 1));
        std::vector<std::string> lines = c.lines;
        // Notices carry no machine part after the time. With 10 characters stripped, the other
        // lines still start with it, so it is added to what is expected.
        if (!c.notice) lines[0] = Machine(c.code) + lines[0];
        ASSERT_TRUE(PumpUntil([&] { return !Record(lines[0], lines[1], 2, 10).empty(); })) << ::testing::PrintToString(ShownLines());
        EXPECT_EQ(Record(lines[0], lines[1], 2, 10), lines);
        const std::vector<StoredCall> rows = CallsOf(c.code);
        // An empty row name means the message must leave no trace in the row store, while a named
        // one must be written exactly once.
        if (*c.row == '\0') {
            EXPECT_TRUE(rows.empty());
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].what, c.row);
        }
    }
}

TEST_F(OrderAnswersTest, TheOutstandingOrdersWindowHearsOfACancellationOnlyWhenItShowsThatToken) {
    outstanding = std::make_unique<COutstandingStandIn>();
    ASSERT_TRUE(outstanding->Create("Outstanding orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    // The dispatch finds the window through this registration. A negative result would mean it was
    // not entered, and every case that expects silence would pass for the wrong reason.
    ASSERT_GE(gApp.RegisterWindow(WT_OUTSTANDING_ORDERS_INQUIRY, outstanding.get()), 0);
    struct Case {
        const char* name;
        bool shown;
        int state;
        int32_t filter;  // -1: another token
        bool told;
    } cases[] = {
        {"shown, results, every token", true, kOutstandingViewResults, 0, true},
        {"filtered on this token", true, kOutstandingViewResults, future.token, true},
        {"filtered on another token", true, kOutstandingViewResults, -1, false},
        {"still in its filter view", true, 0, 0, false},
        {"hidden", false, kOutstandingViewResults, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outstanding->ShowWindow(c.shown ? SW_SHOW : SW_HIDE);
        outstanding->state = c.state;
        // -1 is only a marker in the table: token + 1 is certain to differ from the future's own
        // token. A filter of 0 lets every token through.
        outstanding->filter = c.filter == -1 ? future.token + 1 : c.filter;
        outstanding->notices.clear();
        const double number = PlaceConfirmed(1, 100, "99.00");
        ASSERT_NE(number, 0);
        CancelFromTerminal(number, 1, "99.00");
        ASSERT_TRUE(PumpUntil([&] { return !Record(NumberText(number) + "  ", "Order Cancelled By Trader.\t", 2).empty(); }))
            << ::testing::PrintToString(ShownLines());
        // The cancellation's line is already shown. Pumping once more gives a notice still waiting
        // in the queue its turn before the list is expected to be empty.
        platform::PumpMessages();
        if (c.told) {
            ASSERT_TRUE(PumpUntil([&] { return !outstanding->notices.empty(); }));
            // The whole list is compared, so the window must be told once, and with the number of
            // the order that was cancelled.
            EXPECT_EQ(outstanding->notices, std::vector<double>{number});
        } else {
            EXPECT_TRUE(outstanding->notices.empty());
        }
    }
}

TEST_F(OrderAnswersTest, TheOutageCancelsTheOutstandingOrderRowsThenTheSpreadRows) {
    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(PumpUntil([&] { return Shows("ALL Outstanding Orders in CO are cancelled by the system"); }));
    std::vector<std::string> cancels;
    for (const StoredCall& c : CRecordingRowStore::Calls())
        if (c.what.rfind("cancel", 0) == 0) cancels.push_back(c.what);
    // Order rows must go first and spread rows second, each once. The other calls of the session
    // are filtered out by the prefix.
    EXPECT_EQ(cancels, (std::vector<std::string>{"cancel orders", "cancel spreads"}));
}

TEST_F(OrderAnswersTest, LinesOfGiveUpsLimitsFreezesAndParticipantNotices) {
    // A trade of the dealer for the participant notices: a buy of 100 at 100.00 against a resting sell.
    ASSERT_NE(Other(2, 100, 10000), 0);
    // The buy meets the resting sell of the same price and quantity, so the host sends a
    // confirmation and then the trade, code 2222, whose fill number the participant notices refer
    // to.
    const double bought = PlaceConfirmed(1, 100, "100.00");
    ASSERT_NE(bought, 0);
    ASSERT_TRUE(WaitForHostMessage(2222));
    const Bytes trade = HostMessages(2222).back();
    const int32_t fill = static_cast<int32_t>(ReadBE32(trade.data() + testhost::host_trade::kFillNumber));
    const std::string n = NumberText(bought);
    std::string contract = ShortName();
    contract.erase(contract.find_last_not_of(' ') + 1);

    ldb_security_info security{};
    gApp.m_pDB->GetSymbolPrecision(future.symbol, &security);
    auto amount = [&](double price, int quantity) {
        char text[32];
        // The amount shown is price times quantity times the contract's price multiplier: 101.00 *
        // 50 is 5050.00 with a multiplier of 1. The multiplier is read from the database, so the
        // expected text follows the contract.
        std::snprintf(text, sizeof text, "%.2lf", price * quantity * security.lPriceMultiplier);
        return std::string(text);
    };
    testhost::GiveUpSpec approve;
    approve.code = 4502;
    approve.orderNumber = bought;
    approve.tradeNumber = 77;
    approve.token = future.token;
    approve.quantity = 50;
    approve.price = 10100;
    approve.brokerId = "M0009";
    approve.participant = "PART1";
    testhost::GiveUpSpec request = approve;
    request.code = 4501;
    testhost::GiveUpSpec refusal = approve;
    refusal.code = 4504;
    testhost::GiveUpSpec rejected = approve;
    rejected.code = 4507;
    rejected.side = 2;
    // X is neither open nor close, and the line then shows **** where O would stand; the V for
    // covered is printed as it is.
    rejected.openClose = 'X';
    rejected.cover = 'V';
    // Categories 2 to 4 read "Member" and the rest "Broker". The word is worked out from the
    // logged-on session so that the expected line fits whichever dealer logs on.
    const std::string member = gApp.m_MarketSession[1].m_nUserCategory >= 2 && gApp.m_MarketSession[1].m_nUserCategory <= 4
                                   ? "Member"
                                   : "Broker";
    const std::string giveUpContract = contract + " " + Expiry() + "  ";
    struct Case {
        const char* name;
        int16_t code;
        std::function<bool()> send;
        std::vector<std::string> lines;  // after the time and two blanks; "M/C :" and the digit added
    };
    // The collateral arrives in hundredths of a rupee: 250000000 is 2500000 rupees, and at 100000
    // to the lakh that is 25.00 lakhs. A limit of -1 is shown as Unlimited.
    const Case cases[] = {
        {"a give-up requested", 4501, [&] { return host.SendGiveUp(request); },
         {"GIVEUP APPROVE : Requested for  against Order " + n + "   \t"}},
        {"a give-up refused", 4504, [&] { return host.SendGiveUp(refusal); },
         {"GIVEUP REJECT : Requested for  against Order " + n + "   \t"}},
        {"a give-up trade approved", 4502, [&] { return host.SendGiveUp(approve); },
         {"GIVEUP APPROVE : CONFIRMED Trade 77   Participant PART1  from M0009  BUY against Order ",
          "\t\t" + n + "   O U " + giveUpContract + "Qty 50 at  101.00 Amt " + amount(101.00, 50) + " \t"}},
        {"a give-up trade rejected, selling, neither open nor closed, covered", 4507, [&] { return host.SendGiveUp(rejected); },
         {"GIVEUP REJECT : CONFIRMED Trade 77   Participant PART1  from M0009  SELL against Order ",
          "\t\t" + n + "   **** V " + giveUpContract + "Qty 50 at  101.00 Amt " + amount(101.00, 50) + " \t"}},
        {"an unlimited collateral", 5719, [&] { return host.SendCollateralLimit("MEMBER01", -1); },
         {"Today's Collateral Limit for " + member + "  MEMBER01      has been set to Unlimited. \t"}},
        {"a collateral in lakhs", 5719, [&] { return host.SendCollateralLimit("MEMBER01", 250000000.0); },
         {"Today's Collateral Limit for " + member + "  MEMBER01      has been set to Rs.       25.00 lakhs. \t"}},
        {"a participant trade", 4508, [&] { return host.SendParticipantNotice(4508, fill, "PART2"); },
         {"Participant Trade For PART2  by M0001  BUY against Order " + n + "   O U " + contract + " ",
          "\t\t" + Expiry() + "  N 100 at  100.00 Amt " + amount(100.00, 100) + " For CLI  Trade  " +
              std::to_string(fill) + "   \t"}},
        {"a participant trade cancelled", 4510, [&] { return host.SendParticipantNotice(4510, fill, "PART3"); },
         {"Participant Trade For PART3  by M0001  Cancelled against Order " + n + "   O U " + contract + " ",
          "\t\t" + Expiry() + "  N 100 at  100.00 Amt " + amount(100.00, 100) + " For CLI  Trade  " +
              std::to_string(fill) + "   \t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = HostMessages(c.code).size();
        ASSERT_TRUE(c.send());
        ASSERT_TRUE(WaitForHostMessage(c.code, before + 1));
        std::vector<std::string> lines = c.lines;
        lines[0] = Machine(c.code) + lines[0];
        // For a one-line record this is the first line itself, so Record checks both markers on
        // the same line.
        const std::string& last = lines.back();
        ASSERT_TRUE(PumpUntil([&] { return !Record(lines[0], last, lines.size(), 10).empty(); }))
            << ::testing::PrintToString(ShownLines());
        EXPECT_EQ(Record(lines[0], last, lines.size(), 10), lines);
    }
    // A collateral notice with an error is dropped without a word.
    const size_t shown = ShownLines().size();
    ASSERT_TRUE(host.SendCollateralLimit("MEMBER02", 1.0, 16000));
    ASSERT_TRUE(host.SendCollateralLimit("MEMBER03", 1.0));
    // Messages are handled in the order they came, so once MEMBER03 shows, the faulty MEMBER02
    // before it has been dealt with and its absence can be checked.
    ASSERT_TRUE(PumpUntil([&] { return Shows("MEMBER03"); }));
    EXPECT_FALSE(Shows("MEMBER02"));
    EXPECT_LE(ShownLines().size(), shown + 1);

    // A price update changes the give-up rows and says nothing.
    testhost::GiveUpSpec prices = approve;
    prices.code = 4511;
    ASSERT_TRUE(host.SendGiveUp(prices));
    // This message leaves no line to wait for, so the row store's log shows when it has been
    // handled.
    ASSERT_TRUE(PumpUntil([&] { return CallsOf(4511).size() == 1; }));
    EXPECT_EQ(CallsOf(4511)[0].what, "give-up " + std::to_string(static_cast<int>(GiveUpRowKind::Prices)));
    EXPECT_EQ(CallsOf(4502)[0].what, "give-up " + std::to_string(static_cast<int>(GiveUpRowKind::RowB)));

    // The give-up trades' 122 bytes reach the print thread as they came.
    std::vector<Bytes> giveUpSlips;
    for (const auto& slip : slips.Slips())
        if (slip.first == "give-up") giveUpSlips.push_back(slip.second);
    // Of the four give-up messages sent as cases, only the two trades, 4502 and 4507, print. 4502
    // was sent first, so it is the slip at index 0.
    ASSERT_EQ(giveUpSlips.size(), 2u);
    for (const Bytes& slip : giveUpSlips) EXPECT_EQ(slip.size(), 122u);
    const Bytes sent = HostMessages(4502).back();
    EXPECT_EQ(Bytes(giveUpSlips[0].begin() + 40, giveUpSlips[0].end()), Bytes(sent.begin() + 40, sent.begin() + 122));
}

TEST_F(OrderAnswersTest, AFreezeAwaitsTheExchangeAndItsApprovalIsShown) {
    // The smallest whole number of lots above the freeze quantity: with a freeze of 5000 and lots
    // of 75, 5000 / 75 is 66, and 67 * 75 = 5025. If the freeze is itself a multiple, the + 1
    // still takes the order past it.
    const int32_t quantity = (future.freezeQuantity / future.regularLot + 1) * future.regularLot;
    ORDER_INFO o = Order(1, quantity, "100.00");
    ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
    ASSERT_TRUE(WaitForHostMessage(2170));
    ASSERT_TRUE(PumpUntil([&] { return Shows("\t\thas caused a Quantity Freeze  awaiting Exchange action \t"); }))
        << ::testing::PrintToString(ShownLines());
    // The order was never confirmed, so its number is read from the freeze message instead of a
    // 2073.
    ASSERT_TRUE(host.ApproveFreeze(WireDouble(HostMessages(2170).back().data(), 98)));
    ASSERT_TRUE(PumpUntil([&] { return Shows("\t\tQuantity Freeze  approved by Exchange \t"); }))
        << ::testing::PrintToString(ShownLines());
}

TEST_F(OrderAnswersTest, AMessageShorterThanItsLayoutIsDroppedBeforeAnyRowLineOrSlip) {
    const double number = PlaceConfirmed(2, 100, "102.00");
    ASSERT_NE(number, 0);
    const Bytes confirmed = HostMessages(2073).back();
    // Each code cut one byte short of what its handler reads.
    const std::pair<int16_t, size_t> codes[] = {
        {2001, 316}, {2073, 316}, {2075, 316}, {9002, 316}, {2042, 316}, {2072, 316}, {2231, 316}, {2008, 316},
        {2076, 316}, {2172, 316}, {2009, 316}, {2061, 316}, {2170, 316}, {2171, 316}, {2173, 316}, {2222, 296},
        {2282, 296}, {2287, 296}, {2212, 296}, {4508, 296}, {4509, 296}, {4510, 296}, {5441, 150}, {5566, 150},
        {4501, 121}, {4504, 121}, {4502, 121}, {4505, 121}, {4506, 121}, {4507, 121}, {4511, 121}, {4512, 121},
        {5719, 66}, {5294, 44}, {2101, 480}, {2119, 480}, {2124, 480}, {2125, 480}, {2126, 480}, {2127, 480},
        {2128, 480}, {2129, 480}, {2130, 480}, {2131, 480}, {2132, 480}, {2133, 480}, {2134, 480}, {2135, 480},
        {2136, 480}, {2137, 480}, {2138, 480}, {2154, 480}, {2155, 480}, {2156, 480}, {9004, 480},
    };
    // The short messages are copies of the confirmed order and keep its number wherever they reach
    // past offset 98. Counting the lines with that number would reveal one that got through.
    auto numbered = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(NumberText(number)) != std::string::npos; });
    };
    const auto shownBefore = numbered(ShownLines());
    const size_t callsBefore = CRecordingRowStore::Calls().size();
    const size_t slipsBefore = slips.Slips().size();
    for (const auto& [code, layout] : codes) {
        Bytes m(confirmed.begin(), confirmed.end());
        // For layouts of 480 this lengthens the 316-byte copy to 479, and the added bytes are
        // zero; for the others it cuts.
        m.resize(layout - 1);
        WriteBE16(m.data() + 10, static_cast<uint16_t>(code));
        // The header's length is made to agree with the bytes sent, so the message is sound in
        // itself and is dropped only for being shorter than its code's layout.
        WriteBE16(m.data() + 38, static_cast<uint16_t>(m.size()));
        ASSERT_TRUE(host.SendHostMessage(m)) << code;
    }
    // A whole message behind them: once it shows, the short ones have been handled.
    ASSERT_TRUE(host.SendCollateralLimit("MARKER", -1));
    ASSERT_TRUE(PumpUntil([&] { return Shows("MARKER"); }));
    EXPECT_EQ(CRecordingRowStore::Calls().size(), callsBefore);
    EXPECT_EQ(slips.Slips().size(), slipsBefore);
    EXPECT_EQ(numbered(ShownLines()), shownBefore) << ::testing::PrintToString(ShownLines());  // nothing of the short copies
    const std::string log = ApplicationLogText();
    // The log must name every code with its own two sizes, for instance 315 and 316 for 2001,
    // which shows that each message arrived and was turned away for its length.
    for (const auto& [code, layout] : codes)
        EXPECT_NE(log.find("Host message " + std::to_string(code) + " of " + std::to_string(layout - 1) +
                           " bytes is shorter than its layout (" + std::to_string(layout) + "): dropped"),
                  std::string::npos)
            << code;
}

TEST_F(OrderAnswersTest, AnOrderAnswerBecomesTheLocalOrderRow) {
    const double number = PlaceConfirmed(1, 100, "100.00");
    ASSERT_NE(number, 0);
    const Bytes confirmed = HostMessages(2073).back();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> edit;
        std::function<void(const ldb_order_info&)> check;
    };
    // The flag word is stored low byte first, unlike the other numbers of the body: 0x8002 puts
    // 0x02 at 164 and 0x80 at 165.
    auto flags = [](Bytes& m, uint16_t f) {
        m[164] = static_cast<uint8_t>(f & 0xFF);
        m[165] = static_cast<uint8_t>(f >> 8);
    };
    // The flags become characters of the row. For validity DAY 0x08 gives '0', IOC 0x02 '1', GTC
    // 0x04 '2' and none of them '3'. For the price a limit gives '0', at the open 0x80 '1' and
    // market 0x40 '2'. All or none, 0x01, sets cTermsCharA to '1'.
    const Case cases[] = {
        {"a buy keeps its price negated",
         [](Bytes& m) { WriteBE32(m.data() + 140, 12345); },
         [&](const ldb_order_info& r) {
             // Buy prices are stored negated and sell prices as they came; the stop-loss case
             // below shows the same for a buy's trigger, 9900 kept as -9900.
             EXPECT_EQ(r.lPrice, -12345);
             EXPECT_EQ(r.dOrderNumber, number);
             EXPECT_STREQ(r.cSymbol, future.symbol.c_str());
             EXPECT_STREQ(r.cInstrumentName, future.instrument.c_str());
             EXPECT_EQ(r.lExpiryDate, static_cast<int32_t>(ReadBE32(confirmed.data() + 74)));
             EXPECT_STREQ(r.cOptionType, "XX");
             EXPECT_STREQ(r.cSeries, "XX");  // a regular book row's series
             EXPECT_EQ(r.lVolume, 100);
             EXPECT_EQ(r.iBuySell, 1);
             EXPECT_EQ(r.iBookType, 1);
             EXPECT_EQ(r.iMarketType, 1);
             EXPECT_EQ(r.iTraderNum, 25);
             EXPECT_EQ(r.iUsrBranchNo, gApp.m_MarketSession[1].GetShared().nBranchNumber);
             EXPECT_EQ(r.cCoverUncover, 'U');
             EXPECT_EQ(r.cTermsCharB, '0');  // DAY
             EXPECT_EQ(r.cTermsCharC, '0');  // limit
             EXPECT_EQ(r.cTermsYN, 'N');
             EXPECT_EQ(r.lTriggerPrice, 0);  // not a stop-loss order
         }},
        {"a sell keeps it as it is", [](Bytes& m) { WriteBE16(m.data() + 118, 2); WriteBE32(m.data() + 140, 12345); },
         [](const ldb_order_info& r) { EXPECT_EQ(r.lPrice, 12345); }},
        {"all or none ignores the minimum fill",
         [&](Bytes& m) { flags(m, 0x0001 | 0x0004); WriteBE32(m.data() + 156, 50); },
         [](const ldb_order_info& r) {
             // The message does carry a minimum fill of 50, but with the all-or-none bit set the
             // row keeps 0.
             EXPECT_EQ(r.lMinFillQty, 0);
             EXPECT_EQ(r.cTermsCharA, '1');
             EXPECT_EQ(r.cTermsCharB, '2');  // GTC
         }},
        {"a minimum fill", [&](Bytes& m) { flags(m, 0x8000 | 0x0002); WriteBE32(m.data() + 156, 50); },
         [](const ldb_order_info& r) {
             EXPECT_EQ(r.lMinFillQty, 50);
             EXPECT_EQ(r.cTermsCharA, '0');
             EXPECT_EQ(r.cTermsCharB, '1');  // IOC
         }},
        {"a stop-loss buy without all or none",
         [&](Bytes& m) { WriteBE16(m.data() + 116, 3); flags(m, 0x0020); WriteBE32(m.data() + 144, 9900); },
         [](const ldb_order_info& r) {
             EXPECT_EQ(r.cTermsCharA, '0');
             EXPECT_EQ(r.lTriggerPrice, -9900);
             EXPECT_EQ(r.cTermsCharB, '3');  // no validity flag
             EXPECT_EQ(r.iTermsFlag, 0);
         }},
        {"market if touched, at market, a host order",
         [&](Bytes& m) { WriteBE16(m.data() + 116, 3); flags(m, 0x0010 | 0x0040 | 0x0100 | 0x0008); },
         [](const ldb_order_info& r) {
             EXPECT_EQ(r.iTermsFlag, 1);
             EXPECT_EQ(r.cTermsCharC, '2');
             EXPECT_EQ(r.cTermsYN, 'Y');
         }},
        {"at the open", [&](Bytes& m) { flags(m, 0x0080 | 0x0008); }, [](const ldb_order_info& r) { EXPECT_EQ(r.cTermsCharC, '1'); }},
        {"negotiated with its counter party",
         [](Bytes& m) { WriteBE16(m.data() + 116, 4); std::memcpy(m.data() + 86, "M0009", 5); },
         [](const ldb_order_info& r) {
             // The counter party is kept for a negotiated order, book 4; the odd-lot case below
             // leaves the field empty.
             EXPECT_STREQ(r.cOpBrokerId, "M0009");
             EXPECT_EQ(r.iMarketType, 1);
         }},
        {"odd lot, its market type and the host's reference",
         [](Bytes& m) {
             WriteBE16(m.data() + 116, 5);
             WriteBE32(m.data() + 256, 0x01020304u);
             WriteBE32(m.data() + 260, 0x05060708u);
         },
         [](const ldb_order_info& r) {
             EXPECT_EQ(r.iMarketType, 2);
             EXPECT_STREQ(r.cOpBrokerId, "");
             // The two halves of the reference change places: the word at offset 260 lands in
             // element 0 and the one at 256 in element 1. Both are read in network order.
             EXPECT_EQ(static_cast<uint32_t>(r.lHostStamp[0]), 0x05060708u);
             EXPECT_EQ(static_cast<uint32_t>(r.lHostStamp[1]), 0x01020304u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes raw = confirmed;
        c.edit(raw);
        std::vector<uint8_t> msg(kHostMessageBuffer, 0);
        std::memcpy(msg.data(), raw.data(), raw.size());
        // Only the header is turned, as it is when a message reaches the row writers;
        // FillContractFromWire expects the body still in network order.
        CUtility::SwapHeader(msg.data());
        // A copy of the whole buffer, zero padding included, so that a single field turned in
        // place by the conversion would be noticed.
        const std::vector<uint8_t> before = msg;
        ldb_order_info row{};
        ASSERT_TRUE(CUtility::FillContractFromWire(msg.data(), msg.size(), &row, 1));
        c.check(row);
        EXPECT_EQ(msg, before);  // the answer is read, never changed
    }
}

TEST_F(OrderAnswersTest, CancellationAndRejectionWordsFromTheHost) {
    // The unfilled rest of an IOC order: the system's note stands for the trader's words.
    ASSERT_NE(Other(2, 50, 10000), 0);
    // The buy of 100 meets a resting sell of 50: half is filled and, being IOC, the other half is
    // cancelled at once, which gives the "Remaining Quantity 50" expected below.
    ORDER_INFO ioc = Order(1, 100, "100.00");
    ioc.iValidity = 2;
    ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&ioc, nullptr), 1);
    ASSERT_TRUE(WaitForHostMessage(2075));
    const Bytes iocCancelled = HostMessages(2075).back();
    const std::string iocNumber = NumberText(WireDouble(iocCancelled.data(), 98));
    ASSERT_TRUE(PumpUntil([&] { return !Record(iocNumber, "Cancelled by System.", 2).empty(); })) << ::testing::PrintToString(ShownLines());
    EXPECT_EQ(Record(iocNumber, "Cancelled by System.", 2)[1],
              "\t\tat 100.00 IOC For 25   M0001 For CLI PC Remaining Quantity 50 Cancelled by System.\t\t");
    EXPECT_FALSE(Shows("Order Cancelled By Trader."));

    // The same cancellation with the exchange's reasons, as the host would send them.
    struct Case {
        const char* name;
        int16_t error;
        char modifier;
        // Each case puts 0x0008, DAY, in place of the template's IOC flag, so the line gives the
        // host's reason instead of the remaining quantity.
        uint16_t flags;
        std::string words;  // end of the second line
        std::string third;  // "" none
    } cases[] = {
        {"beyond the price limit", 17070, ' ', 0x0008, "PC Order Cancelled by System - ", "\t\tOrder price is beyond LPP limit.\t"},
        {"beyond the mark-up price", 17183, ' ', 0x0008, "PC Order Cancelled by System -",
         "\t\tOrder could have resulted in trade beyond mark-up price.\t"},
        {"beyond the mark-up price, by the exchange", 17183, 'C', 0x0008, "PC Order Cancelled by Exchange.",
         "\t\tOrder could have resulted in trade beyond mark-up price.\t"},
        {"a market order in an untraded contract", 17182, ' ', 0x0008, "PC Order Cancelled by System - ",
         "\t\tContract not traded. Market order not allowed.\t"},
        {"a self trade", 17071, ' ', 0x0008, "PC Order Cancelled by System - ", "\t\tThe Order could have resulted in self trade\t"},
        {"by the exchange", 0, 'C', 0x0008, "PC Order Cancelled by Exchange.\t", ""},
    };
    int16_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes m = iocCancelled;
        WriteBE16(m.data() + 12, static_cast<uint16_t>(c.error));
        // Byte 46 decides who is named: 'C' gives "by Exchange", a blank "by System". The mark-up
        // price appears with both, so the same error code is seen with each wording.
        m[46] = static_cast<uint8_t>(c.modifier);
        m[164] = static_cast<uint8_t>(c.flags & 0xFF);
        m[165] = static_cast<uint8_t>(c.flags >> 8);
        // Each copy gets a number of its own, 7000001 and up, so Record finds this case's lines
        // and not those of a copy shown earlier.
        const double number = 7000000 + ++count;
        uint64_t bits;
        std::memcpy(&bits, &number, 8);
        // The double's bits are written as two big-endian words, the high half at 98 and the low
        // half at 102, which together make one 64-bit number in network order.
        WriteBE32(m.data() + 98, static_cast<uint32_t>(bits >> 32));
        WriteBE32(m.data() + 102, static_cast<uint32_t>(bits));
        ASSERT_TRUE(host.SendHostMessage(m));
        const std::string first = NumberText(number);
        const std::string last = c.third.empty() ? c.words : c.third;
        // A reason takes a third line; the plain cancellation by the exchange has none, and its
        // words then serve as the last marker.
        const size_t lines = c.third.empty() ? 2 : 3;
        ASSERT_TRUE(PumpUntil([&] { return !Record(first, last, lines).empty(); })) << ::testing::PrintToString(ShownLines());
        const std::vector<std::string> record = Record(first, last, lines);
        const std::string& second = record[1];
        // Only the end of the line is compared, since its beginning repeats the price and account
        // terms.
        EXPECT_EQ(second.substr(second.size() - c.words.size()), c.words);
        if (!c.third.empty()) {
            EXPECT_EQ(record[2], c.third);
        }
    }

    // A cancel-by-criteria request that found nothing: two lines.
    Bytes none = iocCancelled;
    WriteBE16(none.data() + 10, 2072);
    WriteBE16(none.data() + 12, 16273);
    WriteBE16(none.data() + 48, 16);
    // With the number cleared the answer belongs to no order, so the record below is looked for by
    // its words.
    std::memset(none.data() + 98, 0, 8);
    ASSERT_TRUE(host.SendHostMessage(none));
    ASSERT_TRUE(PumpUntil([&] { return Shows("No Orders to cancel for this request."); }));
    // The machine digit is taken from code 2075 because this message is a copy of one and keeps
    // its byte 37.
    EXPECT_EQ(Record("request rejected - ", "No Orders", 2, 10),
              (std::vector<std::string>{Machine(2075) + "request rejected - ", "\t\tNo Orders to cancel for this request. \t"}));

    // A modification the host refuses for an inactive instrument.
    const double resting = PlaceConfirmed(1, 100, "99.00");
    ASSERT_NE(resting, 0);
    // Modified by the trader first.
    ChangeFromTerminal(resting, 1, "99.25", 3, 2074);
    ASSERT_TRUE(PumpUntil([&] { return !Record(NumberText(resting), "Order Modified by Trader.\t", 2).empty(); }))
        << ::testing::PrintToString(ShownLines());
    EXPECT_EQ(Record(NumberText(resting), "Order Modified by Trader.\t", 2)[1],
              "\t\tat 99.25 DAY For 25   M0001 For CLI PC Order Modified by Trader.\t");
    ASSERT_EQ(CallsOf(2074).size(), 1u);
    EXPECT_EQ(CallsOf(2074)[0].what, "order " + std::to_string(static_cast<int>(OrderRowKind::Modified)));
    // The refusal has to be set up before the request goes: the host applies it to the next 2040,
    // the code of a modification, and answers with 2042.
    host.ScriptOrderRefusal(2040, {16285, 19});
    ChangeFromTerminal(resting, 1, "99.50", 3, 2042);
    ASSERT_TRUE(PumpUntil([&] { return Shows("\t\tInstrument is not active.\t"); })) << ::testing::PrintToString(ShownLines());
    const std::vector<std::string> rejected = Record(NumberText(resting), "Instrument is not active.", 3);
    ASSERT_EQ(rejected.size(), 3u) << ::testing::PrintToString(ShownLines());
    // The rejected line shows the price that was asked for, 99.50, not the 99.25 the order still
    // has.
    EXPECT_EQ(rejected[1], "\t\tat 99.50 DAY For 25   M0001 For CLI PC CFO request rejected -");
    EXPECT_EQ(rejected[2], "\t\tInstrument is not active.\t");
}

TEST_F(OrderAnswersTest, ACancelByCriteriaAnswerAndItsNothingToCancel) {
    // Every order of the dealer, as the quick cancellation form leaves its fields.
    ORDER_INFO all = KillSwitchSelection();
    // -1 selects every contract, which the line below shows as ALL Securities.
    all.lToken = -1;
    ASSERT_EQ(COTHostHelperFO::Get()->SendQuickCancelRequest(all), 1);
    // One request brings two answers: 2061 repeats what was asked, and 2072 says there was nothing
    // to cancel, since this test has placed no order.
    ASSERT_TRUE(WaitForHostMessage(2061));
    ASSERT_TRUE(WaitForHostMessage(2072));
    ASSERT_TRUE(PumpUntil([&] { return Shows("No Orders to cancel for this request."); })) << ::testing::PrintToString(ShownLines());
    const int16_t branch = gApp.m_MarketSession[1].GetShared().nBranchNumber;
    EXPECT_EQ(Record("Quick Order Cancel", "Orders Requested.", 2, 10),
              (std::vector<std::string>{Machine(2061) + "Quick Order Cancel for Branch " + std::to_string(branch) +
                                            " User 25 ALL Books  ALL Securities ALL Pro/Cli ",
                                        "\t\tALL Buy/Sell Orders Requested."}))
        << ::testing::PrintToString(ShownLines());
    EXPECT_EQ(Record("request rejected - ", "No Orders", 2, 10),
              (std::vector<std::string>{Machine(2072) + "request rejected - ", "\t\tNo Orders to cancel for this request. \t"}));
    // The repeated request is only shown, while the rejection that follows is also handed to the
    // row store, once.
    EXPECT_TRUE(CallsOf(2061).empty());
    ASSERT_EQ(CallsOf(2072).size(), 1u);
    EXPECT_EQ(CallsOf(2072)[0].what, "order " + std::to_string(static_cast<int>(OrderRowKind::CancelRejected)));
}

TEST_F(OrderAnswersTest, AStopLossTriggerUpdatesTheOrdersRow) {
    // The resting sell at 101.00 sits above the trigger of 100.50, so it gives the stop order
    // something to trade with without setting it off.
    ASSERT_NE(Other(2, 50, 10100), 0);
    ORDER_INFO stop = Order(1, 50, "101.00");
    stop.iBookType = kBookStopLoss;
    stop.iStopLossKind = 4;
    Put(stop.cTriggerPrice, "100.50");
    // The other member's order has its own confirmation: the stop order's is the next one.
    const size_t confirmations = HostMessages(2073).size();
    ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&stop, nullptr), 1);
    ASSERT_TRUE(WaitForHostMessage(2073, confirmations + 1));
    const Bytes confirmed = HostMessages(2073).back();
    const double number = WireDouble(confirmed.data(), 98);
    // The order's row as the row writer keeps it.
    std::vector<uint8_t> msg(kHostMessageBuffer, 0);
    // The recording store writes nothing to the database, so the test builds the row from the
    // confirmation itself; without a stored row the trigger would have nothing to update.
    std::memcpy(msg.data(), confirmed.data(), confirmed.size());
    CUtility::SwapHeader(msg.data());
    ldb_order_info row{};
    ASSERT_TRUE(CUtility::FillContractFromWire(msg.data(), msg.size(), &row, 1));
    // The trigger of a buy is negated like its price: 100.50 is kept as -10050.
    EXPECT_EQ(row.lTriggerPrice, -10050);
    row.iOrderTradeStatus = 1;
    // Part of the key under which the row is read back below, so both places must hold the same
    // value.
    row.iLatestStatus = 1;
    row.lLastModified = row.lEntryDateTime = 1;  // so that the trigger's times show
    ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&row, 1), 0);

    // Two other members trade at the trigger.
    ASSERT_NE(Other(2, 50, 10050, "M0003"), 0);
    // This buy meets the sell just placed at 100.50. The trade at that price reaches the stop
    // order's trigger, and the host then sends 2212.
    ASSERT_NE(Other(1, 50, 10050), 0);
    ASSERT_TRUE(WaitForHostMessage(2212));
    const Bytes trigger = HostMessages(2212).back();
    const int32_t activity = static_cast<int32_t>(ReadBE32(trigger.data() + 114));
    ldb_order_info stored{};
    ldb_order_key_a key{};
    key.dOrderNumber = number;
    key.iLatestStatus = 1;
    // The update happens on the message server's thread, so the row is read again and again until
    // its last change equals the activity time from offset 114 of the trigger message.
    ASSERT_TRUE(PumpUntil([&] {
        return gApp.m_pDB->GetOrderInfo(key, &stored, 1) == 0 && stored.lLastModified == activity;
    }));
    EXPECT_EQ(stored.iBookType, kBookStopLoss);
    // The two times come from different places: the entry time from offset 4 of the trigger's
    // header, the last change from its body. Both replace the 1 stored above.
    EXPECT_EQ(stored.lEntryDateTime, static_cast<int32_t>(ReadBE32(trigger.data() + 4)));
}
