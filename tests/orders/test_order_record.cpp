// A new order request's state as the order window reads it before any validation (the states a
// validation leaves are in test_validation.cpp).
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

TEST_F(OrderRecordTest, NewObjectComparesAccountsWithAnEmptyOriginal) {
    COrderFO order;
    EXPECT_EQ(order.IsAccountChanged(""), 0);
    EXPECT_EQ(order.IsAccountChanged("CLIENT1"), 1);
    // Braces leave the padding unset under some compilers: zero bytes throughout.
    ORDER_INFO zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&order.OriginalRecord(), &zero, sizeof zero), 0);
}

}  // namespace
