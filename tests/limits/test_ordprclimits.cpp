// The order price limits page in a sheet of its own, logged on through the real logon window:
// limits typed and set into the local database, the page's own refusals and the database's
// results, the message line of a setting, and the last setting shown when the page opens again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "limits/ordprclimits.h"
#include "limits/ordprclimitsview.h"
#include "tests/limits/userlimits_fixture.h"
#include "tests/common/recording_wnd.h"

namespace {

using namespace resources;

class OrdPrcLimitsPage : public limitstest::PriceLimitsFixture {
protected:
    void SetUp() override {
        PriceLimitsFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before gApp is used.
        if (HasFatalFailure()) return;
        // The stand-in takes the message server's place, to see what the page posts it.
        realServer = gApp.GetWindow(WT_MESSAGE_SERVER, 0);
        if (realServer != nullptr) gApp.UnregisterWindow(WT_MESSAGE_SERVER, realServer);
        server = std::make_unique<CMessageServerStandIn>();
        // realServer is recorded before this can fail, and gtest runs TearDown even after a fatal
        // failure in SetUp, so the real window still gets its slot back.
        ASSERT_EQ(gApp.RegisterWindow(WT_MESSAGE_SERVER, server.get()), 0);
        Open();
    }
    void TearDown() override {
        Close();
        if (server) gApp.UnregisterWindow(WT_MESSAGE_SERVER, server.get());
        server.reset();
        if (realServer != nullptr) gApp.RegisterWindow(WT_MESSAGE_SERVER, realServer);
        PriceLimitsFixture::TearDown();
    }
    void Open() {
        page = std::make_unique<COrdPrcLimits>();
        sheet = std::make_unique<CPropertySheet>("Order Limits");
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(nullptr));
        platform::PumpMessages();
        hand = std::make_unique<limitstest::Hand>(*page);
    }
    // Can run twice, as when TearDown follows a test's own Close: the second time sheet is null.
    // The sheet goes before the page because it was handed the page's raw pointer. hand is still
    // built on the old page until Open replaces it.
    void Close() {
        if (sheet) sheet->DestroyWindow();
        platform::PumpMessages();
        sheet.reset();
        page.reset();
    }
    // A combo's entry chosen by the Down and Up keys.
    void Choose(int id, const std::string& text) {
        auto* combo = dynamic_cast<QComboBox*>(hand->W(id));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        const int want = combo->findText(QString::fromStdString(text));
        ASSERT_GE(want, 0) << text;
        // One key moves one entry, with messages pumped after each so that the page reacts as it
        // would to a user. With nothing selected the index is -1, so the walk starts downwards; an
        // entry already current gets no key.
        while (combo->currentIndex() != want) {
            QTest::keyClick(combo, combo->currentIndex() < want ? Qt::Key_Down : Qt::Key_Up);
            platform::PumpMessages();
        }
    }
    // The limit typed as a dealer would and set.
    std::string SetLimit(const std::string& instrument, const std::string& side, const std::string& mode,
                         const std::string& minimum, const std::string& maximum) {
        Choose(IDC_OPL_INSTRUMENT, instrument);
        Choose(IDC_OPL_SIDE, side);
        // The mode comes before the prices, since choosing one can refill both price fields.
        Choose(IDC_OPL_MODE, mode);
        hand->Type(IDC_OPL_MINIMUM, minimum);
        hand->Type(IDC_OPL_MAXIMUM, maximum);
        hand->Click(IDC_OPL_SET);
        return hand->Text(IDC_OPL_STATUS);
    }
    // The key is eight bytes: the name padded with zeros and the side in the last. FUTCUR fills
    // bytes 0 to 5, byte 6 stays zero and byte 7 is 'B'. A name may therefore have at most seven
    // characters.
    static ldb_pricelimit_info Stored(const char* instrument, char side) {
        char key[8] = {};
        std::memcpy(key, instrument, std::strlen(instrument));
        key[7] = side;
        ldb_pricelimit_info r{};
        EXPECT_EQ(gApp.m_pDB->FetchEntryLimit(&r, key), 0);
        return r;
    }

    // Members are destroyed in reverse order, so the sheet also goes before the page here.
    std::unique_ptr<COrdPrcLimits> page;
    std::unique_ptr<CPropertySheet> sheet;
    std::unique_ptr<limitstest::Hand> hand;
    std::unique_ptr<CMessageServerStandIn> server;
    CWnd* realServer = nullptr;
};

