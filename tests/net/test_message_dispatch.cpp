// The host-message processor: its dispatch table, host error texts, the handlers' choice of
// order-interface operation and slip, and the lines and session effects of the handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage.h"
#include "net/msgserverth.h"
#include "testhost/testhost.h"
#include "tests/common/mutations.h"
#include "net/othosthelper.h"
#include "platform/messages.h"
#include "net/explhosthelper.h"
#include "net/slipposter.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/settings_fixture.h"
#include "tests/net/host_message.h"

namespace {

// ---- fakes of the order interface, the exercise texts and the print thread ----

class CRecordingOTHelper : public COTHostHelper {
public:
    // The parameter hides the field of the same name, so the assignment has to go through this->.
    // Without it the parameter would be assigned to itself and precision would stay at -1.
    void SetPricePrecision(int precision) override { this->precision = precision; }
// The operation's name goes both into the call list and, after a blank, onto the line being built.
// A test can therefore read from the line text when the operation ran: the outage test expects
// "Start of the outage - CO ResetOrderState".
#define RECORD_PLAIN(name)                                                    \
    void name(uint8_t*, MESSAGE_AREA_RECORD* rec, int line) override {       \
        calls.push_back(#name);                                               \
        AppendLine(rec, line, " " #name);                                     \
    }
// Operations of this kind take the error texts and the keywords. They only log the call and leave
// the record alone, so expected line texts hold nothing from them. mapsGiven is overwritten by
// each call and is true only if neither map was empty.
#define RECORD_BOTH(name)                                                                                \
    void name(uint8_t*, MESSAGE_AREA_RECORD*, int, const HostTextMap& errors, const HostTextMap& keywords) \
        override {                                                                                       \
        calls.push_back(#name);                                                                          \
        mapsGiven = !errors.empty() && !keywords.empty();                                                \
    }
// One macro serves the keyword operations and the error operations alike, because both take a
// single HostTextMap and differ only in which map the processor passes.
#define RECORD_ONE(name)                                                                        \
    void name(uint8_t*, MESSAGE_AREA_RECORD*, int, const HostTextMap& texts) override {       \
        calls.push_back(#name);                                                                 \
        mapsGiven = !texts.empty();                                                             \
    }
    // These lists call the given macro once per operation, so an operation added to a list gets
    // its recording override here without further work. The RECORD_ macros must stay defined until
    // the last list is expanded.
    OTHOST_PLAIN_OPS(RECORD_PLAIN)
    OTHOST_BOTH_MAP_OPS(RECORD_BOTH)
    OTHOST_KEYWORD_OPS(RECORD_ONE)
    OTHOST_ERROR_OPS(RECORD_ONE)
#undef RECORD_PLAIN
#undef RECORD_BOTH
#undef RECORD_ONE
    int On2222TradeConfirmed(uint8_t*, MESSAGE_AREA_RECORD* rec, int line) override {
        // The return value decides what becomes of the trade. With confirm at 1 the message is
        // shown, stored and its slip printed; with 0 the processor drops all three.
        calls.push_back("On2222TradeConfirmed");
        AppendLine(rec, line, "TRADE");
        return confirm;
    }
    // Shares confirm with the ordinary trade, so one assignment in a test refuses both books.
    // Unlike the ordinary one it appends nothing to the line.
    int On2222AuctionTradeConfirmed(uint8_t*, MESSAGE_AREA_RECORD*, int) override {
        calls.push_back("On2222AuctionTradeConfirmed");
        return confirm;
    }
    void FillStopNotificationRecord(uint8_t*) override { calls.push_back("FillStopNotificationRecord"); }
    int LookupTradedQty(int32_t, void*) override { return 0; }
    void LoadTradeQuantities() override {}

    // Names in the order the operations ran. Nothing here empties the list, so a test that loops
    // over cases clears it before each dispatch.
    std::vector<std::string> calls;
    // Starts at a value no test expects, so a precision of 2 can only come from a call to
    // SetPricePrecision.
    int precision = -1;
    int confirm = 1;
    bool mapsGiven = false;
};

// Stands in for the print thread. Each slip is kept as its kind and byte count, for example "order
// 316", so one comparison checks which slip was chosen and how much of the message was handed
// over, but not the bytes themselves.
class CRecordingSlips : public CSlipPoster {
public:
    void PostOrderSlip(const uint8_t*, size_t n) override { slips.push_back("order " + std::to_string(n)); }
    void PostTradeSlip(const uint8_t*, size_t n) override { slips.push_back("trade " + std::to_string(n)); }
    void PostExerciseSlip(const uint8_t*, size_t n) override { slips.push_back("exercise " + std::to_string(n)); }
    void PostSpreadOrderSlip(const uint8_t*, size_t n) override { slips.push_back("spread " + std::to_string(n)); }
    void PostGiveUpSlip(const uint8_t*, size_t n) override { slips.push_back("give-up " + std::to_string(n)); }
    void LoadOnlinePrintSettings() override { ++reloads; }
    std::vector<std::string> slips;
    int reloads = 0;
};

// Kept outside the class because the maker installed in SetUp hands each new recorder to its
// caller as a unique_ptr, which leaves the test no instance to ask. SetUp empties it, since a
// global would otherwise carry calls over from the test before.
std::vector<std::string> gExPlCalls;
class CRecordingExPl : public CExPlHostHelper {
public:
    void FormatEntryRequested(uint8_t*, MESSAGE_AREA_RECORD*, int) override { gExPlCalls.push_back("EntryRequested"); }
    void FormatEntryConfirmation(uint8_t*, MESSAGE_AREA_RECORD*, int) override { gExPlCalls.push_back("EntryConfirmation"); }
    void FormatModifyRequested(uint8_t*, MESSAGE_AREA_RECORD*, int) override { gExPlCalls.push_back("ModifyRequested"); }
    void FormatModifyConfirmation(uint8_t*, MESSAGE_AREA_RECORD*, int) override { gExPlCalls.push_back("ModifyConfirmation"); }
    void FormatCancelRequested(uint8_t*, MESSAGE_AREA_RECORD*, int) override { gExPlCalls.push_back("CancelRequested"); }
    void FormatCancelConfirmation(uint8_t*, MESSAGE_AREA_RECORD*, int) override { gExPlCalls.push_back("CancelConfirmation"); }
};

// A processor whose every handler only says that it ran.
class CTracingProcessor : public CFOMessage {
public:
// Replacing the handler bodies leaves only the routing of DispatchMessage under test. The override
// keyword makes the build fail if a handler is renamed or its signature changes.
#define TRACE(name) \
    void name(uint8_t*, MESSAGE_AREA_RECORD*, int16_t*) override { ran.push_back(#name); }
    // OnUnknownMessage is traced like the others, so the fallback shows up under its own name
    // instead of as an empty list.
    TRACE(OnUnknownMessage) TRACE(On6511MarketStatus) TRACE(On6501GeneralMessage) TRACE(On6581SystemMessage)
    TRACE(On9010NccMessage) TRACE(On6013Message) TRACE(On7322SecurityEligibility) TRACE(On2301PasswordExpiryNotice)
    TRACE(On5717BranchLimitMessage) TRACE(On2009NegotiatedTrade) TRACE(On2008OrderNotice) TRACE(On2212OrderNotice)
    TRACE(On2012Message) TRACE(On2170QuantityFreeze) TRACE(On2061QuickCancel) TRACE(On5441TradeModCancel)
    TRACE(On2282TradeModCancelResult) TRACE(On2222TradeConfirmation) TRACE(OnOrderResponse) TRACE(On5295Message)
    TRACE(On5731UserLimitMessage) TRACE(On5294OutageNotice) TRACE(On5733LimitMessage) TRACE(On5772LimitMessage)
    TRACE(OnExPLResponse) TRACE(OnGiveUpMessage) TRACE(On4501GiveUpResponse) TRACE(On4508Status)
    TRACE(On5719Spread) TRACE(On4511Message) TRACE(OnSpreadOrderResponse) TRACE(OnUnlockMessage)
    TRACE(NoOpHandlerA) TRACE(NoOpHandlerB) TRACE(Process2012Record)
#undef TRACE
    std::vector<std::string> ran;
};

using Message = HostMessage;

// Each test gets a new processor wired to recording fakes. Tests build a HostMessage, pass it
// through Dispatch, and then compare the returned disposition, the record's lines, the operations
// in helper and the slips in slips.
class MessageDispatch : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        resources::Install();
        OTHostHelperSlot() = &helper;
        InstallSlipPoster(&slips);
        InstallExPlHostHelperMaker([]() -> std::unique_ptr<CExPlHostHelper> { return std::make_unique<CRecordingExPl>(); });
        gExPlCalls.clear();
        processor = std::make_shared<CFOMessage>();
    }
    // The order interface slot and the slip poster hold plain addresses of members of this
    // fixture, so they must be cleared before the fixture dies or the next user would follow a
    // dangling pointer. The processor goes first, while the fakes it calls are still installed.
    void TearDown() override {
        processor.reset();
        OTHostHelperSlot() = nullptr;
        InstallSlipPoster(nullptr);
        InstallExPlHostHelperMaker(nullptr);
        windows.clear();
        SettingsFixture::TearDown();
    }
    // Returns the disposition, which starts at 0 and so stays 0 when the handler neither shows nor
    // stores the message. The processor is told m.length and not the size of the buffer, which
    // lets a test place bytes beyond the message's end.
    int16_t Dispatch(Message& m, MESSAGE_AREA_RECORD* rec) {
        int handled = 0;
        int16_t disposition = 0;
        int16_t code;
        // The transaction code sits at byte 10 in host order. Copying it avoids a misaligned read
        // through a cast pointer.
        std::memcpy(&code, m.bytes.data() + 10, 2);
        processor->DispatchMessage(&handled, m.bytes.data(), static_cast<size_t>(m.length), code, rec, &disposition);
        return disposition;
    }
    // The fixture owns the window, and the returned pointer is good until TearDown. Open it before
    // the dispatch whose posts it should receive.
    CRecordingWnd* Open(int type) {
        windows.push_back(std::make_unique<CRecordingWnd>());
        EXPECT_GE(gApp.RegisterWindow(type, windows.back().get()), 0);
        return windows.back().get();
    }

    CRecordingOTHelper helper;
    CRecordingSlips slips;
    std::shared_ptr<CFOMessage> processor;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
};

// The codes and the handler each reaches.
const std::vector<std::pair<int16_t, std::string>>& CodeTable() {
    // Built on the first call and shared afterwards. The rows are grouped by handler and do not
    // follow the order of registration, which the dispatch test checks separately through
    // GetEntry.
    static const std::vector<std::pair<int16_t, std::string>> table = [] {
        std::vector<std::pair<int16_t, std::string>> t;
        // Taking int lets the codes be written as plain literals; the largest, 9011, fits easily
        // into int16_t.
        auto add = [&t](std::initializer_list<int> codes, const char* handler) {
            for (int c : codes) t.emplace_back(static_cast<int16_t>(c), handler);
        };
        add({6531, 6511, 6521, 6571, 6522, 6585}, "On6511MarketStatus");
        add({6501, 6502}, "On6501GeneralMessage");
        add({6581}, "On6581SystemMessage");
        add({9010, 9011}, "On9010NccMessage");
        add({7322}, "On7322SecurityEligibility");
        add({6013}, "On6013Message");
        add({2301, 2321, 2311}, "On2301PasswordExpiryNotice");
        add({5717}, "On5717BranchLimitMessage");
        add({2009}, "On2009NegotiatedTrade");
        add({2008, 2076, 2172}, "On2008OrderNotice");
        add({2212}, "On2212OrderNotice");
        add({2012}, "On2012Message");
        add({2170, 2171, 2173}, "On2170QuantityFreeze");
        add({2061}, "On2061QuickCancel");
        add({5441, 5442, 5561, 5446, 5447, 5566}, "On5441TradeModCancel");
        add({2282, 2287, 2286, 2288}, "On2282TradeModCancelResult");
        add({2222}, "On2222TradeConfirmation");
        add({2292, 2231, 2001, 2162, 2011, 2021, 2081, 2005, 2007, 2003, 2023, 2033, 2025, 2027,
             2035, 2029, 2031, 2041, 2071, 2073, 2075, 2074, 9002, 2042, 2072, 2044, 2077, 2078},
            "OnOrderResponse");
        add({5295}, "On5295Message");
        add({5294}, "On5294OutageNotice");
        add({5733}, "On5733LimitMessage");
        add({4001, 4002, 4006, 4007, 4009, 4010}, "OnExPLResponse");
        add({4502, 4505, 4506, 4507}, "OnGiveUpMessage");
        add({4501, 4504}, "On4501GiveUpResponse");
        add({4508, 4509, 4510}, "On4508Status");
        add({5719}, "On5719Spread");
        add({5731}, "On5731UserLimitMessage");
        add({4511, 4512}, "On4511Message");
        add({2124, 2125, 2126, 2154, 2155, 2156, 2133, 2134, 2135, 2136, 2137, 2138, 2127, 2128, 2129, 2119, 9004,
             2130, 2131, 2132, 2101},
            "OnSpreadOrderResponse");
        add({5428, 5483, 5484}, "OnUnlockMessage");
        add({5772}, "On5772LimitMessage");
        return t;
    }();
    return table;
}

}  // namespace

TEST_F(MessageDispatch, EachOfTheCodesReachesItsHandlerOnceAndAnUnknownCodeOnlyTheDefault) {
    CTracingProcessor tracer;
    // The two counts must agree for the loop below to prove more than it looks up. The listed
    // codes differ from one another, so if all 113 are found in a table of 113 entries, the table
    // has no code that is absent from the list.
    ASSERT_EQ(CodeTable().size(), 113u);
    ASSERT_EQ(tracer.GetEntryCount(), 113);
    // The base registers its 65 first; the derivatives processor's follow.
    EXPECT_EQ(tracer.GetEntry(64).nCode, 5294);
    // Entries 0 to 64 are the base's 65, so the derivatives processor starts at index 65 and its
    // 48 entries end at 112. Adding a code to either side shifts these indexes and the count of
    // 113.
    EXPECT_EQ(tracer.GetEntry(65).nCode, 6522);
    EXPECT_EQ(tracer.GetEntry(112).nCode, 5772);
    for (const auto& [code, handler] : CodeTable()) {
        tracer.ran.clear();
        Message m(code);
        MESSAGE_AREA_RECORD rec{};
        int handled = 0;
        int16_t disposition = 0;
        tracer.DispatchMessage(&handled, m.bytes.data(), 400, code, &rec, &disposition);
        EXPECT_EQ(handled, 1) << code;
        // Comparing the whole list, and not just its last name, also catches a code that runs two
        // handlers.
        EXPECT_EQ(tracer.ran, std::vector<std::string>{handler}) << code;
    }
    // -2073 is the negative of a known code, so a lookup that dropped the sign would be caught.
    // The fallback runs for these codes but leaves handled at 0, which tells the caller that no
    // table entry matched.
    for (int16_t unknown : {int16_t{0}, int16_t{1234}, int16_t{7000}, int16_t{-2073}}) {
        tracer.ran.clear();
        Message m(unknown);
        MESSAGE_AREA_RECORD rec{};
        int handled = 0;
        int16_t disposition = 0;
        tracer.DispatchMessage(&handled, m.bytes.data(), 400, unknown, &rec, &disposition);
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(tracer.ran, std::vector<std::string>{"OnUnknownMessage"}) << unknown;
    }
    // A caller that says it is already handled gets nothing run.
    tracer.ran.clear();
    // 2073 is in the table, so an empty list here can only be due to handled being 1 on entry and
    // not to a missing entry. The fallback must stay silent too.
    Message m(2073);
    MESSAGE_AREA_RECORD rec{};
    int handled = 1;
    int16_t disposition = 0;
    tracer.DispatchMessage(&handled, m.bytes.data(), 400, 2073, &rec, &disposition);
    EXPECT_TRUE(tracer.ran.empty());
}

TEST_F(MessageDispatch, UnknownCodeWritesItsLineButIsNeitherShownNorStored) {
    Message m(1234);
    MESSAGE_AREA_RECORD rec{};
    EXPECT_EQ(Dispatch(m, &rec), 0);
    EXPECT_EQ(rec.iLineCount, 1);
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :3  \tInvalid transaction code found during format 1234\t");
}

TEST_F(MessageDispatch, ErrorTextsAndKeywordsHoldTheirEntriesAndLookupsNeverInsert) {
    const HostTextMap& errors = processor->GetErrorTexts();
    const HostTextMap& keywords = processor->GetKeywordNames();
    EXPECT_EQ(errors.size(), 179u);
    EXPECT_EQ(keywords.size(), 19u);
    // The result is an empty string and not a null pointer, so handlers can append it without a
    // check.
    EXPECT_STREQ(LookupHostText(errors, 16001), "");
    EXPECT_STREQ(LookupHostText(errors, 16613), "C");
    EXPECT_STREQ(LookupHostText(errors, 16000), "Market is not open for trading.");
    EXPECT_STREQ(LookupHostText(errors, 17184), "Order Rejected as user has NO trading rights.");
    // These pairs of codes carry the same wording. The comparison is by content, so the two
    // entries need not share one string.
    for (auto [a, b] : {std::pair{16317, 16319}, {16318, 16320}, {16556, 16557}, {16793, 16794}})
        EXPECT_STREQ(LookupHostText(errors, a), LookupHostText(errors, b));
    // Taken again after the lookups above. A lookup in the style of map's operator[] would add an
    // entry for an absent code, and the size would then exceed 179.
    EXPECT_EQ(errors.size(), 179u);
    EXPECT_STREQ(LookupHostText(keywords, 16), "");
    EXPECT_STREQ(LookupHostText(keywords, 6), "BROKER");
    EXPECT_STREQ(LookupHostText(keywords, 7), "BROKER");
    EXPECT_STREQ(LookupHostText(keywords, 35), "Normal market is in postclose -");
}

// The book number at byte 116 selects between the ordinary and the auction form of an operation,
// with 7 meaning auction. Some codes know only one form, and for the other book the line is left
// with its prefix alone.
TEST_F(MessageDispatch, OrderResponsesChooseTheOperationByCodeAndBookAndPrintTheirSlips) {
    struct Case {
        int16_t code;
        int16_t book;
        const char* op;  // empty: the prefix alone
        bool slip;
    };
    // 2001 and 2005 mirror each other: 2001 has an operation for book 1 and none for 7, 2005 the
    // reverse. 2071 is tried with book 2 to show that the ordinary form is not tied to book 1.
    // Slips go with answers such as confirmed, modified or rejected, while the requested codes
    // print none.
    const Case cases[] = {
        {2001, 1, "On2001OrderRequested", false},     {2001, 7, "", false},
        {2005, 7, "On2005AuctionOrderRequested", false}, {2005, 1, "", false},
        {2011, 1, "On2011OrderRequested", false},     {2021, 1, "On2021OrderRequested", false},
        {2041, 1, "On2041OrderRequested", false},     {2042, 1, "On2042OrderRejected", true},
        {2044, 7, "On2044AuctionCancelRequested", false}, {2071, 7, "On2071AuctionCancelRequested", false},
        {2071, 2, "On2071CancelRequested", false},    {2072, 7, "On2072AuctionCancelRejected", true},
        {2072, 1, "On2072CancelRejected", true},      {2073, 7, "On2073AuctionOrderConfirmed", true},
        {2073, 1, "On2073OrderConfirmed", true},      {2074, 1, "On2074OrderModified", true},
        {2075, 7, "On2075AuctionOrderCancelled", true}, {2075, 1, "On2075OrderCancelled", true},
        {2077, 7, "On2077AuctionCancelled", false},   {2081, 1, "On2081OrderRequested", false},
        {2231, 7, "On2231AuctionOrder", true},        {2231, 1, "On2231Order", true},
        {9002, 7, "On9002AuctionOrderCancelledBySystem", true}, {9002, 1, "On9002OrderCancelledBySystem", true},
        {2003, 1, "", false},                         {2078, 1, "", false},
        {2292, 1, "", false},
    };
    for (const Case& c : cases) {
        helper.calls.clear();
        slips.slips.clear();
        Message m(c.code);
        m.Wire16(116, c.book).Text(64, "NIVRA     ");
        MESSAGE_AREA_RECORD rec{};
        // Rows without an operation are still shown and stored, and they still have two lines.
        // Finding no operation for a book is therefore not treated like an unknown code, which
        // returns 0.
        EXPECT_EQ(Dispatch(m, &rec), kDispositionBoth) << c.code;
        EXPECT_EQ(rec.iLineCount, 2);
        // An empty name becomes an empty list, so for those rows the test also demands that no
        // operation was called at all.
        const std::vector<std::string> expected = *c.op ? std::vector<std::string>{c.op} : std::vector<std::string>{};
        EXPECT_EQ(helper.calls, expected) << c.code << " book " << c.book;
        // 316 is the byte count handed to the slip, not the length of the message received.
        EXPECT_EQ(slips.slips, c.slip ? std::vector<std::string>{"order 316"} : std::vector<std::string>{})
            << c.code << " book " << c.book;
        // rfind with position 0 can match only at the very start, so this is a starts-with test
        // that ignores whatever the operation added after the prefix.
        EXPECT_EQ(LineText(&rec, 0).rfind("10:15:30  M/C :3  ", 0), 0u) << c.code;
        // precision is not reset between rows, so a row without an operation compares the value
        // with itself and only rows with an operation are held to 2.
        EXPECT_EQ(helper.precision, *c.op ? 2 : helper.precision);
    }
}

TEST_F(MessageDispatch, SpreadExerciseGiveUpAndTradeAnswersChooseTheirOperationAndSlip) {
    struct Case {
        int16_t code;
        uint8_t bookChar;  // at 166 (trades) or 84 (5441 family)
        int16_t error;
        std::vector<std::string> ops;
        std::vector<std::string> slips;
    };
    // Read the rows in pairs. Spread answers such as 2133 print a slip while the two-leg 2134 does
    // not, yet 2155 does. 2282 prints a trade slip for book '1' but none for '7', whereas 2222
    // prints for both. The 5441 family marks auction with '4' instead of '7'. 4510 shares the
    // operation of 4509. 4002 prints its exercise slip only when the error code is 0.
    const std::vector<Case> cases = {
        {2101, 0, 0, {"On2101SpreadOrderRequested"}, {}},
        {2124, 0, 0, {"On2124SpreadOrderConfirmed"}, {"spread 480"}},
        {2127, 0, 0, {"On2127SpreadCancelRejected"}, {}},
        {2128, 0, 0, {"On2128Combination2LCancelRejected"}, {}},
        {2133, 0, 0, {"On2133SpreadModRejected"}, {"spread 480"}},
        {2134, 0, 0, {"On2134Combination2LModRejected"}, {}},
        {2136, 0, 0, {"On2136SpreadOrderModified"}, {"spread 480"}},
        {2137, 0, 0, {"On2137Combination2LModified"}, {}},
        {2155, 0, 0, {"On2155Combination2LRejected"}, {"spread 480"}},
        {9004, 0, 0, {"On9004SpreadCancelledBySystem"}, {"spread 480"}},
        {2282, '7', 0, {"On2282AuctionTradeCancelled"}, {}},
        {2282, '1', 0, {"On2282TradeCancelled"}, {"trade 296"}},
        {2288, '1', 0, {"On2288TradeModRejected"}, {"trade 296"}},
        {5441, '4', 0, {"On5441AuctionTradeCancelRequested"}, {}},
        {5566, '1', 0, {"On5566TradeQtyModified"}, {}},
        {4508, 0, 0, {"On4508Status"}, {"trade 296"}},
        {4510, 0, 0, {"On4509Status"}, {"trade 296"}},
        {4502, 0, 0, {"OnGiveUpMessageA"}, {"give-up 122"}},
        {4501, 0, 0, {"On4501GiveUpResponse"}, {}},
        {4002, 0, 0, {}, {"exercise 160"}},
        {4002, 0, 16501, {}, {}},
        {4001, 0, 0, {}, {}},
        {2222, '1', 0, {"On2222TradeConfirmed"}, {"trade 296"}},
        {2222, '7', 0, {"On2222AuctionTradeConfirmed"}, {"trade 296"}},
    };
    for (const Case& c : cases) {
        helper.calls.clear();
        slips.slips.clear();
        // 500 bytes is enough for the longest slip in the table, the 480 bytes of a spread order.
        Message m(c.code, 500, c.error);
        // Both places are written for every row, so one field serves the trade codes, which look
        // at 166, and the 5441 family, which looks at 84.
        m.Byte(166, c.bookChar).Byte(84, c.bookChar);
        MESSAGE_AREA_RECORD rec{};
        EXPECT_EQ(Dispatch(m, &rec), kDispositionBoth) << c.code;
        EXPECT_EQ(helper.calls, c.ops) << c.code;
        EXPECT_EQ(slips.slips, c.slips) << c.code << " error " << c.error;
    }
    // Unlike the other lists this one is not cleared in the loop, so it holds the exercise calls
    // of the whole table in row order: 4002 twice, then 4001. The 4002 with error 16501 is
    // formatted as well; the error suppresses only its slip.
    EXPECT_EQ(gExPlCalls, (std::vector<std::string>{"EntryConfirmation", "EntryConfirmation", "EntryRequested"}));
}

TEST_F(MessageDispatch, RefusedTradeConfirmationIsNeitherShownStoredNorPrinted) {
    // Refusal comes from the order interface's return value, so the message itself is an ordinary
    // 2222. Both books are tried because each goes through its own operation.
    helper.confirm = 0;
    for (uint8_t book : {uint8_t{'1'}, uint8_t{'7'}}) {
        slips.slips.clear();
        Message m(2222);
        m.Byte(166, book);
        MESSAGE_AREA_RECORD rec{};
        EXPECT_EQ(Dispatch(m, &rec), 0);
        EXPECT_TRUE(slips.slips.empty()) << book;
    }
}

TEST_F(MessageDispatch, GiveUpCopiesReachTheGiveUpWindowOnlyForTheirCodes) {
    for (int16_t code : {int16_t{4505}, int16_t{4506}}) {  // no window yet: nothing is posted
        Message m(code);
        MESSAGE_AREA_RECORD rec{};
        Dispatch(m, &rec);
    }
    // Opened only after the first loop, so the two messages received below must come from the
    // second loop.
    CRecordingWnd* giveUp = Open(WT_GIVE_UP_TRADE);
    for (int16_t code : {int16_t{4506}, int16_t{4505}, int16_t{4511}}) {
        Message m(code);
        // A 7 at byte 98 changes the operation: the same two codes gave OnGiveUpMessageA in the
        // first loop and give OnGiveUpMessageB here.
        m.Wire16(98, 7);
        MESSAGE_AREA_RECORD rec{};
        Dispatch(m, &rec);
    }
    // The copies are posted, not sent, so the window has received nothing until the queue is
    // pumped.
    platform::PumpMessages();
    ASSERT_EQ(giveUp->received.size(), 2u);
    // The high word of wParam carries the length of the copy, which depends on the code: 122 for
    // 4506, dispatched first, and 290 for 4505. 4511 runs its operation but posts nothing, hence
    // two messages for three dispatches.
    EXPECT_EQ(HIWORD(giveUp->received[0].wParam), 122);
    EXPECT_EQ(HIWORD(giveUp->received[1].wParam), 290);
    EXPECT_EQ(helper.calls,
              (std::vector<std::string>{"OnGiveUpMessageA", "OnGiveUpMessageA", "OnGiveUpMessageB", "OnGiveUpMessageB",
                                        "On4511Message"}));
}

TEST_F(MessageDispatch, StopLossNoticeLineShowsTheStrikeOnlyForOptions) {
    // Builds a 2212 that differs only in instrument, option type and flags. The order number
    // travels as a double, which is exact here because 1000000000123 is far below 2 to the 53rd,
    // and the strike in hundredths, so 1850050 is shown as 18500.50.
    auto notice = [](const std::string& instrument, const std::string& optionType, uint8_t flags) {
        Message m(2212);
        m.WireDouble(40, 1000000000123.0)
            .Text(48, "AB123")
            .Wire16(68, 2)
            .Byte(90, flags)
            .Text(136, instrument)
            .Text(142, "NIVRA     ")
            .Wire32(152, CUtility::ExpiryTextToSeconds("31DEC2025"))
            .Wire32(156, 1850050)
            .Text(160, optionType);
        return m;
    };
    Message futures = notice("FUTIDX", "XX", 0x10);
    MESSAGE_AREA_RECORD rec{};
    EXPECT_EQ(Dispatch(futures, &rec), kDispositionBoth);
    // Flag 0x10 selects the MIT wording; with flags 0 the option below reads STOP LOSS. Side 2 at
    // byte 68 gives SELL. The symbol keeps its padding to ten characters in the line but is
    // trimmed in the record.
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :3  ORDER 1000000000123   FUTIDX NIVRA      31DEC2025  SELL MIT TRIGGERED\t");
    EXPECT_STREQ(rec.cCategory, "ORD");
    EXPECT_STREQ(rec.cBrokerId, "AB123");
    EXPECT_STREQ(rec.cSymbol, "NIVRA");
    // The strike is stored in the record, still in hundredths, even though the futures line leaves
    // it out.
    EXPECT_EQ(rec.lStrikePrice, 1850050);
    EXPECT_EQ(helper.calls, std::vector<std::string>{"FillStopNotificationRecord"});

    Message option = notice("OPTIDX", "CE", 0);
    MESSAGE_AREA_RECORD rec2{};
    Dispatch(option, &rec2);
    EXPECT_EQ(LineText(&rec2, 0),
              "10:15:30  M/C :3  ORDER 1000000000123   OPTIDX NIVRA      31DEC2025  18500.50 CE SELL STOP LOSS TRIGGERED \t");
}

TEST_F(MessageDispatch, MarketStatusChangesTheSessionOnlyOnceTheDownloadIsComplete) {
    CMarketSession& session = gApp.m_MarketSession[1];
    Message open(6511);
    // Market number 5 at byte 74 stands for all four markets, as the loop over 1 to 4 below shows.
    // 0x80 at byte 76 is the shown flag, and 12 at byte 78 is the length of "Market open.".
    open.Wire16(74, 5).Wire16(76, 0x80).Wire16(78, 12).Text(80, "Market open.");
    open.Byte(30, '1');
    MESSAGE_AREA_RECORD rec{};
    // Replayed by the download: shown and stored, no status changes.
    EXPECT_EQ(Dispatch(open, &rec), kDispositionBoth);
    EXPECT_EQ(session.GetShared().nNormalStatus[1], 0);
    // The processor's own open flag is 1 after the replayed message even though the session's
    // status stays at 0, so the two must not be assumed to move together.
    EXPECT_EQ(processor->GetOpenFlag(), 1);
    EXPECT_STREQ(rec.cCategory, "SYS");
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :1  Market open.\t");
    EXPECT_EQ(rec.iLineCount, 1);

    // Same message, same processor: only this flag differs from the first dispatch, so the status
    // change that follows is due to it.
    session.m_bDownloadComplete.Store(1);
    MESSAGE_AREA_RECORD rec2{};
    Dispatch(open, &rec2);
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(session.GetShared().nNormalStatus[t], 1) << t;

    Message exClose(6521);
    // "EX" at bytes 8 and 9 directs the change to the exercise status. Market 2 gets nExStatus 2,
    // while its normal status keeps the 1 from the opening message.
    exClose.Byte(8, 'E').Byte(9, 'X').Wire16(74, 2).Wire16(76, 0x80);
    MESSAGE_AREA_RECORD rec3{};
    Dispatch(exClose, &rec3);
    EXPECT_EQ(session.GetShared().nExStatus[2], 2);
    EXPECT_EQ(session.GetShared().nNormalStatus[2], 1);

    Message postClose(6522);
    postClose.Wire16(74, 1).Wire16(76, 0x80);
    MESSAGE_AREA_RECORD rec4{};
    Dispatch(postClose, &rec4);
    EXPECT_EQ(session.GetShared().nNormalStatus[1], 4);

    // Without the shown flag the message is silent and changes nothing.
    Message hidden(6531);
    // Byte 76 is left without 0x80. Market 1 is named, so if the flag were ignored its status of 4
    // could be overwritten.
    hidden.Wire16(74, 1);
    MESSAGE_AREA_RECORD rec5{};
    EXPECT_EQ(Dispatch(hidden, &rec5), 0);
    EXPECT_EQ(session.GetShared().nNormalStatus[1], 4);
}

TEST_F(MessageDispatch, OutageStartCancelsTheOrderStateRefreshesMarketWatchesAndSetsSwitchOver) {
    gApp.m_MarketSession[1].m_nUserId = 42;
    gApp.m_nMarket = 1;
    CRecordingWnd* watch = Open(WT_MARKET_WATCH);
    Message start(5294);
    // A 1 at byte 42 announces the start of an outage and a 0 its end. Byte 30 holds the digit
    // printed after "M/C :".
    start.Wire16(42, 1).Byte(30, '2');
    MESSAGE_AREA_RECORD rec{};
    EXPECT_EQ(Dispatch(start, &rec), kDispositionBoth);
    EXPECT_EQ(rec.iLineCount, 2);
    EXPECT_STREQ(rec.cCategory, "SYS");
    // The order interface resets its state while line 0 is being written (the fake signs it).
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :2  Start of the outage - CO ResetOrderState");
    EXPECT_EQ(LineText(&rec, 1), "\t\t       ALL Outstanding Orders in CO are cancelled by the system \t");
    EXPECT_EQ(helper.calls, std::vector<std::string>{"ResetOrderState"});
    EXPECT_EQ(gApp.m_bSwitchOver.load(), 1);
    CAppRegistry registry;
    std::string flag;
    // The switch-over state is kept twice, in the running application and in the user's registry
    // values, so it is read back through a separate CAppRegistry object.
    ASSERT_TRUE(registry.ReadUserValue("SwitchOver Flag", flag, 1));
    EXPECT_EQ(flag, "True");
    platform::PumpMessages();
    ASSERT_EQ(watch->received.size(), 1u);
    EXPECT_EQ(watch->received[0].msg, static_cast<UINT>(WM_USER + 294));

    // Reset by hand so that the final check shows the end notice does not raise the flag. It does
    // not show that the end notice clears it.
    gApp.m_bSwitchOver = 0;
    Message end(5294);
    end.Wire16(42, 0).Byte(30, '2');
    MESSAGE_AREA_RECORD rec2{};
    Dispatch(end, &rec2);
    // The text ends after CO. Had ResetOrderState run, the fake would have added its name, so this
    // also shows that the end of an outage leaves the order state alone.
    EXPECT_EQ(LineText(&rec2, 0), "10:15:30  M/C :2  End of the outage - CO");
    EXPECT_EQ(rec2.iLineCount, 1);
    EXPECT_EQ(gApp.m_bSwitchOver.load(), 0);
}

TEST_F(MessageDispatch, LongTextWithoutBlanksWrapsIntoLinesOf80And80And79) {
    const std::string text(239, 'x');
    // The text starts at byte 80, so the message is declared as 80 + 239 = 319 bytes. A shorter
    // length would cut the text before it could wrap.
    Message m(6501, static_cast<int16_t>(80 + text.size()));
    m.Text(42, "     ").Text(47, "EXC").Wire16(76, 0x80).Wire16(78, static_cast<int16_t>(text.size())).Text(80, text);
    m.Byte(30, '1');
    MESSAGE_AREA_RECORD rec{};
    EXPECT_EQ(Dispatch(m, &rec), kDispositionBoth);
    ASSERT_EQ(rec.iLineCount, 3);
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :1  " + std::string(80, 'x') + "\t");
    // Only the first line carries the time and M/C prefix; continuation lines start with two tabs.
    // The 239 characters split into 80, 80 and a remainder of 79, with none lost where no blank
    // offers a break.
    EXPECT_EQ(LineText(&rec, 1), "\t\t" + std::string(80, 'x') + "\t");
    EXPECT_EQ(LineText(&rec, 2), "\t\t" + std::string(79, 'x') + "\t");
    EXPECT_STREQ(rec.cCategory, "EXC");
}

TEST_F(MessageDispatch, TextLengthsAreBelievedOnlyWithinTheReceivedBytes) {
    // The length field claims 239 characters; only 10 arrived.
    Message m(6501, 90);
    // With 90 bytes received and the text starting at 80, the ten characters of "ten chars!" fill
    // the message exactly, whatever the 239 at byte 78 says.
    m.Text(42, "     ").Text(47, "EXC").Wire16(76, 0x80).Wire16(78, 239).Text(80, "ten chars!");
    m.Text(90, std::string(200, 'z'));  // bytes past the message (padding that must not be read)
    MESSAGE_AREA_RECORD rec{};
    Dispatch(m, &rec);
    EXPECT_EQ(rec.iLineCount, 1);
    EXPECT_EQ(LineText(&rec, 0).find('z'), std::string::npos);
    // An eligibility list whose count exceeds its bytes is read only as far as they go.
    Message list(7322, 42 + 12);
    // The count claims 30000 entries in a message of 54 bytes, so the loop over entries has to be
    // bounded by the bytes received and not by the count.
    list.Wire16(40, 30000);
    MESSAGE_AREA_RECORD rec2{};
    EXPECT_EQ(Dispatch(list, &rec2), 0);
}

TEST_F(MessageDispatch, ExchangeTextsForAnotherBrokerOrBranchAreSilent) {
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
        s.strBrokerId = "BRK01";
        s.nBranchNumber = 4;
    });
    struct Case {
        const char* broker;
        int16_t branch;
        int16_t expected;
    };
    // A blank broker and branch 0 address everyone; otherwise each must equal the session's own.
    // The last two rows spoil one field at a time, so either mismatch alone is enough to silence
    // the text.
    for (const Case& c : {Case{"     ", 0, kDispositionBoth}, Case{"BRK01", 4, kDispositionBoth},
                          Case{"OTHER", 0, 0}, Case{"     ", 5, 0}}) {
        Message m(6501);
        m.Wire16(40, c.branch).Text(42, c.broker).Text(47, "EXC").Wire16(76, 0x80).Wire16(78, 5).Text(80, "hello");
        MESSAGE_AREA_RECORD rec{};
        EXPECT_EQ(Dispatch(m, &rec), c.expected) << c.broker << " " << c.branch;
    }
    Message cms(6502);
    // For this 6502 with "SS" at byte 8 the category becomes CMS, although the field at 47 that
    // names the category of a 6501 holds "EXC" here as well.
    cms.Text(8, "SS").Text(42, "     ").Text(47, "EXC").Wire16(76, 0x80).Wire16(78, 5).Text(80, "hello");
    MESSAGE_AREA_RECORD rec{};
    Dispatch(cms, &rec);
    EXPECT_STREQ(rec.cCategory, "CMS");
}

TEST_F(MessageDispatch, DealerLimitShowsTheFixedTextOfItsErrorsAndIsSilentForOthers) {
    Message refused(5733, 66, 16052);
    MESSAGE_AREA_RECORD rec{};
    EXPECT_EQ(Dispatch(refused, &rec), kDispositionBoth);
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :3  Function Not Available\t");
    Message other(5733, 66, 16603);
    MESSAGE_AREA_RECORD rec2{};
    EXPECT_EQ(Dispatch(other, &rec2), 0);
    Message set(5733, 66);
    // The value arrives in hundredths of a rupee: 250000000 is 2500000 rupees, and at 100000 to
    // the lakh that prints as 25.00. The quantity of 500 is printed as it comes.
    set.Wire32(46, 77).WireDouble(50, 500).WireDouble(58, 250000000);
    MESSAGE_AREA_RECORD rec3{};
    Dispatch(set, &rec3);
    EXPECT_EQ(LineText(&rec3, 0), "10:15:30  M/C :3  Dealer order  value &  order qty for the user  77 have been set to  "
                                  "Rs.      25.00 lakhs.  &  500 respectively. \t");
}

TEST_F(MessageDispatch, SignOnNoticeHasThreeLinesOnlyWithAnExpiryDate) {
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) { s.strUserName = "DEALER ONE"; });
    gApp.m_MarketSession[1].m_nUserId = 12;
    Message plain(2301);
    MESSAGE_AREA_RECORD rec{};
    Dispatch(plain, &rec);
    EXPECT_EQ(rec.iLineCount, 1);
    EXPECT_EQ(LineText(&rec, 0), "10:15:30  M/C :3  DEALER ONE SIGNED ON.");
    Message expiring(2301);
    // The expiry date at byte 18 is in the host's seconds, and its presence is what adds the two
    // warning lines. The user number in them comes from the session, not from the message.
    expiring.Wire32(18, CUtility::ExpiryTextToSeconds("31DEC2025"));
    MESSAGE_AREA_RECORD rec2{};
    Dispatch(expiring, &rec2);
    EXPECT_EQ(rec2.iLineCount, 3);
    EXPECT_EQ(LineText(&rec2, 1), "\t\t     Attention: User 12, Your Password shall expire on 31DEC2025.\t");
    EXPECT_EQ(LineText(&rec2, 2), "\t\t\t     Kindly change it to avoid any login issue on 31DEC2025.");
}

