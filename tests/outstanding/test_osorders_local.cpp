// The outstanding-orders model over the dealer's own order rows: dealer 25 logs on by keystrokes,
// sends his orders through the order helper, the host rests them and the row store keeps them;
// the model then pages them as window 28 asks.
#include "tests/outstanding/os_fixture.h"

using namespace ostest;

namespace {

class OsLocalPages : public OutstandingFixture {
protected:
    // Buys at 100.00 down, sells at 101.00 up, one rupee apart, 100 each, the first ones bigger.
    void PlaceBook(const testhost::ContractLine& c, int buys, int sells) {
        for (int i = 0; i < buys; ++i) Place(c, 1, std::to_string(100 - i) + ".00", 50 * (i + 1));
        for (int i = 0; i < sells; ++i) Place(c, 2, std::to_string(101 + i) + ".00", 50 * (i + 1));
    }
    static std::vector<std::string> Prices(int from, int to) {
        std::vector<std::string> out;
        for (int p = from; from <= to ? p <= to : p >= to; p += from <= to ? 1 : -1) out.push_back(std::to_string(p) + ".00");
        return out;
    }
    static std::vector<std::string> PriceTexts(const OUTSTANDING_PAGE& p, int side) {
        std::vector<std::string> out;
        for (const std::string& cell : Cells(p, side)) out.push_back(cell.substr(0, cell.find('/')));
        return out;
    }
};

}  // namespace

TEST_F(OsLocalPages, ThreeBuysAndNineSellsPageDownToTheEndOfTheList) {
    LogOn();
    if (HasFatalFailure()) return;
    PlaceBook(futures[0], 3, 9);
    Select(futures[0]);
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(model->IsHostMode());
    EXPECT_EQ(PriceTexts(page, 1), Prices(100, 98));
    EXPECT_EQ(PriceTexts(page, 2), Prices(101, 104));
    EXPECT_EQ(Cells(page, 1)[0], "100.00/50");
    EXPECT_EQ(page.dTotalBuy, 50 + 100 + 150);
    EXPECT_EQ(page.dTotalSell, 50.0 * 45);
    EXPECT_EQ(page.lMarketIndex, 1);

    struct Step {
        int key;
        int result;
        std::vector<std::string> buys, sells;
    } steps[] = {
        {kOsKeyPageDown, 0, Prices(100, 98), Prices(105, 108)},
        {kOsKeyPageDown, 0, Prices(100, 98), Prices(109, 109)},
        {kOsKeyPageDown, kOsEndOfList, Prices(100, 98), Prices(109, 109)},
        {kOsKeyHome, 0, Prices(100, 98), Prices(101, 104)},
        {kOsKeyHome, kOsFirstPage, Prices(100, 98), Prices(101, 104)},
        {kOsKeyEnd, 0, Prices(100, 98), Prices(106, 109)},
        {kOsKeyEnd, kOsEndOfList, Prices(100, 98), Prices(106, 109)},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        EXPECT_EQ(Key(s.key), s.result);
        EXPECT_EQ(PriceTexts(page, 1), s.buys);
        EXPECT_EQ(PriceTexts(page, 2), s.sells);
        EXPECT_EQ(page.dTotalSell, 50.0 * 45);
        EXPECT_EQ(changed, 0);
    }
}
