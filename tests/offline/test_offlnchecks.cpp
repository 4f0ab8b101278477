// The checks of offline order lines, against the local database of a real logon: the column checks
// of a regular and a spread line step by step, the price texts, the good-till dates, the checks
// against the contract, and the codes' texts.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "offline/offlnordhelper.h"
#include "tests/offline/offline_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace {

using namespace orderstest;

// Blanks the whole column before copying, so a shorter text leaves no remains of the old value and
// an empty text clears the column. A longer text is cut at the width. For example, "-5" in the
// 13-character price column leaves "-5" and 11 blanks. No terminator is written, and the caller
// must keep offset plus width inside the record.
void Set(void* line, int offset, int width, const std::string& text) {
    char* l = static_cast<char*>(line);
    std::memset(l + offset, ' ', static_cast<size_t>(width));
    std::memcpy(l + offset, text.data(), std::min(text.size(), static_cast<size_t>(width)));
}

// Returns exactly `width` bytes, with padding and NUL bytes included, so the tests can tell a
// blanked column from a zeroed one.
std::string At(const void* line, int offset, int width) {
    return {static_cast<const char*>(line) + offset, static_cast<size_t>(width)};
}

// Today plus `days` as "DDMMMYYYY".
std::string DayText(int days) {
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    // The date text is turned back into seconds so that whole days of 86400 seconds can be added
    // to it. A negative count gives a past date, as DayText(-1) does.
    const int32_t t =
        CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, today, &h, &mi, &s, nullptr));
    char text[16] = {};
    CUtility::SecondsToDateText(t + days * 86400, text);
    return text;
}

// Gives the tests lines that pass the checks, built through the helper's own Add methods. Each
// case then overwrites a few columns of such a line, so a refusal comes from those columns and not
// from the rest of the line.
class OfflineChecksTest : public OrderHostTest {
protected:
    // A client day order of 100 at 100.00 on the first futures, as a line of the file.
    OFF_LINE_ORDER_FO GoodLine() {
        ORDER_INFO o = NewClientOrder(Futures());
        // These optional texts are emptied so that the cases start from unfilled columns. A case
        // that needs a trigger or a minimum fill writes it itself.
        Put(o.cParticipant, "");
        Put(o.cMinFillQty, "");
        Put(o.cTriggerPrice, "");
        Put(o.cOERemarks, "");
        o.cCoverUncover = 'U';
        COfflnOrdHelperFO maker;
        maker.AddOrderLine(o, -1);
        // The line is returned by value because `maker`, which owns the list, ends with this
        // method.
        return maker.Lines()[0];
    }

    SPD_OFF_LINE_ORDER GoodSpreadLine() {
        // Both legs come from the test market as pointers, so the market must be loaded before
        // this is called.
        const auto [near, far] = offlinetest::SpreadLegs(m_market);
        COfflnOrdHelperFO maker;
        maker.AddSpreadLine(offlinetest::SpreadRecord(*near, *far, "CLIENT1", 100), -1);
        return maker.SpreadLines()[0];
    }

    // CLIENT1 gets a PAN and CLIENT2 an empty one, which lets the tests tell a client without a
    // PAN from one that is not stored at all. The ASSERT macro needs a void method, and its
    // failure leaves only this method, not the calling test.
    void AddClients() {
        ASSERT_EQ(db->RestoreClients({offlinetest::InventedClient("CLIENT1", "ABCDE1234F"),
                                      offlinetest::InventedClient("CLIENT2", "")}),
                  0);
    }

    // One column to overwrite: its zero-based byte offset in the record, its width without the
    // separator, and the new text.
    struct Change {
        int offset, width;
        std::string text;
    };
    struct Case {
        const char* name;
        // Applied in the order given. An empty list leaves the good line as it is.
        std::vector<Change> changes;
        int code;  // 0: passes
    };
    // The good line with the case's changes.
    template <typename Line>
    static Line Changed(Line line, const Case& k) {
        // `line` is a copy, so the good line stays usable for the next case.
        for (const Change& c : k.changes) Set(&line, c.offset, c.width, c.text);
        return line;
    }
};