TEST_F(MessageDispatch, HostileMessagesAreReadOnlyWithinTheirBytes) {
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(0);  // 7021 records are handled
    CFOMessageTH handler(processor);
    handler.SetSource(1);
    // The fixed seed makes the mutations the same on every run, so a failing input can be
    // reproduced.
    std::mt19937 rng(2212);
    int cases = 0;
    // No result is checked per message. The test passes if the handler gets through the mutated
    // inputs without reading outside them, so it tells most when run under a memory checker.
    auto run = [&](const robust::Bytes& b) {
        robust::Exact exact(b);
        handler.HandleMessage(exact.data.get(), exact.size);
    };
    // Host-order headers: the length at 38 is a host-order field of the outer message.
    auto hostOrder = [](testhost::Bytes m) {
        // Only the outer header is swapped. A message stored inside a download record keeps its
        // own header in wire order.
        CUtility::SwapHeader(m.data());
        return m;
    };
    const testhost::Bytes text = testhost::BuildGeneralMessage("EXC", "     ", 0, std::string(120, 'w'));
    testhost::Bytes record = testhost::BuildHostMessage(7021, static_cast<int16_t>(40 + text.size()));
    // Inserting at 40 pushes the record's original tail back and the resize cuts it off. What
    // remains is the 40-byte outer header followed by exactly the inner message.
    record.insert(record.begin() + 40, text.begin(), text.end());
    record.resize(40 + text.size());
    // Three nested lengths are singled out for mutation: the outer one at 38, the inner message's
    // at 40 + 38, and its text length at 40 + 78. Each bounds the next, so a handler must check
    // all three.
    cases += robust::ForEachMutation(hostOrder(record), {{38, 2, false}, {40 + 38}, {40 + 78}}, rng, 1500, run);
    // The offsets beside a seed name the fields, such as text lengths and counts, that steer how
    // its handler reads. The last three seeds name none.
    const std::vector<std::pair<testhost::Bytes, std::vector<robust::Field>>> seeds = {
        {hostOrder(testhost::BuildMarketStatus(6511, "  ", 1, std::string(200, 's'))), {{78}, {74}}},
        {hostOrder(testhost::BuildSystemMessage("NIVRA", "GEN", std::string(150, 'g'))), {{80}}},
        {hostOrder(testhost::BuildGeneralMessage("EXC", "     ", 0, "short")), {{78}}},
        {hostOrder(testhost::BuildOutageNotice(1)), {{42}}},
        {hostOrder(testhost::BuildHostMessage(7322, 66)), {{40}}},
        {hostOrder(testhost::BuildHostMessage(5295, 120)), {{48}}},
        {hostOrder(testhost::BuildHostMessage(2212, 170)), {}},
        {hostOrder(testhost::BuildHostMessage(2222, 296)), {}},
        {hostOrder(testhost::BuildHostMessage(2012, 316)), {}},
    };
    for (const auto& [seed, fields] : seeds) cases += robust::ForEachMutation(seed, fields, rng, 500, run);
    // Guards against the mutation helper quietly producing too little. It is asked for 1500 cases
    // on the record and 500 on each of nine seeds, 6000 together.
    EXPECT_GT(cases, 5000);
}

