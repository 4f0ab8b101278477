// The multi-leg window against the test host, ready to validate and send: the order helper
// installed, a second bullion contract a month after the first, two clients (one without a PAN),
// the PRO PAN set and confirmation on. Open() types a kind's legs in by keys; Validate() is the
// keypad Enter; Requests() and Answers() read what the host took and sent.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "wire/orderrequest.h"
#include "orders/othosthelperfo.h"
#include "tests/common/app_log.h"
#include "testhost/orderbook.h"
#include "testhost/wirefields.h"
#include "tests/orderentry/multileg_kinds_fixture.h"

namespace oetest {


inline constexpr const char* kNoPan = "PAN ID is not associated with Account Number";
inline constexpr const char* kDebarred = "The Account is debarred from trading for the ";

struct LEG {
    const char* instrument;
    const char* symbol;
    const char* quantity;
    const char* price;
    const char* difference;  // as the first leg of a spread
};
inline const LEG kRateLeg{"FUTIRT", "TBILIVA", "2000", "97.50", "0.05"};
inline const LEG kBullionLeg{"FUTBLN", "AURIVA", "30", "1500.00", "2.00"};
inline const LEG kDebtLeg{"FUTIRD", "DEBTIVA", "2000", "98.25", "0.25"};

class MultiLegValidateFixture : public MultiLegKindsFixture {
protected:
    // As the multi-leg fixture, with the order helper and a second bullion contract.
    void BeforeLogOn() override {
        // The order helper as the terminal makes it at start-up: the requests go to the host.
        COTHostHelperFO::Install();
        // A second bullion contract, a month later than the first.
        host.EditMarket([this](testhost::HostMarket& m) {
            for (const testhost::ContractLine& c : m.contracts) {
                if (c.symbol != "AURIVA") continue;
                testhost::ContractLine later = c;
                later.token = 70101;
                later.expiry = c.expiry + 30 * 86400;
                char date[16] = {};
                CUtility::FormatDateTime(c.expiry, date, nullptr);
                bullionExpiries[0] = date;
                CUtility::FormatDateTime(later.expiry, date, nullptr);
                bullionExpiries[1] = date;
                m.contracts.push_back(later);
                break;
            }
        });
    }
    void SetUp() override {
        MultiLegKindsFixture::SetUp();
        if (HasFatalFailure()) return;
        savedPan = gApp.m_strProPan;
        savedConfirmation = gApp.m_bOrderConfirmation;
        gApp.m_strProPan = "AAAPP1234F";
        gApp.m_bOrderConfirmation = 1;
        // The legs' prices lie away from the contracts' reference prices: the dealer goes on.
        yesNoAnswer = IDYES;
        AddClient("CLIVA1", "", "AAAPL1234C");
        AddClient("CLIVA2", "", "");
        host.ExpectSelfTradePrevention(25, gApp.m_nStpDefault == 1);
    }
    void TearDown() override {
        gApp.m_strProPan = savedPan;
        gApp.m_bOrderConfirmation = savedConfirmation;
        MultiLegKindsFixture::TearDown();
        DeleteOTHostHelperFO();
        InstallOTHostHelperMaker(nullptr);
    }

    static CMultiLegOrderWindow* Window() { return MultiLeg(); }
    static void AddClient(const std::string& account, const std::string& participant, const std::string& pan) {
        AddClientAccount(account, participant, pan);
    }
    static void AddBar(const std::string& account, const std::string& symbol) {
        ldb_debarredcli_info d{};
        ordertext::Put(d.cAccountNumber, account);
        ordertext::Put(d.cMemberId, "M0001");
        ordertext::Put(d.cSymbol, symbol);
        ASSERT_EQ(gApp.m_pDB->AddDebarredClient(d), LDB_OK) << account << " " << symbol;
    }