// Each column check of a regular line in its order; the first failure names its code.
TEST_F(OfflineChecksTest, RegularLineColumnsAreCheckedInOrder) {
    // Zero here makes the market refuse GTC, which the GTC case expects. The end of the test sets
    // 10 and the same duration then passes.
    gApp.m_MarketSession[1].m_nSystemParams[0] = 0;
    const std::string longText(13, '1');
    // Most cases break one column. The X case breaks three, at offsets 14, 18 and 23, and expects
    // 18011, the code of the first, so moving that check behind the book or side check would fail
    // it. The good line is a client's with an account, which is why changing only pro/client to 1
    // is refused with 18009, and so is blanking only the account.
    const Case cases[] = {
        {"good", {}, 0},
        {"X open/close before all else", {{14, 1, "X"}, {18, 2, "0"}, {23, 2, "9"}}, 18011},
        {"cover/uncover", {{16, 1, "A"}}, 18012},
        {"book 0", {{18, 2, "0"}}, 18004},
        {"book 4", {{18, 2, "4"}}, 18004},
        {"MIT flag on a regular lot", {{21, 1, "1"}}, 18018},
        {"MIT flag on stop loss", {{18, 2, "3"}, {21, 1, "1"}}, 0},
        {"side 3", {{23, 2, "3"}}, 18005},
        {"GTC while the market forbids it", {{70, 2, "2"}}, 18006},
        {"day with a date", {{70, 2, "1"}, {73, 11, "5"}}, 18006},
        {"duration 6", {{70, 2, "6"}}, 18006},
        {"terms 3", {{85, 2, "3"}}, 1573},
        {"minimum fill with a letter", {{88, 9, "1A"}}, 1581},
        {"no price", {{98, 13, ""}}, 1593},
        {"two points", {{98, 13, "12.3.4"}}, 1615},
        {"inner minus", {{98, 13, "1-2"}}, 1615},
        {"lone point", {{98, 13, "."}}, 1615},
        {"thirteen characters", {{98, 13, longText}}, 1615},
        {"market in mixed case", {{98, 13, "mKt"}}, 0},
        {"negative price", {{98, 13, "-5"}}, 0},
        {"10000000", {{98, 13, "10000000"}}, 1615},
        {"9999999.99", {{98, 13, "9999999.99"}}, 0},
        {"bad trigger", {{112, 13, "1.2.3"}}, 18008},
        {"no quantity", {{126, 9, ""}}, 1566},
        {"quantity with a letter", {{126, 9, "1O0"}}, 1616},
        {"disclosed with a letter", {{136, 9, "x"}}, 18007},
        {"PRO with an account", {{159, 2, "1"}}, 18009},
        {"client without an account", {{162, 10, ""}}, 18009},
        {"pro/client 3", {{159, 2, "3"}}, 18009},
        {"no order type", {{198, 2, ""}}, 18020},
        {"order type 2", {{198, 2, "2"}}, 18020},
        {"COL order", {{198, 2, "1"}}, 0},
    };
    const OFF_LINE_ORDER_FO good = GoodLine();
    // One helper serves all the cases, so a passing line must also reset the code left by the case
    // before it: the stop-loss MIT case expects 0 right after a case that ended with 18018.
    COfflnOrdHelperFO helper;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh copy is needed for each case because the validation writes into the line it is
        // given.
        OFF_LINE_ORDER_FO line = Changed(good, k);
        EXPECT_EQ(helper.ValidateOrderLine(line), k.code == 0 ? 1 : 0);
        EXPECT_EQ(helper.m_nErrorCode, k.code);
    }
    // GTC once the market allows it.
    gApp.m_MarketSession[1].m_nSystemParams[0] = 10;
    OFF_LINE_ORDER_FO gtc = good;
    Set(&gtc, 70, 2, "2");
    EXPECT_EQ(helper.ValidateOrderLine(gtc), 1);
}

// Surplus decimals are cut in the column without a refusal; a passed line has its remarks cleared.
TEST_F(OfflineChecksTest, SurplusPriceDecimalsAreBlankedInTheLine) {
    COfflnOrdHelperFO helper;
    OFF_LINE_ORDER_FO line = GoodLine();
    // The third decimal is cut, not rounded: 123.456 becomes 123.45 and not 123.46, with the freed
    // position filled by a blank.
    Set(&line, 98, 13, "123.456");
    Set(&line, 173, 24, "SOME REMARK");
    ASSERT_EQ(helper.ValidateOrderLine(line), 1);
    EXPECT_EQ(At(&line, 98, 13), "123.45       ");
    // The remarks are cleared to NUL bytes, not blanks, unlike the price column above.
    EXPECT_EQ(At(&line, 173, 24), std::string(24, '\0'));
    ORDER_INFO order{};
    // The conversion runs after the validation, so the order takes the shortened price, without
    // its trailing blanks.
    COfflnOrdHelperFO::OrderLineToOrderInfo(line, &order);
    EXPECT_STREQ(order.cPrice, "123.45");
    EXPECT_STREQ(order.cOERemarks, "");

    SPD_OFF_LINE_ORDER spread = GoodSpreadLine();
    Set(&spread, 162, 13, "1.5678");
    // The price difference is checked on its own here, without the rest of the spread line's
    // checks. Two surplus digits go at once: 1.5678 becomes 1.56.
    EXPECT_EQ(helper.CheckPriceDifferenceText(spread), 1);
    EXPECT_EQ(At(&spread, 162, 13), "1.56         ");
}

