// An order entry suite whose window validates and sends as the terminal's does: the host order
// interface installed before the logon, a logon onto traded futures, and a dealer whose orders go
// without the Confirm key (a PRO PAN set). The host's new-order requests are at hand.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "orders/othosthelperfo.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "wire/orderrequest.h"

namespace oetest {

template <class Base>
class LiveOrderEntry : public Base {
protected:
    void SetUp() override {
        this->logOnAtStart = false;
        // The host order interface the terminal makes at start-up, before its message threads.
        COTHostHelperFO::Install();
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        // A suite that logs on by itself has done so with its own market.
        if (gApp.m_bLoggedOn != 1) {
            ASSERT_TRUE(this->UseTradedFutures());
            ASSERT_TRUE(this->LogOn());
            platform::ClearMessageBoxRecords();
            QApplication::setActiveWindow(this->main->MainWindow());
        }
        gApp.m_bOrderConfirmation = 0;
        gApp.m_strProPan = "PROPAN0001";
        OrderEntryFixture::Order()->live = true;
        this->host.ClearReceived();
    }
    void TearDown() override {
        if (OrderEntryFixture::Order() != nullptr) OrderEntryFixture::Order()->live = false;
        this->host.SetAutoCredit(true);
        // After the message threads, which may still be taking the host's answers.
        Base::TearDown();
        DeleteOTHostHelperFO();
    }
    // The new-order requests (2000) the host has read so far.
    std::vector<testhost::Bytes> NewOrders() const {
        std::vector<testhost::Bytes> out;
        for (const testhost::ReceivedFrame& f : this->host.Received())
            if (f.Code() == 2000 && f.body.size() == static_cast<size_t>(orderreq::kLength)) out.push_back(f.body);
        return out;
    }
};

}  // namespace oetest
