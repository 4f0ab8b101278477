// The inquiries, the quick cancellation and the spread request as the test host receives them on
// loopback, sent through the real helper after the real logon: each at the offsets the host reads,
// the numbering they share with the order requests, and what happens without send credit.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/utility.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/messages.h"
#include "session/windowtypes.h"
#include "tests/common/recording_wnd.h"
#include "tests/orders/order_host_fixture.h"
#include "testhost/orderbook.h"

namespace orderstest {
namespace {

using testhost::Bytes;

// Shared tools for the tests below. The builders fill a selection or a multi-leg order, a test
// sends it through the helper or the order model, and SentBy hands back the body the host
// received. Tests read that body by fixed offsets, so every offset counts from the first byte of
// the body, header included: the length field sits at 38 and the request's own fields start at 40.
class HostRequestTest : public OrderHostTest {
protected:
    // The requests of a code the host has received so far.
    std::vector<Bytes> Of(int16_t code) const {
        // The bodies are copied out, so a result stays usable after a later ClearReceived.
        std::vector<Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // Pumps until at least n requests of the code are there, then collects them afresh. The
    // outcome of PumpUntil is dropped, so after a timeout the result is shorter than n and the
    // caller has to check its size.
    std::vector<Bytes> WaitFor(int16_t code, size_t n) const {
        PumpUntil([&] { return Of(code).size() >= n; });
        return Of(code);
    }
    // The one request of the code that the call sends.
    Bytes SentBy(int16_t code, const std::function<void()>& send) {
        // Clearing first means a request of the same code from an earlier round of a loop cannot
        // be taken for this one.
        host.ClearReceived();
        send();
        const std::vector<Bytes> got = WaitFor(code, 1);
        EXPECT_EQ(got.size(), 1u);
        // When nothing came, a zeroed body stands in for the request. Its 1024 bytes reach past
        // the highest offset read in these tests, so a caller's reads stay in bounds while the
        // failure is reported.
        return got.empty() ? Bytes(1024, 0) : got[0];
    }

    // The nth match in table order, counted from 0. The && chain lowers nth only on a line whose
    // instrument and symbol both match: with nth = 1 the first match compares 1 with 0 and leaves
    // 0, and the second match is returned. Without a match the test is marked failed and the first
    // contract is returned, so the table must not be empty.
    const testhost::ContractLine& Line(const std::string& instrument, const std::string& symbol, int nth = 0) const {
        for (const testhost::ContractLine& c : m_market.contracts)
            if (c.instrument == instrument && c.symbol == symbol && nth-- == 0) return c;
        ADD_FAILURE() << "no " << instrument << " " << symbol;
        return m_market.contracts.front();
    }
    // The first contract whose instrument name begins with OPT; rfind with position 0 can match
    // only at the start.
    const testhost::ContractLine& AnOption() const {
        for (const testhost::ContractLine& c : m_market.contracts)
            if (c.instrument.rfind("OPT", 0) == 0) return c;
        ADD_FAILURE() << "no option";
        return m_market.contracts.front();
    }

    // A quick-cancellation selection as the kill switch fills it: everything a wildcard.
    static ORDER_INFO AllOrders() {
        // Zeroed first, so a field not set below, such as iCALevel, goes out as 0.
        ORDER_INFO s{};
        s.nAction = 6;
        // These texts are the form's own placeholders. The sender has to recognise each one and
        // send blanks or 0 in its place; the first quick cancellation case checks what becomes of
        // them.
        Put(s.cInstrumentName, "INSTR");
        Put(s.cSymbol, "SYMBOL");
        Put(s.cExpiryDate, "EXPIRY");
        Put(s.cStrikePrice, "STRIKE");
        Put(s.cOptionType, "OP");
        Put(s.cSelectionAccount, "ACCOUNT");
        Put(s.cBranchId, "BrId");
        Put(s.cTraderId, "USER");
        // Unlike the text placeholders, -1 is itself the value that reaches the host for any
        // contract.
        s.lToken = -1;
        s.iBuySell = 3;
        s.iBookType = kBookAllBooks;
        // The form's numbering differs from the request's: 4 arrives as 3, 1 (pro) as 2 and 2
        // (client) as 1.
        s.iProClient = 4;
        s.cOpenClose = '0';
        s.iOrderTypeFlags = 1;
        return s;
    }
    // A selection of one futures contract as the cancellation form leaves it.
    ORDER_INFO OneContract() const {
        const testhost::ContractLine& c = Line("FUTIDX", "ALPHA");
        // Starting from the wildcards leaves the account, branch and user placeholders in place.
        // The cases for a client without an account rely on that.
        ORDER_INFO s = AllOrders();
        Put(s.cInstrumentName, c.instrument);
        Put(s.cSymbol, c.symbol);
        char expiry[16] = {};
        // The selection holds the expiry as text, so the contract's number is formatted here and
        // the sender must turn it back; the tests compare the result with c.expiry again.
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        Put(s.cExpiryDate, expiry);
        Put(s.cStrikePrice, "-1");
        Put(s.cOptionType, "XX");
        s.lToken = c.token;
        s.iCALevel = 0;
        s.iBuySell = 1;
        s.iBookType = kBookRegularLot;
        s.iProClient = 2;
        s.iOrderTypeFlags = 0;
        return s;
    }

    // A multi-leg order as the multi-leg window commits it: ALPHA's first two futures (and third
    // for a 3L order).
    MULTILEG_ORDER_REC MultiLeg(int kind) const {
        // Kind 0 goes to the host as request 2100, kind 2 as 2102 and kind 3 as 2104. Zeroing the
        // record leaves the third leg empty for the kinds that have two legs.
        MULTILEG_ORDER_REC w{};
        w.lSpreadKind = kind;
        // Kinds 0 and 1 are priced by a difference: the first leg holds the number and the second
        // the fixed text PRICE DIFF. The other kinds have a price on each leg.
        const bool spread = kind == 0 || kind == 1;
        auto leg = [&](int nth, int side, const char* price) {
            const testhost::ContractLine& c = Line("FUTIDX", "ALPHA", nth);
            MULTILEG_WINDOW_LEG l{};
            Put(l.cInstrumentName, c.instrument);
            Put(l.cSymbol, c.symbol);
            l.lExpiryDate = c.expiry;
            l.lStrikePrice = c.strike;
            Put(l.cOptionType, c.optionType);
            l.lBuySell = side;
            Put(l.cPrice, price);
            l.lQuantity = 100;
            return l;
        };
        // The sides alternate 1, 2, 1, and each leg takes the next ALPHA future, so a test can
        // tell from token and side which leg landed at which offset.
        w.Legs[0] = leg(0, 1, spread ? "0.05" : "100.00");
        w.Legs[1] = leg(1, 2, spread ? "PRICE DIFF" : "100.50");
        if (kind == 3) w.Legs[2] = leg(2, 1, "99.50");
        Put(w.cAccount, "ACCOUNT");
        Put(w.cParticipant, "PARTICIPANT");
        Put(w.cRemarks, "REMARKS");
        return w;
    }
    // Through the order model as the multi-leg window sends it: 0 when the request went.
    static int SendMultiLeg(const MULTILEG_ORDER_REC& w) {
        COrderFO order;
        if (const int field = order.ValidateMultiLegAtLeg1(&w)) return field;
        if (const int field = order.ValidateMultiLegAtLeg2(&w)) return field;
        // The third leg is checked for kind 3 alone, as MultiLeg leaves it zeroed for the others.
        if (w.lSpreadKind == 3)
            if (const int field = order.ValidateMultiLegAtLeg3(&w)) return field;
        return order.ValidateAndSendMultiLegOrder(&w);
    }

    // A selection changed from its start, and what the request must then carry.
    struct FieldCase {
        const char* name;
        // What edit receives depends on the test: the cancellation test passes AllOrders, the
        // preview test OneContract. An edit may also assign a whole new selection.
        std::function<void(ORDER_INFO&)> edit;
        std::function<void(const Bytes&)> check;
    };

    static std::string Blanks(size_t n) { return std::string(n, ' '); }
    // A std::string of n zero bytes keeps its length, where a literal would end at its first zero
    // when converted. Blanks and zero bytes are kept apart because the requests use both for an
    // empty field.
    static std::string Zeros(size_t n) { return std::string(n, '\0'); }
};

// ---- inquiries ----

TEST_F(HostRequestTest, OrderInquiriesGoByKindAndAnyOtherKindIsNotPosted) {
    // A whole number below 2 to the power 53, so a double holds it exactly and its bits can be
    // compared.
    const double number = 2032000000123456.0;
    struct Case {
        int kind;
        int result;
        int16_t code;
    } cases[] = {{2, kInquiryPosted, 1710}, {1, kInquiryPosted, 1720}, {0, kInquiryNotPosted, 0}, {3, kInquiryNotPosted, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The cases that post nothing count every message received, so whatever the round before
        // left must go first.
        host.ClearReceived();
        EXPECT_EQ(Helper().SendOrderInquiry(number, c.kind), c.result);
        if (c.code == 0) {
            // Nothing goes, not even a request with code 0: a trade inquiry after it arrives alone.
            ASSERT_EQ(Helper().SendTradeInquiry(1), 0);
            ASSERT_EQ(WaitFor(1700, 1).size(), 1u);
            EXPECT_EQ(host.Received().size(), 1u);
            continue;
        }
        const std::vector<Bytes> got = WaitFor(c.code, 1);
        ASSERT_EQ(got.size(), 1u);
        const Bytes& r = got[0];
        ASSERT_EQ(r.size(), 58u);
        EXPECT_EQ(Chars(r, 8, 2), "  ");
        EXPECT_EQ(Be16(r, 38), 58);
        EXPECT_EQ(Be16(r, 40), 0);  // a dealer
        // The field is six bytes wide: five characters and a closing zero, which has to be
        // appended by hand to take part in the comparison.
        EXPECT_EQ(Chars(r, 42, 6), std::string("M0001") + '\0');
        EXPECT_EQ(Be16(r, 48), 1);
        // The order number travels as the bit pattern of the double, high byte first, not as an
        // integer, hence bit_cast.
        EXPECT_EQ(ReadBE64(r.data() + 50), std::bit_cast<uint64_t>(number));
    }
    // Each posted inquiry waits for its answer.
    COutstandingInquiries& outstanding = Helper().GetOutstandingInquiries();
    // Count goes by the request's code, while Match takes the answer's code, 1721 for request
    // 1720, together with the order number.
    EXPECT_EQ(outstanding.Count(1710), 1u);
    EXPECT_EQ(outstanding.Count(1720), 1u);
    EXPECT_TRUE(outstanding.Match(1721, number));
}

TEST_F(HostRequestTest, TradeAndAuctionInquiriesAtTheirOffsets) {
    // The senders report success differently: the trade inquiry returns 0, the auction request
    // below returns 1.
    Bytes r = SentBy(1700, [&] { EXPECT_EQ(Helper().SendTradeInquiry(7654321), 0); });
    ASSERT_EQ(r.size(), 54u);
    EXPECT_EQ(Chars(r, 8, 2), "  ");
    EXPECT_EQ(Be16(r, 38), 54);
    EXPECT_EQ(Be32(r, 40), 7654321);
    EXPECT_EQ(Be16(r, 44), 0);
    EXPECT_EQ(Chars(r, 46, 6), std::string("M0001") + '\0');
    EXPECT_EQ(Be16(r, 52), 1);

    // The header carries the first two characters of the symbol, filled up with a blank when there
    // is one. Sides 1 and 2 pass through, and the unknown side 7 goes as 0.
    struct Case {
        const char* symbol;
        int side;
        const char* header;
        int16_t sideSent;
    } cases[] = {{"ALPHA", 1, "AL", 1}, {"Z", 2, "Z ", 2}, {"BETA", 7, "BE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        r = SentBy(1740, [&] { EXPECT_EQ(Helper().SendAuctionDetailsRequest(c.symbol, 321, c.side), 1); });
        ASSERT_EQ(r.size(), 44u);
        EXPECT_EQ(Chars(r, 8, 2), c.header);
        EXPECT_EQ(Be16(r, 38), 44);
        EXPECT_EQ(Be16(r, 40), 321);
        EXPECT_EQ(Be16(r, 42), c.sideSent);
    }
    // The three requests name the same auction, 321, and still count as three: entries are not
    // merged by number.
    EXPECT_EQ(Helper().GetOutstandingInquiries().Count(1740), 3u);
}

// The channel holds what it cannot send: an inquiry posted without credit goes when credit comes.
TEST_F(HostRequestTest, WithoutCreditAnInquiryWaitsInTheChannelAndGoesWhenCreditComes) {
    // The drain must exist before the credit message is sent, since the wait below counts on it
    // having seen that message.
    CCreditDrain drain;
    // With automatic credit left on, the host could grant credit by itself and the requests would
    // not have to wait.
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(0));
    // Waits for both the arrival of the message and the credit reading 0; sending before that
    // could still use up old credit.
    ASSERT_TRUE(PumpUntil([&] { return drain.credits == 1 && gApp.m_Utility.GetSendCredit(1) == 0; }));
    host.ClearReceived();

    EXPECT_EQ(Helper().SendOrderInquiry(4242, 2), kInquiryPosted);
    EXPECT_EQ(Helper().SendAuctionDetailsRequest("ALPHA", 5, 1), 1);
    // Proving that nothing arrives needs time for it to arrive. Each of the 20 rounds runs the Qt
    // events and the platform messages, so a request that was not held back would have its chance
    // to reach the host.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::PumpMessages();
    }
    EXPECT_TRUE(Of(1710).empty());
    EXPECT_TRUE(Of(1740).empty());

    // Five credits are more than the two waiting inquiries need, so neither has to wait for
    // another grant.
    ASSERT_TRUE(host.SendCredit(5));
    EXPECT_EQ(WaitFor(1710, 1).size(), 1u);
    EXPECT_EQ(WaitFor(1740, 1).size(), 1u);
}

// ---- quick cancellation ----

TEST_F(HostRequestTest, QuickCancellationFieldsAndTheirWildcards) {
    const testhost::ContractLine& futures = Line("FUTIDX", "ALPHA");
    const testhost::ContractLine& option = AnOption();
    // Each row starts from the wildcards of AllOrders; most of them replace that with OneContract
    // and change one or two fields, so that a failing check points to a single rule.
    const FieldCase cases[] = {
        {"every field a placeholder (the kill switch)", [](ORDER_INFO&) {},
         [](const Bytes& r) {
             // The header takes the first two letters of the symbol as it stands, even of the
             // placeholder SYMBOL, while the contract field at 58 is blanked.
             EXPECT_EQ(Chars(r, 8, 2), "SY");
             EXPECT_EQ(Chars(r, 40, 1), " ");
             EXPECT_EQ(Chars(r, 46, 1), " ");
             EXPECT_EQ(Be32(r, 54), -1);
             EXPECT_EQ(Chars(r, 58, 16), Blanks(16));
             EXPECT_EQ(Be32(r, 74), 0);
             EXPECT_EQ(Be32(r, 78), 0);
             EXPECT_EQ(Chars(r, 82, 2), "  ");
             EXPECT_EQ(Be16(r, 84), 0);  // no corporate-action level
             EXPECT_EQ(Chars(r, 86, 5), Blanks(5));
             EXPECT_EQ(Chars(r, 106, 10), Blanks(10));  // neither pro nor client
             EXPECT_EQ(Be16(r, 116), 8);
             EXPECT_EQ(Be16(r, 118), 3);
             EXPECT_EQ(r[164], 0);
             EXPECT_EQ(r[165], 0);
             EXPECT_EQ(Chars(r, 172, 5), "M0001");
             EXPECT_EQ(Chars(r, 177, 24), Blanks(24));
             EXPECT_EQ(r[201], 'A');
             EXPECT_EQ(Chars(r, 202, 12), Blanks(12));
             EXPECT_EQ(Be16(r, 214), 3);
             EXPECT_EQ(r[218], 0x08);  // order flags 1
             EXPECT_EQ(Chars(r, 219, 5), Zeros(5));  // no 'P', no number
             EXPECT_EQ(Chars(r, 224, 92), Zeros(92));
         }},
        {"one futures contract, a client account",
         [&](ORDER_INFO& s) {
             s = OneContract();
             Put(s.cSelectionAccount, "CLIENT7");
             Put(s.cStrikePrice, "123.4");
             s.cOpenClose = '2';
         },
         [&](const Bytes& r) {
             EXPECT_EQ(Chars(r, 8, 2), "AL");
             EXPECT_EQ(Be32(r, 54), futures.token);
             // Six characters of instrument followed by ten of symbol, each padded with blanks,
             // without a separator or closing zero.
             EXPECT_EQ(Chars(r, 58, 16), "FUTIDXALPHA     ");
             EXPECT_EQ(Be32(r, 74), futures.expiry);
             EXPECT_EQ(Be32(r, 78), 123);  // a futures strike read as a whole number
             EXPECT_EQ(Chars(r, 82, 2), "XX");
             EXPECT_EQ(Chars(r, 106, 10), "CLIENT7   ");
             EXPECT_EQ(Be16(r, 116), 1);
             EXPECT_EQ(Be16(r, 118), 1);
             // The position choice is turned into a letter: '0' becomes A, '1' becomes O and '2'
             // becomes C.
             EXPECT_EQ(r[201], 'C');
             EXPECT_EQ(Be16(r, 214), 1);
             EXPECT_EQ(r[218], 0);
         }},
        {"an option strike with one decimal",
         [&](ORDER_INFO& s) {
             s = OneContract();
             Put(s.cInstrumentName, option.instrument);
             Put(s.cSymbol, option.symbol);
             Put(s.cStrikePrice, "123.4");
             Put(s.cOptionType, option.optionType);
             s.cOpenClose = '1';
         },
         [&](const Bytes& r) {
             // An option strike goes in hundredths: 123.4 gives 12340, where the same text on a
             // future gives 123. One decimal digit has to count as tenths, not as hundredths.
             EXPECT_EQ(Be32(r, 78), 12340);
             EXPECT_EQ(Chars(r, 82, 2), option.optionType.substr(0, 2));
             EXPECT_EQ(r[201], 'O');
         }},
        {"the auction book with an expiry",
         [&](ORDER_INFO& s) {
             s = OneContract();
             s.iBookType = kBookAuction;
         },
         [](const Bytes& r) {
             // For the auction book a real expiry is replaced by -1. The placeholder case further
             // down shows that a wildcard expiry still goes as 0 there, so the wildcard takes
             // precedence over the book.
             EXPECT_EQ(Be32(r, 74), -1);
             EXPECT_EQ(Be16(r, 116), 7);
         }},
        {"the date field's placeholder, as the kill switch leaves it, is a wildcard too",
         [](ORDER_INFO& s) { Put(s.cExpiryDate, "DDMMMYYYY"); }, [](const Bytes& r) { EXPECT_EQ(Be32(r, 74), 0); }},
        {"the auction book with the expiry placeholder",
         [&](ORDER_INFO& s) {
             s = OneContract();
             s.iBookType = kBookAuction;
             Put(s.cExpiryDate, "EXPIRY");
         },
         [](const Bytes& r) { EXPECT_EQ(Be32(r, 74), 0); }},
        {"market if touched goes as stop loss with its flag",
         [&](ORDER_INFO& s) {
             s = OneContract();
             s.iBookType = kBookMarketIfTouched;
         },
         [](const Bytes& r) {
             // The book number alone says stop loss; the 0x10 bit in the first flag byte is what
             // marks the order as market if touched.
             EXPECT_EQ(Be16(r, 116), 3);
             EXPECT_EQ(r[164], 0x10);
             EXPECT_EQ(r[165], 0);
         }},
        {"a one-character symbol",
         [&](ORDER_INFO& s) {
             s = OneContract();
             Put(s.cSymbol, "Z");
         },
         [](const Bytes& r) {
             // One symbol is padded to two widths: two characters in the header and ten in the
             // contract field, which starts at 64, after the six of the instrument.
             EXPECT_EQ(Chars(r, 8, 2), "Z ");
             EXPECT_EQ(Chars(r, 64, 10), "Z         ");
         }},
        {"a client without an account", [&](ORDER_INFO& s) { s = OneContract(); },
         [](const Bytes& r) { EXPECT_EQ(Chars(r, 106, 10), Blanks(10)); }},
        {"a client of the placeholder CLI",
         [&](ORDER_INFO& s) {
             s = OneContract();
             Put(s.cSelectionAccount, "CLI");
         },
         [](const Bytes& r) { EXPECT_EQ(Chars(r, 106, 10), Blanks(10)); }},
        // Kept as the exchange's layout has it: a pro cancellation names the member's id.
        {"a pro cancellation carries the broker id as its account",
         [&](ORDER_INFO& s) {
             s = OneContract();
             s.iProClient = 1;
             Put(s.cSelectionAccount, "CLIENT7");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Chars(r, 106, 10), "M0001     ");
             EXPECT_EQ(Be16(r, 214), 2);
         }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ORDER_INFO s = AllOrders();
        c.edit(s);
        // Set before each round so that the check for 0 after it shows that sending the
        // cancellation clears the flag.
        gApp.m_nQuickCxlPreview.store(1);
        const Bytes r = SentBy(2060, [&] { EXPECT_EQ(Helper().SendQuickCancelRequest(s), 1); });
        ASSERT_EQ(r.size(), 316u);
        EXPECT_EQ(Be16(r, 38), 316);
        EXPECT_EQ(Be16(r, 166), 1);   // the dealer's own branch and user
        EXPECT_EQ(Be32(r, 168), 25);
        c.check(r);
        EXPECT_EQ(gApp.m_nQuickCxlPreview.load(), 0);
    }
}

// The preview has its own layout of 106 bytes, so none of the cancellation's offsets past the
// header carry over, and some fields are encoded differently too. The rows start from OneContract,
// with each edit changing just what its case is about.
TEST_F(HostRequestTest, QuickCancelPreviewFieldsAndTheOutstandingPreview) {
    const testhost::ContractLine& futures = Line("FUTIDX", "ALPHA");
    const testhost::ContractLine& option = AnOption();
    const FieldCase cases[] = {
        {"one futures contract of a client",
         [](ORDER_INFO& s) { Put(s.cSelectionAccount, "CLIENT7"); },
         [&](const Bytes& r) {
             EXPECT_EQ(Chars(r, 8, 2), "AL");
             EXPECT_EQ(Be16(r, 40), 0);
             EXPECT_EQ(Be32(r, 42), futures.token);
             EXPECT_EQ(Chars(r, 46, 16), "FUTIDXALPHA     ");
             EXPECT_EQ(Be32(r, 62), futures.expiry);
             EXPECT_EQ(Be32(r, 66), -1);
             EXPECT_EQ(Chars(r, 70, 2), "XX");
             EXPECT_EQ(Be16(r, 72), 0);
             // The side is a character here, '1' for 1, where the cancellation sends it as a
             // two-byte number.
             EXPECT_EQ(r[74], '1');
             EXPECT_EQ(r[75], '0');
             EXPECT_EQ(Be16(r, 76), 1);
             EXPECT_EQ(Be16(r, 78), 0);
             EXPECT_EQ(Chars(r, 80, 6), std::string("M0001") + '\0');
             EXPECT_EQ(Be16(r, 86), 1);
             EXPECT_EQ(Be32(r, 88), 25);
             EXPECT_EQ(Chars(r, 92, 10), "CLIENT7   ");
             EXPECT_EQ(Be16(r, 102), 1);
             EXPECT_EQ(Be16(r, 104), 0);
         }},
        {"an option strike with one decimal",
         [&](ORDER_INFO& s) {
             Put(s.cInstrumentName, option.instrument);
             Put(s.cStrikePrice, "123.4");
             Put(s.cOptionType, option.optionType);
         },
         [](const Bytes& r) { EXPECT_EQ(Be32(r, 66), 12340); }},
        {"a futures strike with one decimal", [](ORDER_INFO& s) { Put(s.cStrikePrice, "123.4"); },
         [](const Bytes& r) { EXPECT_EQ(Be32(r, 66), 123); }},
        {"the auction book", [](ORDER_INFO& s) { s.iBookType = kBookAuction; },
         [](const Bytes& r) {
             // The same rule as in the cancellation: the auction book turns a real expiry into -1.
             EXPECT_EQ(Be32(r, 62), -1);
             EXPECT_EQ(Be16(r, 76), 7);
         }},
        {"market if touched goes as stop loss with its marker", [](ORDER_INFO& s) { s.iBookType = kBookMarketIfTouched; },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 76), 3);
             // The preview has no order flags to hold the market-if-touched bit, so a separate
             // two-byte field carries 1 instead.
             EXPECT_EQ(Be16(r, 78), 1);
         }},
        {"a client of the placeholder: no account", [](ORDER_INFO&) {},
         [](const Bytes& r) { EXPECT_EQ(Chars(r, 92, 10), Blanks(10)); }},
        {"a pro preview carries no account",
         [](ORDER_INFO& s) {
             s.iProClient = 1;
             Put(s.cSelectionAccount, "CLIENT7");
         },
         [](const Bytes& r) {
             // A pro preview leaves the account as zero bytes, a client without an account sends
             // blanks, and a pro cancellation sends the broker id. The three must not be made
             // alike.
             EXPECT_EQ(Chars(r, 92, 10), Zeros(10));
             EXPECT_EQ(Be16(r, 102), 2);
         }},
        {"all sides, any kind", [](ORDER_INFO& s) {
             s.iBuySell = 3;
             s.iProClient = 4;
             s.cOpenClose = 'X';
         },
         [](const Bytes& r) {
             EXPECT_EQ(r[74], '3');
             // X is not one of the position choices, so the byte is left 0 instead of being passed
             // on.
             EXPECT_EQ(r[75], 0);
             EXPECT_EQ(Be16(r, 102), 3);
         }},
        {"a one-character symbol", [](ORDER_INFO& s) { Put(s.cSymbol, "Z"); },
         [](const Bytes& r) {
             EXPECT_EQ(Chars(r, 8, 2), "Z ");
             EXPECT_EQ(Chars(r, 52, 10), "Z         ");
         }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ORDER_INFO s = OneContract();
        c.edit(s);
        // The flag is put back to 0 for every row, so no round starts from the state the one
        // before it left behind.
        gApp.m_nQuickCxlPreview.store(0);
        const Bytes r = SentBy(1730, [&] { EXPECT_EQ(Helper().SendQuickCancelPreview(s), 1); });
        ASSERT_EQ(r.size(), 106u);
        EXPECT_EQ(Be16(r, 38), 106);
        c.check(r);
        EXPECT_TRUE(Helper().IsQuickCancelPreviewOutstanding());
    }
}

// The order window that shows itself hears of the cancellation while the request is being made:
// the message is sent, not posted, so its handler has run before the request is posted.
class CShownOrderWindow : public CWnd {
public:
    // Registering in the constructor and unregistering in the destructor ties the application's
    // pointer to the window's lifetime; the test below ends the scope before it registers another
    // order window.
    CShownOrderWindow() {
        CreateHidden("order window");
        gApp.RegisterWindow(WT_ORDER_WINDOW, this);
    }
    ~CShownOrderWindow() override { gApp.UnregisterWindow(WT_ORDER_WINDOW, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_USER + 266) {
            ++told;
            // Read inside the handler, this shows the flag at the moment the window hears of the
            // cancellation, which a check after the send could not.
            previewAtThatTime = gApp.m_nQuickCxlPreview.load();
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int told = 0;
    // Starts at -1, a value the flag is not given here, so a handler that did not run cannot pass
    // for one that saw 0.
    int previewAtThatTime = -1;
};

TEST_F(HostRequestTest, TheShownOrderWindowIsToldBeforeTheQuickCancellationIsPosted) {
    {
        CShownOrderWindow window;
        gApp.m_nQuickCxlPreview.store(1);
        ASSERT_EQ(Helper().SendQuickCancelRequest(AllOrders()), 1);
        // No message was pumped since: a posted message would not have been handled yet.
        EXPECT_EQ(window.told, 1);
        // The flag has to be cleared before the window is told, so that a window reading it in its
        // handler already finds no preview pending.
        EXPECT_EQ(window.previewAtThatTime, 0);
        EXPECT_EQ(WaitFor(2060, 1).size(), 1u);
        // A further round of messages would deliver a second, posted copy of the notice, so the
        // count must still be 1 after it.
        platform::PumpMessages();
        EXPECT_EQ(window.told, 1);
    }
    // A hidden order window is not told; the request goes all the same.
    CFakeFrame hidden;
    hidden.visible = false;
    // The same window type is registered again, now with a frame that reports itself as not
    // visible and records what it is sent.
    gApp.RegisterWindow(WT_ORDER_WINDOW, &hidden);
    host.ClearReceived();
    ASSERT_EQ(Helper().SendQuickCancelRequest(AllOrders()), 1);
    EXPECT_EQ(WaitFor(2060, 1).size(), 1u);
    // Pumping first makes sure that a notice that was wrongly posted would be among the recorded
    // messages.
    platform::PumpMessages();
    for (const RecordedMsg& m : hidden.received) EXPECT_NE(m.msg, static_cast<UINT>(WM_USER + 266));
    gApp.UnregisterWindow(WT_ORDER_WINDOW, &hidden);
}

// ---- scope of a quick cancellation ----

struct ScopeCase {
    const char* name;
    const char* id;
    const char* password;
    int16_t addType;  // -1: a user of the host's table
    int16_t branch;   // the user's own branch
    // The branch and user the host must receive when the form asks for branch 2 and user 26.
    int16_t wireBranch;
    int32_t wireUser;
};

class QuickCancelScopeTest : public HostRequestTest, public ::testing::WithParamInterface<ScopeCase> {
protected:
    // Supplies the logon of the current row, so the same test body runs once for each user type.
    LogonUser User() const override {
        const ScopeCase& c = GetParam();
        return {c.id, c.password, c.addType, c.branch, "SCOPE USER"};
    }
};

// The form names branch 2 and user 26: a dealer reaches only the own orders whatever the form
// says, a branch manager any user of the own branch, a corporate manager both. What goes is within
// the user's scope, so the host, which refuses anything outside it, takes it: the answers reach
// the order window without an error.
TEST_P(QuickCancelScopeTest, BranchAndUserComeFromTheFormOnlyAsFarAsTheUserTypeReaches) {
    const ScopeCase& c = GetParam();
    CFakeFrame orderWindow;
    orderWindow.visible = false;
    gApp.RegisterWindow(WT_ORDER_WINDOW, &orderWindow);
    // Looks through the messages recorded by the order window for an answer with the given code
    // and returns its error code. The error starts at -1 and keeps that value when no answer
    // comes, so a timeout fails the comparison with 0.
    auto answer = [&](int16_t code) {
        int16_t error = -1;
        PumpUntil([&] {
            for (const RecordedMsg& m : orderWindow.received) {
                // Guards the reads at 10 and 12 below: anything that is not host data, or is
                // shorter than 40 bytes, is passed over.
                if (m.msg != WM_HOST_DATA || m.data.size() < 40) continue;
                int16_t got = 0;
                // Copied bytewise in the machine's own order, since the data reaching the window
                // is not read high byte first as the bodies at the host are.
                std::memcpy(&got, m.data.data() + 10, 2);
                if (got != code) continue;
                std::memcpy(&error, m.data.data() + 12, 2);
                return true;
            }
            return false;
        });
        return error;
    };
    ORDER_INFO one = OneContract();
    Put(one.cBranchId, "2");
    Put(one.cTraderId, "26");
    Bytes r = SentBy(1730, [&] { EXPECT_EQ(Helper().SendQuickCancelPreview(one), 1); });
    // With branch 2 and user 26 in the form, the dealer's request carries 1 and 25, the branch
    // manager's 1 and 26, and the corporate manager's 2 and 26.
    EXPECT_EQ(Be16(r, 86), c.wireBranch);
    EXPECT_EQ(Be32(r, 88), c.wireUser);
    EXPECT_EQ(answer(1731), 0);
    // The cancellation starts from the full wildcard selection, unlike the preview above, so the
    // scope rule is tried with and without a named contract.
    ORDER_INFO s = AllOrders();
    Put(s.cBranchId, "2");
    Put(s.cTraderId, "26");
    r = SentBy(2060, [&] { EXPECT_EQ(Helper().SendQuickCancelRequest(s), 1); });
    EXPECT_EQ(Be16(r, 166), c.wireBranch);
    EXPECT_EQ(Be32(r, 168), c.wireUser);
    EXPECT_EQ(answer(2061), 0);
    gApp.UnregisterWindow(WT_ORDER_WINDOW, &orderWindow);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    UserTypes, QuickCancelScopeTest,
    ::testing::Values(ScopeCase{"dealer", "25", "Deal@025", -1, 1, 1, 25},
                      ScopeCase{"branch_manager", "50", "Brmg@050", 5, 1, 1, 26},
                      ScopeCase{"corporate_manager", "20", "Corp@020", -1, 1, 2, 26}),
    [](const ::testing::TestParamInfo<ScopeCase>& info) { return std::string(info.param.name); });

// ---- spread and multi-leg requests ----

TEST_F(HostRequestTest, ASpreadRequestReachesTheHostTurnedWithItsSelfTradeBitAndNumber) {
    const testhost::ContractLine& first = Line("FUTIDX", "ALPHA", 0);
    const testhost::ContractLine& second = Line("FUTIDX", "ALPHA", 1);
    const testhost::ContractLine& third = Line("FUTIDX", "ALPHA", 2);
    for (int stp : {1, 0}) {
        SCOPED_TRACE(stp);
        // The client's setting and the host's expectation must change together; otherwise the host
        // would judge the request by the wrong self-trade setting.
        gApp.m_nStpDefault = stp;
        host.ExpectSelfTradePrevention(25, stp == 1);
        MULTILEG_ORDER_REC w = MultiLeg(0);
        // An order flag of 1 becomes 0x02 in the byte at 218. Self-trade prevention adds 0x10,
        // giving 0x12, and setting it must not wipe the first bit.
        w.iOrderFlagWord = 1;
        const int32_t before = gApp.m_nOrderSequence.load();
        const Bytes r = SentBy(2100, [&] { EXPECT_EQ(SendMultiLeg(w), 0); });
        ASSERT_EQ(r.size(), 480u);
        EXPECT_EQ(Be16(r, 38), 480);
        EXPECT_EQ(r[218], stp == 1 ? 0x12 : 0x02);  // the order-flag bit stays
        EXPECT_EQ(Be32(r, 220), before + 1);
        EXPECT_EQ(Be32(r, 54), first.token);
        EXPECT_EQ(Be32(r, 74), first.expiry);
        EXPECT_EQ(Be32(r, 78), -1);
        EXPECT_EQ(Be16(r, 116), 1);
        EXPECT_EQ(Be16(r, 118), 1);
        EXPECT_EQ(Be32(r, 128), 100);
        EXPECT_EQ(Be32(r, 132), 100);
        EXPECT_EQ(Be16(r, 166), 1);
        EXPECT_EQ(Be32(r, 168), 25);
        EXPECT_EQ(Be16(r, 214), 2);
        // The price difference in hundredths: 0.05 gives 5. It has a field of its own after the
        // first leg.
        EXPECT_EQ(Be32(r, 316), 5);
        EXPECT_EQ(Be32(r, 320), second.token);
        EXPECT_EQ(Be32(r, 340), second.expiry);
        EXPECT_EQ(Be32(r, 344), -1);
        EXPECT_EQ(Be16(r, 360), 2);
        EXPECT_EQ(Be32(r, 370), 100);
        EXPECT_EQ(Be32(r, 374), 100);
        // The flag words stay as the builder wrote them, low byte first: DAY.
        for (int at : {164, 394}) EXPECT_EQ(r[at], 0x08) << at;
        EXPECT_EQ(gApp.m_nOrderSequence.load(), before + 1);
        // Numbers are stored ahead in blocks, so the stored value may be higher than the one just
        // used but must not fall below it, or a number could be given out twice after a restart.
        EXPECT_GE(StoredSequence(), before + 1);  // within the stored block
    }
    // A 3L order: its third leg and every leg's price.
    const Bytes r = SentBy(2104, [&] { EXPECT_EQ(SendMultiLeg(MultiLeg(3)), 0); });
    // Leg prices go in hundredths as well: 100.00, 100.50 and 99.50 arrive as 10000, 10050 and
    // 9950.
    EXPECT_EQ(Be32(r, 140), 10000);
    EXPECT_EQ(Be32(r, 382), 10050);
    // The third leg repeats the second leg's layout 80 bytes further on: token at 320 and 400,
    // expiry at 340 and 420, side at 360 and 440, price at 382 and 462.
    EXPECT_EQ(Be32(r, 400), third.token);
    EXPECT_EQ(Be32(r, 420), third.expiry);
    EXPECT_EQ(Be16(r, 440), 1);
    EXPECT_EQ(Be32(r, 450), 100);
    EXPECT_EQ(Be32(r, 454), 100);
    EXPECT_EQ(Be32(r, 462), 9950);
    EXPECT_EQ(host.LastFault(), "");
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

// Order mode 2 modifies (2118, the modification flag and volumes), 1 cancels (2106); the host
// answers each as what it is.
TEST_F(HostRequestTest, OrderModeTwoModifiesAndOneCancels) {
    host.ExpectSelfTradePrevention(25, gApp.m_nStpDefault == 1);
    // A day spread, which the host keeps (a combination is immediate-or-cancel).
    ASSERT_EQ(SendMultiLeg(MultiLeg(0)), 0);
    // The number is given by the host, and both requests below must name it, so the order has to
    // be on the host's book first.
    ASSERT_TRUE(PumpUntil([&] { return host.SpreadOrderNumbers().size() == 1; }));
    const double number = host.SpreadOrderNumbers()[0];
    // The modification comes first because the cancellation removes the order. In a modification
    // the second leg's volume follows the first leg's new 150 and its other quantity is 0; a
    // cancellation leaves both at the leg's own 100.
    struct Case {
        int32_t mode;
        int16_t code;
        uint8_t flagHigh;
        int32_t secondLeft;
        int32_t secondVolume;
        std::vector<int16_t> answers;
    } cases[] = {{2, 2118, 0x10, 0, 150, {2119, 2136}}, {1, 2106, 0x00, 100, 100, {2130}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MULTILEG_ORDER_REC w = MultiLeg(0);
        w.lAction = c.mode;
        w.dOrderNumber = number;
        // Only the first leg is changed and the second keeps 100, so a 150 in the second leg's
        // volume must have come from the first.
        w.Legs[0].lQuantity = 150;
        // Answers are counted from here, so those to earlier requests do not enter the comparison.
        const size_t before = host.OrderMessages().size();
        const Bytes r = SentBy(c.code, [&] { EXPECT_EQ(SendMultiLeg(w), 0); });
        ASSERT_EQ(r.size(), 480u);
        // Each of the three legs has a flag word, the unused third one included. The low byte
        // comes first and keeps DAY; the modification flag goes in the high byte.
        for (int at : {164, 394, 474}) {
            EXPECT_EQ(r[at], 0x08) << at;
            EXPECT_EQ(r[at + 1], c.flagHigh) << at;
        }
        EXPECT_EQ(ReadBE64(r.data() + 98), std::bit_cast<uint64_t>(w.dOrderNumber));
        EXPECT_EQ(Be32(r, 128), 150);
        EXPECT_EQ(Be32(r, 370), c.secondLeft);
        EXPECT_EQ(Be32(r, 374), c.secondVolume);
        ASSERT_TRUE(host.WaitForOrderMessages(before + c.answers.size(), 20000));
        std::vector<int16_t> codes;
        const auto messages = host.OrderMessages();
        // The codes are compared in order of arrival, so an extra or swapped answer fails too: a
        // modification gives 2119 and then 2136, a cancellation just 2130.
        for (size_t i = before; i < messages.size(); ++i) codes.push_back(messages[i].Code());
        EXPECT_EQ(codes, c.answers);
    }
    EXPECT_TRUE(host.SpreadOrderNumbers().empty());
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

// One counter for order and spread requests: each posted request takes the next number, a post
// that fails uses none up, and the number is stored as it goes.
TEST_F(HostRequestTest, OrderAndSpreadRequestsShareOneRisingNumber) {
    const int32_t before = gApp.m_nOrderSequence.load();
    ORDER_INFO o = FuturesOrder();
    // The order, the spread and the second order take before + 1, + 2 and + 3. The failed spread
    // takes none, so the last one gets + 4.
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    ASSERT_EQ(SendMultiLeg(MultiLeg(2)), 0);
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    EXPECT_GE(StoredSequence(), before + 3);  // within the stored block

    // The channel window is gone for a moment: the spread is not sent and its number not used.
    CWnd* channel = gApp.GetChannelWindow(1);
    ASSERT_NE(channel, nullptr);
    // Without a channel window the post has nowhere to go. The pointer is kept and put back so
    // that the last spread can be sent.
    gApp.SetChannelWindow(1, nullptr);
    EXPECT_NE(SendMultiLeg(MultiLeg(2)), 0);
    gApp.SetChannelWindow(1, channel);
    EXPECT_EQ(gApp.m_nOrderSequence.load(), before + 3);
    EXPECT_GE(StoredSequence(), before + 3);  // within the stored block
    ASSERT_EQ(SendMultiLeg(MultiLeg(3)), 0);

    // The 2104 is sent last, so once it has arrived the requests before it are there as well.
    PumpUntil([&] { return Of(2104).size() == 1; });
    std::vector<int32_t> numbers;
    // The size is checked against 224 before the four bytes of the number at 220 are read. The
    // list keeps the order of arrival, so the comparison proves the numbers rise on the wire too.
    for (const auto& f : host.Received())
        if (f.body.size() >= 224 && (f.Code() == 2000 || f.Code() == 2102 || f.Code() == 2104))
            numbers.push_back(Be32(f.body, 220));
    EXPECT_EQ(numbers, (std::vector<int32_t>{before + 1, before + 2, before + 3, before + 4}));
    EXPECT_GE(StoredSequence(), before + 4);  // within the stored block
    EXPECT_EQ(host.LastFault(), "");
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

TEST_F(HostRequestTest, WithoutCreditASpreadQueuesBehindTheOrdersAndGoesWithTheNextNumber) {
    CCreditDrain drain;
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(0));
    ASSERT_TRUE(PumpUntil([&] { return drain.credits == 1 && gApp.m_Utility.GetSendCredit(1) == 0; }));
    host.ClearReceived();
    const int32_t before = gApp.m_nOrderSequence.load();
    ORDER_INFO o = FuturesOrder();
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    ASSERT_EQ(SendMultiLeg(MultiLeg(2)), 0);
    // Unlike the inquiries, which wait in the channel, orders and spreads without credit wait in
    // the helper's pending queue.
    EXPECT_EQ(Helper().GetPendingQueue().GetCount(), 2);
    EXPECT_GE(StoredSequence(), before + 2);  // within the stored block

    ASSERT_TRUE(host.SendCredit(5));
    const std::vector<Bytes> spreads = WaitFor(2102, 1);
    ASSERT_EQ(spreads.size(), 1u);
    // No separate wait is needed: the order stood ahead of the spread in the queue, so it must
    // have arrived once the spread has.
    ASSERT_EQ(Of(2000).size(), 1u);
    EXPECT_EQ(Be32(Of(2000)[0], 220), before + 1);
    EXPECT_EQ(Be32(spreads[0], 220), before + 2);
}

// ---- trade modifications ----

TEST_F(HostRequestTest, TradeChangeBitsFollowTheSideKind) {
    // A trade's two parties: account, participant, position flag and cover flag of each.
    auto trade = [](const char* a1, const char* a2, const char* p1, const char* p2, char flag) {
        ORDER_INFO t{};
        Put(t.cAccountNumber, a1);
        Put(t.cOpAccountNumber, a2);
        Put(t.cTradeParticipant1, p1);
        Put(t.cTradeParticipant2, p2);
        t.cOpenClose = t.cTradeChar1 = flag;
        t.cCoverUncover = t.cTradeChar2 = flag == 'O' ? 'U' : 'C';
        return t;
    };
    ORDER_INFO current = trade("CLIENTA", "CLIENTB", "PARTA", "PARTB", 'O');
    const ORDER_INFO everything = trade("CLIENTC", "CLIENTD", "PARTC", "PARTD", 'C');
    ORDER_INFO participantOnly = current;
    Put(participantOnly.cTradeParticipant2, "PARTD");
    // Side 1 owns the even bits (0x55), side 2 the odd ones (0xAA), and side 3 both (0xFF). The
    // second participant is bit 0x08, an odd one, so changing it shows up for side 3 but gives
    // 0x00 for side 1.
    struct Case {
        int16_t side;
        const ORDER_INFO* changed;
        uint8_t bits;
    } cases[] = {
        {1, &everything, 0x55}, {2, &everything, 0xAA}, {3, &everything, 0xFF},
        {3, &participantOnly, 0x08}, {1, &participantOnly, 0x00}, {3, &current, 0x00},
    };
    // Raised before use, so the six rounds record trades 501 to 506, each under a key of its own.
    int32_t number = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        current.iTradeSide = c.side;
        current.lTradeNumber = ++number;
        Helper().RecordTradeChangeFlags(current, *c.changed);
        // 0xEE is no expected result, so Take has to write the value itself, even for a trade
        // without changes, which still gets an entry with 0x00.
        uint8_t bits = 0xEE;
        ASSERT_TRUE(gApp.m_TradeChangeMap.Take(number, &bits));
        EXPECT_EQ(bits, c.bits);
    }
    // A second modification of a trade replaces the bits of the first.
    current.iTradeSide = 3;
    // The trade number is still 506 from the last round. Recording 0xFF and then 0x08 must give
    // 0x08: had the bits been joined, 0xFF would remain.
    Helper().RecordTradeChangeFlags(current, everything);
    Helper().RecordTradeChangeFlags(current, participantOnly);
    uint8_t bits = 0;
    ASSERT_TRUE(gApp.m_TradeChangeMap.Take(number, &bits));
    EXPECT_EQ(bits, 0x08);
    // Each Take removes the entry it returns, so the map is empty once every recorded trade has
    // been taken.
    EXPECT_EQ(gApp.m_TradeChangeMap.Count(), 0u);
}

}  // namespace
}  // namespace orderstest