// The checks of a converted line: good-till dates against today and the expiry, disclosed
// quantity, IOC on MT, and the trigger against the limit.
TEST_F(OfflineChecksTest, ConvertedLinesAreCheckedAgainstTheContractAndToday) {
    char expiry[16] = {};
    // One day past the first futures' expiry, for the case that must be refused with 1687.
    CUtility::FormatDateTime(Futures().expiry + 86400, expiry, nullptr);
    // GT days 1 gets the same code as GTD today, so the count includes today and 5 is a valid
    // value. The trigger cases work against the good line's buy limit of 100.00: a buy trigger of
    // 101 lies above it and gives 538, and a sell trigger of 99 lies below it and gives 539. The
    // same buy trigger passes on an MT line, and at MKT, where there is no limit to compare with.
    const Case cases[] = {
        {"good", {}, 0},
        {"GTD today", {{70, 2, "4"}, {73, 11, DayText(0)}}, 1570},
        {"GTD tomorrow", {{70, 2, "4"}, {73, 11, DayText(1)}}, 0},
        {"GTD yesterday", {{70, 2, "4"}, {73, 11, DayText(-1)}}, 1450},
        {"GTD in 20 days", {{70, 2, "4"}, {73, 11, DayText(20)}}, 1372},
        {"GTD after expiry", {{70, 2, "4"}, {73, 11, expiry}}, 1687},
        {"GTD with a one-digit day", {{70, 2, "4"}, {73, 11, "5JAN2025"}}, 1757},
        {"GTD month in lower case", {{70, 2, "4"}, {73, 11, "15Jan2025"}}, 1669},
        {"GTD day 32", {{70, 2, "4"}, {73, 11, "32JAN2032"}}, 1668},
        {"GT days 1", {{70, 2, "3"}, {73, 11, "1"}}, 1570},
        {"GT days 5", {{70, 2, "3"}, {73, 11, "5"}}, 0},
        {"disclosed above quantity", {{126, 9, "50"}, {136, 9, "100"}}, 5074},
        {"MT with IOC", {{18, 2, "3"}, {21, 1, "1"}, {70, 2, "5"}}, 18002},
        {"stop-loss buy trigger above limit", {{18, 2, "3"}, {112, 13, "101"}}, 538},
        {"the same as MT", {{18, 2, "3"}, {21, 1, "1"}, {112, 13, "101"}}, 0},
        {"stop-loss sell trigger below limit", {{18, 2, "3"}, {23, 2, "2"}, {112, 13, "99"}}, 539},
        {"stop-loss at market", {{18, 2, "3"}, {98, 13, "MKT"}, {112, 13, "101"}}, 0},
        {"futures with an option type", {{67, 2, "CE"}}, 1651},
    };
    const OFF_LINE_ORDER_FO good = GoodLine();
    COfflnOrdHelperFO helper;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OFF_LINE_ORDER_FO line = Changed(good, k);
        ORDER_INFO order{};
        // The check takes both forms of the order, the raw columns and the converted record, so
        // the two must come from the same changed line.
        COfflnOrdHelperFO::OrderLineToOrderInfo(line, &order);
        // Cleared by hand because this check is called without the column validation before it; a
        // code from the previous case must not be read as this one's result.
        helper.m_nErrorCode = 0;
        EXPECT_EQ(helper.CheckLineAgainstContract(line, order), k.code == 0 ? 1 : 0);
        EXPECT_EQ(helper.m_nErrorCode, k.code);
    }
}

