// The offline order sheet in the running terminal: logged on through the real logon window against
// the test host, the sheet opened by Shift+F9 on the market watch, its pages worked by clicks and
// keys, the files chosen through the file-dialog hook, and offline files written the way the
// terminal writes them.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/utility.h"
#include "offline/offlnord.h"
#include "orders/othosthelperfo.h"
#include "tests/limits/limits_fixture.h"
#include "tests/offline/offline_fixture.h"

namespace offlinetest {

namespace fs = std::filesystem;
using namespace resources;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A combo's entry chosen with the arrow keys, as the dealer does.
inline void ChooseEntry(const limitstest::Hand& page, int id, const std::string& text) {
    auto* combo = qobject_cast<QComboBox*>(page.W(id));
    ASSERT_NE(combo, nullptr) << id;
    combo->setFocus();
    platform::PumpMessages();
    const int target = combo->findText(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_GE(target, 0) << text;
    for (int i = 0; i < 8 && combo->currentIndex() != target; ++i) {
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        platform::PumpMessages();
    }
    ASSERT_EQ(combo->currentText().toStdString(), text);
}

class OfflineSheetFixture : public limitstest::ClientMasterFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        COTHostHelperFO::Install();
        ClientMasterFixture::SetUp();
        if (HasFatalFailure()) return;
        // Contracts expiring in two months, at the expiry time of day the offline files name them by.
        int32_t today = 0;
        ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = today + 60 * 86400 + (14 * 3600 + 30 * 60);
        testhost::HostMarket market = testhost::BuildHostMarket(spec);
        ShapeMarket(market);
        contracts = market.contracts;
        host.SetMarket(market);
        COfflnOrd::Install();
        BeforeLogOn();
        ASSERT_TRUE(LogOnUser());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        // The order model asks before a price far from the reference price: the dealer says Yes.
        yesNoAnswer = IDYES;
        AddClients();
        host.ClearReceived();
    }
    void TearDown() override {
        host.HoldNewOrderAnswers(false);
        if (COfflnOrd* s = COfflnOrd::Kept()) s->CloseSheet();
        platform::PumpMessages();
        COfflnOrdHelperFO::SetSending(false);
        VEVARORADEre::SetCommandTarget(ID_OFFLINE_ORDER_ENTRY, {});
        ClientMasterFixture::TearDown();
        DeleteOTHostHelperFO();
    }

    // A suite's own changes to the host's market before the logon downloads it.
    virtual void ShapeMarket(testhost::HostMarket&) {}
    // A suite's own set-up just before the logon, and the user who logs on (the dealer).
    virtual void BeforeLogOn() {}
    // The client master's accounts, added once logged on.
    virtual void AddClients() { oetest::AddClientAccount("CLIENT1", "", "ABCDE1234F"); }
    virtual bool LogOnUser() { return LogOn(); }

    const testhost::ContractLine& Futures(int nth = 0) const {
        for (const testhost::ContractLine& c : contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && nth-- == 0) return c;
        ADD_FAILURE() << "no futures";
        return contracts.front();
    }
    // Two futures of one underlying, the nearer expiry first: a spread's legs (nulls when none).
    std::pair<const testhost::ContractLine*, const testhost::ContractLine*> SpreadPair() const {
        for (const auto& a : contracts)
            for (const auto& b : contracts)
                if (a.instrument == b.instrument && a.instrument.rfind("FUT", 0) == 0 && a.symbol == b.symbol &&
                    a.expiry < b.expiry)
                    return {&a, &b};
        return {nullptr, nullptr};
    }
    // A client's limit order of the contract, as the edit page makes one.
    static ORDER_INFO Line(const testhost::ContractLine& c, const std::string& price, const char* account = "CLIENT1") {
        ORDER_INFO o{};
        o.nAction = 5;
        o.iBookType = 1;
        o.iBuySell = 1;
        Put(o.cInstrumentName, c.instrument);
        Put(o.cSymbol, c.symbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        Put(o.cExpiryDate, expiry);
        Put(o.cStrikePrice, "-1");
        Put(o.cOptionType, "XX");
        Put(o.cPrice, price);
        Put(o.cQuantity, std::to_string(c.regularLot));
        Put(o.cDisclosedVol, kNoDisclosed);
        Put(o.cAccountNumber, account);
        o.cOpenClose = 'O';
        o.cCoverUncover = 'U';
        o.iProClient = 2;
        o.iValidity = 1;
        o.iStopLossKind = -1;
        return o;
    }
    // A price above the day's band of the contract: the host's own refusal.
    static std::string OutsideBand(const testhost::ContractLine& c) { return std::to_string(c.bandHigh / 100 + 10) + ".00"; }
    // An offline file written by the terminal's own helper.
    static fs::path WriteBasket(const std::string& name, const std::vector<ORDER_INFO>& lines) {
        const fs::path p = Files() / name;
        COfflnOrdHelperFO maker;
        for (const ORDER_INFO& o : lines) maker.AddOrderLine(o, -1);
        EXPECT_EQ(maker.SaveFile(p.string()), 0);
        return p;
    }
    static fs::path ResultFile(const char* name = "offlnres.txt") {
        return CUtility::ToLocalPath(CUtility::GetPath(1, 3) + "\\" + name);
    }

    static COfflnOrd* Sheet() { return COfflnOrd::Kept(); }
    static bool SheetShown() { return Sheet() != nullptr && Sheet()->IsWindowVisible(); }
    // Shift+F9 on the market watch.
    bool OpenSheet() {
        PressOnWatch(Qt::Key_F9, Qt::ShiftModifier);
        if (!PumpUntil([] { return SheetShown(); })) return false;
        Activate(*Sheet());
        list = std::make_unique<limitstest::Hand>(Sheet()->ListPage());
        return true;
    }
    // A key where the dealer's keyboard is in the sheet.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        dealerkeys::Press(Sheet()->GetSafeWidget(), key, modifiers);
        platform::PumpMessages();
    }
    void Load(const fs::path& p) {
        AnswerFileDialogsWith(p.string());
        list->Click(IDC_OFL_LOAD);
    }
    std::string Status() const { return list->Text(IDC_OFL_STATUS); }
    std::string Detail() const { return list->Text(IDC_OFL_DETAIL); }
    std::vector<std::string> Remarks() const { return list->Column(IDC_OFL_LIST, 10); }
    // The new-order requests the host has received.
    std::vector<testhost::Bytes> NewOrders() const {
        std::vector<testhost::Bytes> out;
        for (const testhost::ReceivedFrame& f : host.Received())
            if (f.Code() == 2000) out.push_back(f.body);
        return out;
    }
    // Send pressed; true once the run has ended.
    bool SendAll() {
        list->Click(IDC_OFL_SEND);
        return PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); });
    }

    std::vector<testhost::ContractLine> contracts;
    std::unique_ptr<limitstest::Hand> list;
};

}  // namespace offlinetest
