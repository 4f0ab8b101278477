// Request numbers as the dealer's orders carry them: a number goes only from a block whose mark is
// on the disk, an order whose block cannot be stored is not sent and the window says so, and a
// log-off and a new logon in the same terminal go on above every number sent.
#include <algorithm>
#include <string>
#include <vector>

#include "core/wire.h"
#include "tests/common/full_disk.h"
#include "tests/orderentry/live_order.h"
#include "wire/orderrequest.h"

namespace oetest {
namespace {

// The order entry suite over a database whose disk can fill.
using FullDiskEntry = WithFullDisk<OrderEntryFixture>;

class OrderNumbersTest : public LiveOrderEntry<FullDiskEntry> {
protected:
    // A PRO order of 10 AURIVA futures at 100.00, typed and sent with the keypad Enter (no
    // Confirm key: the suite's dealer needs none).
    bool EnterOrder() {
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA") || !ChooseIn(FLD_BOOKTYPE, "RL")) return false;
        TypeInto(FLD_QUANTITY, "10");
        TypeInto(FLD_PRICE, "100");
        TypeInto(FLD_PRICEDEC, "00");
        if (!ChooseIn(FLD_PROCLI, "PRO")) return false;
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        return true;
    }
    std::vector<int32_t> SentNumbers() const {
        std::vector<int32_t> out;
        for (const testhost::Bytes& r : NewOrders()) out.push_back(static_cast<int32_t>(ReadBE32(r.data() + orderreq::kSequence)));
        return out;
    }
    static std::string Centre() { return Order()->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString(); }
};

TEST_F(OrderNumbersTest, AnOrderWhoseNumberCannotBeStoredIsNotSentAndTheNextLogonGoesOnAboveEveryNumberSent) {
    // The first order of the session needs a block of numbers, and the disk is full.
    disk->full = true;
    ASSERT_TRUE(EnterOrder());
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 2; })) << Order()->GetState();
    disk->full = false;
    Settle();
    EXPECT_TRUE(NewOrders().empty());
    EXPECT_EQ(Centre(), "Communications has failed - Call Support");
    ASSERT_TRUE(EscapeOrder());

    // With room on the disk again the same order goes, numbered from a stored block.
    ASSERT_TRUE(EnterOrder());
    ASSERT_TRUE(PumpUntil([&] { return NewOrders().size() == 1; }));
    EXPECT_EQ(Order()->GetState(), 6);
    ASSERT_TRUE(EscapeOrder());
    const int32_t first = SentNumbers().front();
    int32_t stored = 0;
    ASSERT_EQ(gApp.m_pDB->GetUniqueSeqNo(&stored, 1), 0);
    EXPECT_GE(stored, first);

    // Logged off and on again in the same terminal: the next order is numbered above it.
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    QApplication::setActiveWindow(main->MainWindow());
    // The logon read the dealer's settings afresh: the suite's dealer again.
    gApp.m_bOrderConfirmation = 0;
    gApp.m_strProPan = "PROPAN0001";
    Order()->live = true;
    ASSERT_TRUE(EnterOrder());
    ASSERT_TRUE(PumpUntil([&] { return NewOrders().size() == 2; }));
    const std::vector<int32_t> numbers = SentNumbers();
    EXPECT_GT(numbers[1], numbers[0]);
    EXPECT_TRUE(host.OrderFaults().empty()) << host.OrderFaults().front();
}

}  // namespace
}  // namespace oetest