// Each column check of a spread line; a client line needs a PAN in the client master.
TEST_F(OfflineChecksTest, SpreadLineColumnsAreCheckedInOrder) {
    // Must come before the cases run: the good line's account CLIENT1 passes only with its PAN
    // stored.
    AddClients();
    // The price belongs in the difference column at offset 162, so a price in either leg is
    // refused, as is a quantity in leg 2. Leg 1 buys, so setting leg 2's side to 1 makes both legs
    // buy and gives 16633. A client without a PAN and an unknown client share 18237, while CL-1,
    // also unknown, is refused earlier for its dash with 18305.
    const Case cases[] = {
        {"good", {}, 0},
        {"duration 3", {{14, 2, "3"}}, 18006},
        {"terms 2", {{17, 2, "2"}}, 1573},
        {"order type with a letter", {{228, 2, "A"}}, 18020},
        {"leg 1 open/close", {{20, 1, "X"}}, 18011},
        {"leg 1 cover/uncover", {{22, 1, "X"}}, 18012},
        {"leg 1 side", {{24, 2, "3"}}, 18005},
        {"no quantity", {{81, 9, ""}}, 1566},
        {"quantity with a letter", {{81, 9, "1O"}}, 1616},
        {"leg 1 price", {{70, 10, "5"}}, 1615},
        {"leg 2 side", {{95, 2, "0"}}, 18050},
        {"leg 2 quantity", {{152, 9, "100"}}, 18053},
        {"leg 2 price", {{141, 10, "5"}}, 18052},
        {"no price difference", {{162, 13, ""}}, 18051},
        {"both sides buy", {{95, 2, "1"}}, 16633},
        {"PRO with an account", {{176, 2, "1"}}, 18009},
        {"PRO without an account", {{176, 2, "1"}, {179, 10, ""}}, 0},
        {"account with a dash", {{179, 10, "CL-1"}}, 18305},
        {"account without a PAN", {{179, 10, "CLIENT2"}}, 18237},
        {"account not in the client master", {{179, 10, "CLIENT9"}}, 18237},
    };
    const SPD_OFF_LINE_ORDER good = GoodSpreadLine();
    COfflnOrdHelperFO helper;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SPD_OFF_LINE_ORDER line = Changed(good, k);
        EXPECT_EQ(helper.ValidateSpreadLine(line), k.code == 0 ? 1 : 0);
        EXPECT_EQ(helper.m_nErrorCode, k.code);
    }
    EXPECT_EQ(COfflnOrdHelperFO::GetAccountPan("CLIENT1"), "ABCDE1234F");
}

TEST_F(OfflineChecksTest, CodesHaveTheirTexts) {
    struct Text {
        int code;
        const char* regular;
        const char* spread;
    };
    // The same code can read differently for the two kinds of line, as 1615 does, and an empty
    // string means the code has no text there. The texts are compared exactly, including the tab
    // and the trailing blank. The first literal is split after \xA0 because the hex escape would
    // otherwise take the following "c" as another digit.
    const Text texts[] = {
        {534, "AON\xA0" "condition not valid", ""},
        {18002, "Immediate OR Cancel\tentry not allowed", ""},
        {18064, "Order price is away from reference price.", ""},
        {18237, "PAN ID is not associated with Account Number", "PAN ID is not associated with Account Number"},
        {16695, "The Account is debarred from trading for the ", "The Account is debarred from trading for the "},
        {1615, "Invalid price format for this Contract type", "Invalid 1st leg price"},
        {18053, "", "Invalid 2nd leg qunatity"},
        {518, "Trading member not eligible in normal market", ""},
        {1668, "", ""},
        {1372, "", ""},
    };
    COfflnOrdHelperFO helper;
    COfflnOrdHelper& abstract = helper;  // the list page's own view of it
    for (const Text& t : texts) {
        SCOPED_TRACE(t.code);
        EXPECT_EQ(abstract.GetErrorText(t.code), t.regular);
        EXPECT_EQ(COfflnOrdHelperFO::GetSpreadErrorText(t.code), t.spread);
    }
    // A message id with an entry in the mapping is replaced by its error code, such as 513 by
    // 18064. An id without one is passed on unchanged, as 777 shows.
    for (const auto& [id, code] : std::vector<std::pair<int, int>>{{513, 18064}, {10066, 542}, {65320, 16695}, {777, 777}}) {
        helper.m_nMessageId = id;
        helper.MapMessageToErrorCode();
        EXPECT_EQ(helper.m_nErrorCode, code) << id;
    }
}

}  // namespace