TEST_F(OrdPrcLimitsPage, EachSettingGetsItsStatusAndOnlyASetOneIsStored) {
    struct Case {
        const char* mode;
        const char* minimum;
        const char* maximum;
        const char* status;
    };
    // The one accepted case stands last, so a refused entry that was stored or announced all the
    // same would show up in the message count below.
    const Case cases[] = {
        {"ABS", "20", "10", "Minimum price is greater than Maximum price"},
        {"PER", "5", "100.5", "Percentage should not be greater than 100."},
        {"PER", "0", "0", "Price Limit Not Set"},                       // zero values
        {"PER", "5", "100", "Price Limit Not Set"},                     // passes the page, not the database
        {"ABS", "0.01", "9999999", "Price exceeds the limit set by Exchange"},
        {"PER", "2.01", "3", "Price Limit Set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.minimum + " " + c.maximum);
        EXPECT_EQ(SetLimit("FUTCUR", "BUY", c.mode, c.minimum, c.maximum), c.status);
    }
    // The refused maximum has the focus when it was the one refused.
    SetLimit("FUTCUR", "BUY", "PER", "5", "100.5");
    // Asks the window for its focus widget, which does not depend on the window being active.
    EXPECT_EQ(hand->W(IDC_OPL_MAXIMUM)->window()->focusWidget(), hand->W(IDC_OPL_MAXIMUM));
    // 2.01 is 201 hundredths, not 200.
    const ldb_pricelimit_info stored = Stored("FUTCUR", 'B');
    // As a double, 2.01 * 100 comes out just under 201, so cutting off the fraction would give
    // 200.
    EXPECT_EQ(stored.lLower, 201);
    EXPECT_EQ(stored.lUpper, 300);
    EXPECT_EQ(stored.cLimitType, 'N');
    // One line to the current market's message area, for the one limit set.
    platform::PumpMessages();
    ASSERT_EQ(server->texts.size(), 1u);
    EXPECT_EQ(server->texts[0].first, 257);
    EXPECT_EQ(server->texts[0].second,
              "Price Limit Set For Instrument FUTCUR  BUY has been set as Max 3.00% Min 2.01%");
}

TEST_F(OrdPrcLimitsPage, TheLastSettingShowsWhenThePageOpensAgain) {
    Choose(IDC_OPL_INSTRUMENT, "FUTCUR");
    Choose(IDC_OPL_SIDE, "SELL");
    hand->Type(IDC_OPL_MINIMUM, "4.5");
    hand->Type(IDC_OPL_MAXIMUM, "12");
    hand->Click(IDC_OPL_CHECK);
    hand->Click(IDC_OPL_SET);
    ASSERT_EQ(hand->Text(IDC_OPL_STATUS), "Price Limit Set");
    // The sheet is destroyed without OK, so what the new page shows must have been kept by Set.
    Close();
    Open();
    EXPECT_EQ(hand->Text(IDC_OPL_INSTRUMENT), "FUTCUR");
    EXPECT_EQ(hand->Text(IDC_OPL_SIDE), "SELL");
    EXPECT_EQ(hand->Text(IDC_OPL_MODE), "PER");
    // Prices come back padded to seven characters with two decimals: 4.5 gains three spaces, 12
    // gains two.
    EXPECT_EQ(hand->Text(IDC_OPL_MINIMUM), "   4.50");
    EXPECT_EQ(hand->Text(IDC_OPL_MAXIMUM), "  12.00");
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_OPL_CHECK), static_cast<UINT>(BST_CHECKED));
}

TEST_F(OrdPrcLimitsPage, ViewListsTheContractsOfTheChosenInstrument) {
    ASSERT_EQ(SetLimit("FUTCUR", "BOTH", "PER", "5", "5"), "Price Limit Set");
    std::string instrument;
    std::vector<std::string> instruments;
    std::vector<std::string> buyMinimums;
    // The click returns only once the view has closed, so the second function copies what it reads
    // into locals while the view is still up.
    ASSERT_TRUE(modaltest::WithModalDialog<COrdPrcLimitsView>([&] { hand->Click(IDC_OPL_VIEW); },
                                                              [&](COrdPrcLimitsView& view) {
                                                                  limitstest::Hand h(view);
                                                                  instrument = h.Text(1047);
                                                                  instruments = h.Column(IDC_OPLV_LIST, 0);
                                                                  buyMinimums = h.Column(IDC_OPLV_LIST, 6);
                                                              }));
    EXPECT_EQ(instrument, "FUTCUR");
    // Fatal, so the loop below never runs over an unexpected number of rows.
    ASSERT_EQ(instruments.size(), 2u);
    for (size_t r = 0; r < instruments.size(); ++r) {
        EXPECT_EQ(instruments[r], "FUTCUR");
        EXPECT_NE(buyMinimums[r], "");
    }
    // The page goes on after the view closes.
    EXPECT_EQ(SetLimit("FUTCUR", "BOTH", "PER", "4", "4"), "Price Limit Set");
}

TEST_F(OrdPrcLimitsPage, TypedPricesKeepTheModesDecimals) {
    Choose(IDC_OPL_MODE, "ABS");
    EXPECT_EQ(hand->Text(IDC_OPL_MINIMUM), "000.0000000");
    EXPECT_EQ(hand->Text(IDC_OPL_MAXIMUM), "000.0000000");
    struct Case {
        const char* mode;
        const char* typed;
        const char* shown;
    };
    // PER keeps two decimals and ABS seven. A character that does not fit is dropped and typing
    // goes on: in 1.2.3 the second point is lost and the 3 becomes the second decimal, giving
    // 1.23.
    const Case cases[] = {
        {"PER", "1.234", "1.23"},           {"PER", "1a2", "12"},           {"PER", "1.2.3", "1.23"},
        {"ABS", "1.1234567", "1.1234567"},  {"ABS", "1.12345678", "1.1234567"}, {"PER", "-5", "-5"},
        {"PER", "123456789", "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.typed);
        Choose(IDC_OPL_MODE, c.mode);
        hand->Type(IDC_OPL_MINIMUM, c.typed);
        EXPECT_EQ(hand->Text(IDC_OPL_MINIMUM), c.shown);
    }
}

}  // namespace
