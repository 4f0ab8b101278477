// The order request's state as the order window reads it: the error text, the confirmation state
// and its prompt, the account comparison with the original order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orders/order.h"
#include "resources/resources.h"

namespace {

class OrderRecordTest : public ::testing::Test {
protected:
    void SetUp() override { resources::Install(); }
};

// Sets the confirmation state the way a passed validation leaves it, for the prompt table.
class StatedOrder : public COrderFO {
public:
    StatedOrder(int32_t state, int16_t book) {
        m_nConfirmState = state;
        m_Order.iBookType = book;
    }
};

TEST_F(OrderRecordTest, NewObjectHasNoErrorAndNoConfirmation) {
    COrderFO order;
    std::string text = "stale";
    int field = 99;
    EXPECT_EQ(order.GetErrorText(text, &field), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(field, -1);
    EXPECT_EQ(order.GetConfirmState(), -1);
    std::string prompt = "stale";
    EXPECT_EQ(order.GetConfirmPrompt(prompt), 0);
    EXPECT_EQ(prompt, "");
}

TEST_F(OrderRecordTest, PromptOfEachStateByBookType) {
    struct Case {
        int32_t state;
        int16_t book;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {kConfirmExplicit, kBookRegularLot, 1, "Press Confirm to confirm the Order."},
        {kConfirmExplicit, kBookStopLoss, 1, "Press Confirm to confirm the Order."},
        {kConfirmFreeze, kBookRegularLot, 2, "Order Qty will cause Freeze. Press Confirm."},
        {kConfirmFreeze, kBookSpecialTerms, 2, "Order Qty will cause Freeze. Press Confirm."},
        {kConfirmFreeze, kBookNegotiated, 2, "Order Qty will cause Freeze. Press Confirm."},
        {kConfirmFreeze, kBookStopLoss, 2, "Order Qty will cause Freeze on Triggering. Press Confirm."},
        {kConfirmFreeze, kBookMarketIfTouched, 2, "Order Qty will cause Freeze on Triggering. Press Confirm."},
        {kConfirmNone, kBookRegularLot, 0, ""},
    };
    for (const Case& c : cases) {
        StatedOrder order(c.state, c.book);
        std::string prompt = "stale";
        EXPECT_EQ(order.GetConfirmPrompt(prompt), c.result) << c.state << " book " << c.book;
        EXPECT_EQ(prompt, c.text) << c.state << " book " << c.book;
    }
}

TEST_F(OrderRecordTest, NewObjectComparesAccountsWithAnEmptyOriginal) {
    COrderFO order;
    EXPECT_EQ(order.IsAccountChanged(""), 0);
    EXPECT_EQ(order.IsAccountChanged("CLIENT1"), 1);
    ORDER_INFO zero{};
    EXPECT_EQ(std::memcmp(&order.OriginalRecord(), &zero, sizeof zero), 0);
}

}  // namespace