namespace {

// A spread file's lines are checked as they load: a failing line is marked in its error column, in
// memory, in its display row and in the file, and loaded all the same.
TEST_F(OfflineChecksTest, SpreadLinesAreMarkedAtLoad) {
    AddClients();
    const ldb_client_info third = offlinetest::InventedClient("CLIENT3", "PQRST9876Z");
    // The member's own id entered as an account, with a PAN, so that only the own-id check refuses it.
    ldb_client_info own = third;
    std::strcpy(own.cAccountNumber, gApp.m_MarketSession[1].GetShared().strBrokerId.c_str());
    // This second restore must leave the clients of AddClients in place, since the good line still
    // needs CLIENT1.
    ASSERT_EQ(db->RestoreClients({third, own}), 0);
    // CLIENT3 has a PAN, so its line gets past the PAN check and is refused only for this record,
    // entered under the session's own member id.
    ldb_debarredcli_info debarred{};
    std::strcpy(debarred.cAccountNumber, "CLIENT3");
    std::strcpy(debarred.cMemberId, gApp.m_MarketSession[1].GetShared().strBrokerId.c_str());
    std::strcpy(debarred.cSymbol, "ALL");
    ASSERT_EQ(db->RestoreDebClients({debarred}), 0);
    gApp.m_bDebarredClients = 1;

    const SPD_OFF_LINE_ORDER good = GoodSpreadLine();
    const Case cases[] = {
        {"good", {}, 0},
        {"no PAN", {{179, 10, "CLIENT2"}}, 18237},
        {"debarred", {{179, 10, "CLIENT3"}}, 16695},
        {"PRO for another participant", {{176, 2, "1"}, {179, 10, ""}, {190, 12, "PX001"}}, 542},
        {"own member id as account", {{179, 10, gApp.m_MarketSession[1].GetShared().strBrokerId}}, 532},
    };
    std::string bytes;
    for (const Case& k : cases) {
        SPD_OFF_LINE_ORDER line = Changed(good, k);
        // The record's last byte is left out and three line-end characters are added. The error
        // column, 12 wide at offset 248, ends the text at 260, so each line takes 263 bytes in the
        // file.
        bytes += std::string(reinterpret_cast<const char*>(&line), sizeof line - 1) + "\r\r\n";
    }
    const std::filesystem::path file = root / "spdbasket.txt";
    offlinetest::SetFileBytes(file, bytes);
    COfflnOrdHelperFO helper;
    std::vector<SPD_OFFLN_DISPLAY> rows;
    // Refused lines do not change the result: the load still reports success and gives a row for
    // every line.
    ASSERT_EQ(helper.LoadSpreadFile(file.string(), rows), kOfflnLoaded);
    ASSERT_EQ(rows.size(), std::size(cases));
    // Read only after the load, because the load itself writes the marks into the file.
    const std::string after = offlinetest::FileBytes(file);
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        const std::string mark = cases[n].code == 0 ? "" : "ERR #" + std::to_string(cases[n].code);
        std::string padded = mark;
        // The column is fixed at 12 characters: "ERR #18237" takes 10 and gets two blanks, and a
        // passing line has 12 blanks.
        padded.resize(12, ' ');
        EXPECT_EQ(At(&helper.SpreadLines()[n], 248, 12), padded);
        EXPECT_EQ(std::string(rows[n].cRemark), padded);
        // Lines are found by their fixed length: the mark of the third line, n = 2, starts at 2 *
        // 263 + 248 = 774.
        EXPECT_EQ(after.substr(n * 263 + 248, 12), padded);
    }
}

// An account missing from the client master is offered for adding while the session asks for
// that check: Yes opens the client master with it, No or the check off does nothing.
TEST_F(OfflineChecksTest, AMissingAccountIsOfferedToTheClientMaster) {
    AddClients();
    offlinetest::CRecordingClientDialogs dialogs;
    // The dialogs object is local and is installed by address, so it has to be uninstalled before
    // the test returns.
    InstallClientDialogs(&dialogs);
    // Boxes may already have been recorded, so only those after this count are compared at the
    // end.
    const size_t before = BoxTexts().size();
    gApp.m_nOrderEntryDefault2[1] = 1;
    boxAnswer = IDYES;
    COfflnOrdHelperFO::OfferClientMasterEntry("CLIENT9");
    // CLIENT1 is in the client master, so no question is expected even though the answer would be
    // Yes.
    COfflnOrdHelperFO::OfferClientMasterEntry("CLIENT1");
    boxAnswer = IDNO;
    COfflnOrdHelperFO::OfferClientMasterEntry("CLIENT8");
    gApp.m_nOrderEntryDefault2[1] = 0;
    // The answer is Yes again, so that nothing happening for CLIENT7 can only come from the check
    // being off.
    boxAnswer = IDYES;
    COfflnOrdHelperFO::OfferClientMasterEntry("CLIENT7");
    InstallClientDialogs(nullptr);
    // Only CLIENT9 reaches the client master. The two boxes compared below belong to CLIENT9 and
    // CLIENT8, since the question is asked before the No is known.
    EXPECT_EQ(dialogs.masters, std::vector<std::string>{"1:CLIENT9"});
    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end()),
              (std::vector<std::string>{
                              "Account Number not present in the Client Master \n Add the Account Number in Client Master?",
                              "Account Number not present in the Client Master \n Add the Account Number in Client Master?"}));
}

}  // namespace