    // The window opened on a spread of the two legs' contracts, the kind chosen by keys, and the
    // legs typed in: side, quantity and price of each leg the kind uses.
    void Open(const std::string& kind, const LEG& one, const LEG& two, const LEG* three = nullptr) {
        if (MultiLegShown()) {
            ASSERT_TRUE(EscapeMultiLeg());
        }
        RowSpread(one.instrument, one.symbol, two.instrument, two.symbol);
        ASSERT_TRUE(OpenMultiLeg());
        ASSERT_TRUE(ChooseInML(FLD_MLKIND, kind)) << ML(FLD_MLKIND);
        const bool spread = kind == "BSP" || kind == "SSP";
        // The contracts of the two legs as the dealer types them.
        ASSERT_TRUE(ChooseInML(FLD_INSTRUMENT, one.instrument));
        TypeInML(FLD_SYMBOL, one.symbol);
        TypeInML(FLD_EXPIRY, Expiry(one.symbol));
        ASSERT_TRUE(ChooseInML(FLD_LEG2_INSTRUMENT, two.instrument));
        TypeInML(FLD_LEG2_SYMBOL, two.symbol);
        TypeInML(FLD_LEG2_EXPIRY, Expiry(two.symbol));
        TypeInML(FLD_QUANTITY, one.quantity);
        TypeInML(FLD_PRICE, spread ? one.difference : one.price);
        if (!spread) {
            TypeInML(FLD_LEG2_QUANTITY, two.quantity);
            TypeInML(FLD_LEG2_PRICE, two.price);
        }
        if (three != nullptr) {
            ASSERT_TRUE(ChooseInML(FLD_LEG3_INSTRUMENT, three->instrument));
            TypeInML(FLD_LEG3_SYMBOL, three->symbol);
            TypeInML(FLD_LEG3_EXPIRY, Expiry(three->symbol));
            TypeInML(FLD_LEG3_QUANTITY, three->quantity);
            TypeInML(FLD_LEG3_PRICE, three->price);
        }
        Pro();
    }
    static void Pro() { ASSERT_TRUE(ChooseInML(FLD_PROCLI, "PRO")); }
    static void Client(const std::string& account) {
        ASSERT_TRUE(ChooseInML(FLD_PROCLI, "CLI"));
        TypeInML(FLD_ACCOUNT, account);
    }
    // The keypad Enter in the leg-1 quantity: the window's default action.
    // The keypad Enter in the quantity, or where the keyboard is when the form is locked.
    static void Validate() {
        if (MLOpen(FLD_QUANTITY)) PressInML(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        else PressInMultiLeg(Qt::Key_Enter, Qt::KeypadModifier);
        platform::PumpMessages();
    }
    static int State() { return Window()->GetState(); }
    static std::string Message() {
        CWidgetWnd* centre = MultiLeg()->GetLabel(LBL_STATUS_CENTRE);
        return centre->IsWindowVisible() ? centre->GetWindowTextString() : std::string();
    }
    static const MULTILEG_ORDER_REC& Record() { return Window()->GetOrderRecord(); }

    // The spread requests the host took, of every code given.
    std::vector<testhost::Bytes> Requests(std::initializer_list<int16_t> codes) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::ReceivedFrame& f : host.Received())
            if (std::find(codes.begin(), codes.end(), f.Code()) != codes.end()) out.push_back(f.body);
        return out;
    }
    std::vector<testhost::Bytes> Answers(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    // The order inquiry of a modification (kind 2, answered 1723) or a cancellation (kind 1,
    // answered 1725): the host's answer reopens the window with the fetched order.
    void Fetch(double number, int kind, int16_t answer, int32_t mode) {
        const size_t before = Answers(answer).size();
        ASSERT_EQ(COTHostHelperFO::Get()->SendOrderInquiry(number, kind), kInquiryPosted);
        ASSERT_TRUE(PumpUntil([&] { return Answers(answer).size() > before; }));
        ASSERT_TRUE(PumpUntil([&] { return Window()->IsFetched() == 1 && Window()->GetOrderMode() == mode; }));
        platform::PumpMessages();
    }
    // The confirmation through the window's send entry; waits for a request of that code.
    bool Confirm(int16_t code) {
        const size_t before = Requests({code}).size();
        if (Window()->SendConfirmedOrder() != 0) return false;
        return PumpUntil([&] { return Requests({code}).size() > before; });
    }
    // A leg's expiry: the bullion future's first unless the test types another.
    std::string Expiry(const std::string& symbol) const {
        return symbol == "AURIVA" ? bullionExpiries[0] : gApp.m_Utility.LookupSymbolText(symbol);
    }
    int32_t Token(const std::string& symbol) const {
        ldb_contract_key key{};
        ordertext::Put(key.cSymbol, symbol);
        int32_t token = 0;
        for (const char* instrument : {"FUTIRT", "FUTBLN", "FUTIRD", "FUTIDX"}) {
            ordertext::Put(key.cInstrumentName, instrument);
            ordertext::Put(key.cSeries, "XX");
            key.lExpiryDate = CUtility::ExpiryTextToSeconds(Expiry(symbol).c_str());
            key.lStrikePrice = -1;
            ordertext::Put(key.cOptionType, "XX");
            key.iCALevel = 99;
            ldb_security_info s{};
            if (gApp.m_pDB->GetSecurityByContract(key, &s, 0) == LDB_OK) token = s.lToken;
        }
        return token;
    }

    std::string savedPan;
    int32_t savedConfirmation = 0;
    std::string bullionExpiries[2];
};

}  // namespace oetest