namespace {
// Takes what the thread handler posts to the message server: a record holder and a node.
class CServerProbe : public CWnd {
public:
    CServerProbe() { CreateHidden("server probe"); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        // The posted holder belongs to whoever receives it, so it is taken into a unique_ptr at
        // once and freed on return. The node in lParam belongs to a pool and has to go back
        // through ReleaseMessage instead.
        std::unique_ptr<MESSAGE_HOLDER> holder(reinterpret_cast<MESSAGE_HOLDER*>(wParam));
        lines.push_back(LineText(&holder->record, 0));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    std::vector<std::string> lines;
};
}  // namespace

TEST_F(MessageDispatch, DownloadRecordWhoseStoredMessageOverrunsItIsNotHandled) {
    CServerProbe probe;
    // The probe must be registered as the message server, or the empty list checked below would
    // prove nothing.
    ASSERT_GE(gApp.RegisterWindow(WT_MESSAGE_SERVER, &probe), 0);
    CServerProbe* server = &probe;
    CFOMessageTH handler(processor);
    handler.SetSource(1);
    const testhost::Bytes text = testhost::BuildGeneralMessage("EXC", "     ", 0, "stored text");
    // The outer length is honest and only the inner message's length is replaced. It is written
    // big-endian because the swap that follows touches the outer header alone.
    auto record = [&](int16_t innerClaim) {
        testhost::Bytes r = testhost::BuildHostMessage(7021, static_cast<int16_t>(40 + text.size()));
        std::memcpy(r.data() + 40, text.data(), text.size());
        WriteBE16(r.data() + 40 + 38, static_cast<uint16_t>(innerClaim));
        CUtility::SwapHeader(r.data());
        return r;
    };
    // One byte more than is stored, one byte less than a 40-byte header, and a negative length.
    for (int16_t claim : {static_cast<int16_t>(text.size() + 1), int16_t{39}, int16_t{-1}}) {
        testhost::Bytes bad = record(claim);
        handler.HandleMessage(bad.data(), bad.size());
    }
    // An outer length that claims more than arrived is cut to what arrived.
    testhost::Bytes cut = record(static_cast<int16_t>(text.size()));
    // Here the inner claim matches its text, but the last byte did not arrive. Once the outer
    // length is cut, the inner message overruns the record by one byte and must be dropped like
    // the others.
    handler.HandleMessage(cut.data(), cut.size() - 1);
    // Without pumping first, the list would be empty even if something had been posted.
    platform::PumpMessages();
    EXPECT_TRUE(server->lines.empty());
    // The control case: the same builder with a true length gets through, so the refusals above
    // are due to the lengths and not to the record's form.
    testhost::Bytes good = record(static_cast<int16_t>(text.size()));
    handler.HandleMessage(good.data(), good.size());
    platform::PumpMessages();
    ASSERT_EQ(server->lines.size(), 1u);
    EXPECT_NE(server->lines[0].find("stored text"), std::string::npos);
    // The probe is a local, so the application must forget its address before it goes out of
    // scope.
    gApp.UnregisterWindow(WT_MESSAGE_SERVER, &probe);
}

// A server whose queue refuses the copy (full) gets nothing, and the copy with its record is given
// back at once rather than held for good.
TEST_F(MessageDispatch, ACopyAMessageServerRefusesIsGivenBack) {
    CServerProbe probe;
    ASSERT_GE(gApp.RegisterWindow(WT_MESSAGE_SERVER, &probe), 0);
    // Nodes in use are those created minus those free. Comparing with the count from before the
    // post makes the test independent of nodes held elsewhere.
    const int heldBefore = CreatedPoolNodes() - FreePoolNodes();
    CFOMessageTH handler(processor);
    testhost::Bytes msg = testhost::BuildHostMessage(7021, 100);
    CUtility::SwapHeader(msg.data());
    MESSAGE_AREA_RECORD rec{};
    const size_t limit = platform::PostLimit();
    // A limit of 0 makes the post fail as a full queue would. The old limit is put back right
    // after the call, before any check, so later posts and other tests are not affected.
    platform::SetPostLimit(0);
    handler.PostToMessageServer(msg.data(), msg.size(), &rec);
    platform::SetPostLimit(limit);
    // Checked before the queue is pumped, so the node must have been returned by
    // PostToMessageServer itself and not by the probe's ReleaseMessage.
    EXPECT_EQ(CreatedPoolNodes() - FreePoolNodes(), heldBefore);
    platform::PumpMessages();
    EXPECT_TRUE(probe.lines.empty());
    gApp.UnregisterWindow(WT_MESSAGE_SERVER, &probe);
}
