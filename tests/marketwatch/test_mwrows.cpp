// Rows in a real watch after a logon against the test host: contracts from the security list's
// message and from a drop, the duplicate notice once per batch, growth by 25 and the refusal at
// 500, a missing contract's notice, a batch the dealer stops, and the subscriptions on thread 5
// that follow the rows.
#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controls/zpoledropsource.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch_cells.h"
#include "platform/oledragdrop.h"
#include "core/wire.h"
#include "testhost/hostmarket.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/securitylist_standin.h"

using namespace mwtest;

namespace {

class WatchRows : public MarketWatchFixture {
protected:
    void TearDown() override {
        list.reset();
        MarketWatchFixture::TearDown();
    }
    // Logs on against the host's generated market and keeps the derivatives contracts the logon's
    // download stored, by token.
    void LogOnWithContracts(size_t atLeast) {
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 2;
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& s : all)
            if (s.lToken > 1000) contracts.push_back(s);
        std::sort(contracts.begin(), contracts.end(),
                  [](const ldb_security_info& a, const ldb_security_info& b) { return a.lToken < b.lToken; });
        ASSERT_GE(contracts.size(), atLeast);
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
    }
    int32_t Token(size_t i) const { return contracts[i].lToken; }
    std::vector<int32_t> Tokens(size_t first, size_t count) const {
        std::vector<int32_t> out;
        for (size_t i = first; i < first + count; ++i) out.push_back(Token(i));
        return out;
    }
    // The security list's "Set To MW" with the tokens selected: the batch starts at the row at
    // position, and the test waits until the watch has handled it.
    void AddSelected(const std::vector<int32_t>& tokens, int position) { ASSERT_TRUE(list->SetTo(watch, tokens, position)); }
    int32_t RowToken(int position) const { return grid->GetRowData(watch->RowAtPosition(position), kMwAttrToken); }
    std::string Cell(int position, int column) const { return grid->GetItemText(watch->RowAtPosition(position), column); }
    int BoxCount(const char* text) const {
        const std::vector<std::string> texts = BoxTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    int Number() const { return watch->GetMarketWatchNumber(); }

    std::vector<ldb_security_info> contracts;
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    std::unique_ptr<CSecurityListStandIn> list;
};

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }
std::string DateText(int32_t seconds) {
    char date[16] = {};
    CUtility::SecondsToDateText(seconds, date);
    return date;
}

}  // namespace

TEST_F(WatchRows, TheSecurityListsContractsFillRowsAndSubscribeThemOnThread5) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(3));
    platform::ClearMessageBoxRecords();
    AddSelected(Tokens(0, 3), 0);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const ldb_security_info& s = contracts[static_cast<size_t>(p)];
        EXPECT_EQ(RowToken(p), s.lToken);
        EXPECT_EQ(watch->GetRowKind(watch->RowAtPosition(p)), 1);
        EXPECT_EQ(grid->GetRowData(watch->RowAtPosition(p), kMwAttrSecond), s.lAssetToken);
        EXPECT_EQ(Cell(p, 0), FieldText(s.cInstrumentName, sizeof s.cInstrumentName));
        EXPECT_EQ(Cell(p, 1), FieldText(s.cSymbol, sizeof s.cSymbol));
        // The expiry and the value date (the day after it, as the host's master has it).
        ASSERT_GT(s.lIPDate, s.lExpiryDate);
        EXPECT_EQ(Cell(p, 2), DateText(s.lExpiryDate));
        EXPECT_EQ(Cell(p, 7), DateText(s.lIPDate));
        EXPECT_EQ(Cell(p, 8), "?");
        EXPECT_EQ(Counts(s.lToken)[static_cast<size_t>(Number() - 1)], 1);
    }
    EXPECT_EQ(RowToken(3), 0);
    // The selection moved on to the row after the batch; nothing was said.
    EXPECT_EQ(grid->GetRowDisplayIndex(grid->GetSelectedRow()), 3);
    EXPECT_TRUE(BoxTexts().empty());
    // Each added row told the store its line (watch, position, token, kind 1); a row added here
    // tells it again with its refresh request.
    ASSERT_TRUE(PumpUntil([] { return CRecordingStore::Lines().size() >= 6; }));
    std::vector<ldb_watch_composition> lines = CRecordingStore::Lines();
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const ldb_watch_composition& a, const ldb_watch_composition& b) {
                                return std::memcmp(&a, &b, sizeof a) == 0;
                            }),
                lines.end());
    ASSERT_GE(lines.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(lines[static_cast<size_t>(p)].iLine1, Number());
        EXPECT_EQ(lines[static_cast<size_t>(p)].iLine2, p);
        EXPECT_EQ(lines[static_cast<size_t>(p)].lToken, Token(static_cast<size_t>(p)));
        EXPECT_EQ(lines[static_cast<size_t>(p)].iBookType, 1);
    }
}

TEST_F(WatchRows, ADropFromTheSecurityListAddsItsSelection) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(2));
    list->Select(Tokens(0, 2));
    grid->SelectRow(watch->RowAtPosition(4), 1);
    platform::SetDragDropHook([this](const QMimeData&) {
        return platform::DragDropAnswer{grid->GetSafeHwnd(), POINT{30, 40}, true};
    });
    COleDataSource source;
    source.CacheGlobalData(CZPOleDropSource::KindFormat(), CZPOleDropSource::MakeKindBlock(7));
    CZPOleDropSource feedback;
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &feedback), DROPEFFECT_COPY);
    platform::SetDragDropHook(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(5) == Token(1); }));
    EXPECT_EQ(RowToken(4), Token(0));
}

TEST_F(WatchRows, ADuplicateIsToldOncePerBatchAndAddedAllTheSame) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(2));
    AddSelected(Tokens(0, 2), 0);
    platform::ClearMessageBoxRecords();
    AddSelected(Tokens(0, 2), 10);
    EXPECT_EQ(BoxCount(CMarketWatch::kAlreadySetUp), 1);
    EXPECT_EQ(RowToken(10), Token(0));
    EXPECT_EQ(RowToken(11), Token(1));
    EXPECT_EQ(Counts(Token(0))[static_cast<size_t>(Number() - 1)], 2);
    // The next batch may tell it again.
    AddSelected(Tokens(0, 1), 20);
    EXPECT_EQ(BoxCount(CMarketWatch::kAlreadySetUp), 2);
}

TEST_F(WatchRows, TheLastRowGrowsTheGridBy25AndPosition499EndsABatch) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(3));
    ASSERT_EQ(grid->GetRowCount(), 100);
    AddSelected(Tokens(0, 1), 99);
    EXPECT_EQ(grid->GetRowCount(), 125);
    EXPECT_EQ(RowToken(99), Token(0));
    EXPECT_EQ(grid->GetItemAlign(watch->RowAtPosition(124), 3), 2);  // the new rows are aligned
    // Grown block by block up to 500, where the last position ends a batch with the notice.
    while (grid->GetRowCount() < CMarketWatch::kMaxRows) AddSelected(Tokens(0, 1), grid->GetRowCount() - 1);
    EXPECT_EQ(grid->GetRowCount(), 500);
    platform::ClearMessageBoxRecords();
    AddSelected(Tokens(0, 3), 498);
    EXPECT_EQ(RowToken(498), Token(0));
    EXPECT_EQ(RowToken(499), Token(1));
    EXPECT_EQ(BoxCount(CMarketWatch::kCannotAddRows), 1);
    EXPECT_EQ(grid->GetRowCount(), 500);
    // Advancing from the last position has nowhere to go.
    grid->SelectRow(watch->RowAtPosition(499), 1);
    EXPECT_EQ(watch->AdvanceRow(), -1);
}

TEST_F(WatchRows, AMissingContractIsToldAcrossTheRowWhichKeepsItsContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(1));
    AddSelected(Tokens(0, 1), 0);
    const int row = watch->RowAtPosition(0);
    MW_CONTRACT_DESC missing{};
    std::strcpy(missing.cInstrument, "FUTIDX");
    std::strcpy(missing.cSymbol, "NOSUCHONE");
    missing.lExpiry = 1;
    // As the typed entry calls it.
    EXPECT_EQ(watch->AddContractToRow(missing, row, 1, 0, 1, 0, 1), -1);
    EXPECT_EQ(grid->GetRowSpanColumn(row), 8);
    EXPECT_EQ(grid->GetItemText(row, 8), CMarketWatch::kDoesNotExist);
    EXPECT_EQ(grid->GetRowData(row, kMwAttrToken), Token(0));
    EXPECT_EQ(Counts(Token(0))[static_cast<size_t>(Number() - 1)], 1);
    // Quietly on the other roads; a later add into the row takes the notice away.
    EXPECT_EQ(watch->AddContractToRow(missing, watch->RowAtPosition(1), 1, 1, 0, 1, 0), -1);
    EXPECT_EQ(grid->GetRowSpanColumn(watch->RowAtPosition(1)), -1);
    AddSelected(Tokens(0, 1), 0);
    EXPECT_EQ(grid->GetRowSpanColumn(row), -1);
    // The row is primed again from the local database, which the update indicator tells.
    EXPECT_EQ(grid->GetItemText(row, 8), "?");
    EXPECT_EQ(Counts(Token(0))[static_cast<size_t>(Number() - 1)], 1);
}

TEST_F(WatchRows, ReplacingARowsContractMovesTheCountersOnThread5) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(2));
    AddSelected(Tokens(0, 1), 0);
    ASSERT_EQ(Counts(Token(0))[static_cast<size_t>(Number() - 1)], 1);
    AddSelected(Tokens(1, 1), 0);
    EXPECT_EQ(RowToken(0), Token(1));
    EXPECT_EQ(Counts(Token(0))[static_cast<size_t>(Number() - 1)], 0);
    EXPECT_EQ(Counts(Token(1))[static_cast<size_t>(Number() - 1)], 1);
    // Clearing gives the subscription back; a second clear finds nothing to give.
    EXPECT_EQ(watch->ClearRow(watch->RowAtPosition(0)), watch->RowAtPosition(0));
    EXPECT_EQ(watch->ClearRow(watch->RowAtPosition(0)), watch->RowAtPosition(0));
    EXPECT_EQ(RowToken(0), 0);
    EXPECT_EQ(Counts(Token(1))[static_cast<size_t>(Number() - 1)], 0);
    EXPECT_EQ(watch->ClearRow(grid->GetRowCount()), -1);
}

TEST_F(WatchRows, AClickOnTheExitButtonBetweenTwoItemsStopsTheBatch) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(4));
    AddSelected(Tokens(0, 1), 0);
    // The dealer clicks the exit button while the first item's notice is up, and the grid's
    // fourth row before it: the batch looks at them after that item.
    QWidget* exit = list->exit.GetSafeWidget();
    QWidget* cells = grid->ClientWidget();
    const QPoint inExit = exit->rect().center();
    RECT fourth = grid->GetRowRect(watch->RowAtPosition(3));
    const QPoint inRow((fourth.left + fourth.right) / 4, (fourth.top + fourth.bottom) / 2);
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord&) {
        for (auto [widget, at] : {std::pair{cells, inRow}, std::pair{exit, inExit}}) {
            const QPoint global = widget->mapToGlobal(at);
            QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                                Qt::NoButton, Qt::NoModifier));
        }
        return IDOK;
    });
    std::vector<int32_t> batch = Tokens(0, 4);  // the first is a duplicate: its notice opens
    AddSelected(batch, 10);
    EXPECT_EQ(RowToken(10), Token(0));
    EXPECT_EQ(RowToken(11), 0);
    EXPECT_EQ(RowToken(12), 0);
    // The exit click reached its page; the click on the grid was dropped.
    ASSERT_TRUE(PumpUntil([&] { return list->exits == 1; }));
    EXPECT_EQ(grid->GetRowDisplayIndex(grid->GetSelectedRow()), 11);
    // Without a click the same batch runs through.
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    AddSelected(batch, 20);
    EXPECT_EQ(RowToken(23), Token(3));
}

TEST_F(WatchRows, TheNextLogonReloadsTheRowsTheStoreKept) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(3));
    AddSelected(Tokens(0, 3), 0);
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    grid = watch->GetGrid();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const ldb_security_info& s = contracts[static_cast<size_t>(p)];
        EXPECT_EQ(RowToken(p), s.lToken);
        EXPECT_EQ(watch->GetRowKind(watch->RowAtPosition(p)), 1);
        EXPECT_EQ(Cell(p, 1), FieldText(s.cSymbol, sizeof s.cSymbol));
        // Subscribed once on the thread handler of this logon.
        EXPECT_EQ(Counts(s.lToken)[static_cast<size_t>(Number() - 1)], 1);
    }
    EXPECT_EQ(RowToken(3), 0);
}

TEST_F(WatchRows, AnOutageNoticeFromTheHostReloadsTheRows) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(3));
    AddSelected(Tokens(0, 2), 0);
    // The grid loses its first row; the store still holds it.
    ASSERT_TRUE(PumpUntil([] { return CRecordingStore::Lines().size() >= 2; }));
    watch->ClearRow(watch->RowAtPosition(0));
    ASSERT_EQ(RowToken(0), 0);
    testhost::Bytes start = testhost::BuildHostMessage(5294, 44);
    WriteBE16(start.data() + 42, 1);  // the outage starts
    ASSERT_TRUE(host.SendHostMessage(start));
    ASSERT_TRUE(PumpUntil([&] { return RowToken(0) == Token(0); }));
    EXPECT_EQ(RowToken(1), Token(1));
    EXPECT_EQ(Cell(0, 1), FieldText(contracts[0].cSymbol, sizeof contracts[0].cSymbol));
    // The row filled again holds one subscription, as does the row that kept its contract.
    EXPECT_EQ(Counts(Token(0))[static_cast<size_t>(Number() - 1)], 1);
    EXPECT_EQ(Counts(Token(1))[static_cast<size_t>(Number() - 1)], 1);
}

// A reload shows each row's own contract's stored open interest, wherever it lies among the
// store's: the second row's among the first records, the last row's past as many as the rows take
// in one walk (a score of others before it). (The first row takes the one refresh request the
// throttle lets go.)
TEST_F(WatchRows, AReloadShowsEachRowsOwnOpenInterestAmongMany) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(30));
    const int32_t second = Token(1), last = Token(contracts.size() - 1);
    AddSelected({Token(5), second, last}, 0);
    ASSERT_TRUE(PumpUntil([] { return CRecordingStore::Lines().size() >= 3; }));
    for (size_t i = 0; i < contracts.size(); ++i) {
        ldb_openinterest_info rec{};
        rec.lToken = Token(i);
        rec.lOpenInterest = Token(i) == second ? 4321 : Token(i) == last ? 5555 : 1000 + static_cast<int32_t>(i);
        ASSERT_EQ(gApp.m_pDB->UpdateOpenInterest(rec.lToken, &rec, 0), 0) << i;
    }
    // The host's outage notice reloads the rows from the store.
    watch->ClearRow(watch->RowAtPosition(1));
    ASSERT_EQ(RowToken(1), 0);
    testhost::Bytes start = testhost::BuildHostMessage(5294, 44);
    WriteBE16(start.data() + 42, 1);
    ASSERT_TRUE(host.SendHostMessage(start));
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == second; }));
    EXPECT_EQ(Cell(1, 25), "4321");
    EXPECT_EQ(RowToken(2), last);
    EXPECT_EQ(Cell(2, 25), "5555");
}

// A reload fills each row from its stored snapshot: every cell of a future's and an option's row
// shows what the snapshot holds or the row's reset value, and each number read from a cell is
// the one its text shows.
TEST_F(WatchRows, AReloadShowsEveryCellOfEachRowsStoredSnapshot) {
    using namespace mwcells;
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts(3));
    const auto isOption = [](const ldb_security_info& s) {
        return std::strncmp(s.cInstrumentName, "OPT", 3) == 0;
    };
    const auto future = std::find_if(contracts.begin(), contracts.end(), [&](const auto& s) { return !isOption(s); });
    const auto option = std::find_if(contracts.begin(), contracts.end(), isOption);
    ASSERT_NE(future, contracts.end());
    ASSERT_NE(option, contracts.end());
    const ldb_security_info* rows[] = {&*future, &*option};
    AddSelected({future->lToken, option->lToken}, 0);
    ASSERT_TRUE(PumpUntil([] { return CRecordingStore::Lines().size() >= 2; }));
    // Whatever the refresh answer saves has been saved before the snapshots are set.
    platform::PumpMessages();
    ASSERT_EQ(watch->SaveRows(0, grid->GetRowCount() - 1, Number(), 0, 0, 1, 0, 1), 1);
    const auto put = [](ldb_watch_info& snap, size_t at, auto value) {
        std::memcpy(reinterpret_cast<char*>(&snap) + at, &value, sizeof value);
    };
    for (int i = 0; i < 2; ++i) {
        ldb_watch_info snap{};
        ASSERT_EQ(gApp.m_pDB->GetTokenMarketRecord(rows[i]->lToken, 1, 0, &snap, 1), LDB_OK) << i;
        put(snap, 44, '+');
        for (const auto& [at, value] : {std::pair{48, 11}, {52, 12345}, {56, 13}, {60, 12350}, {64, 12340}, {72, 4242},
                                        {76, 777}, {96, 12400}, {100, 12000}, {104, -60}, {144, 315}, {148, 2250}})
            put(snap, static_cast<size_t>(at), static_cast<int32_t>(value) + i);
        put(snap, 84, static_cast<int16_t>(-125));
        ASSERT_EQ(gApp.m_pDB->WriteWatchRow(rows[i]->lToken, 1, 0, &snap, 1, 0), LDB_OK) << i;
    }
    for (int p = 0; p < 2; ++p) watch->ClearRow(watch->RowAtPosition(p));
    // The reload the dispatcher asks of each watch (an outage notice asks it after emptying the
    // snapshots, so the rows are primed instead).
    const uint8_t payload[4] = {};
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(watch->GetSafeHwnd(), WM_MW_RELOAD, 0, payload, sizeof payload));
    ASSERT_TRUE(PumpUntil([&] { return RowToken(0) == future->lToken && RowToken(1) == option->lToken; }));

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ldb_security_info& s = *rows[i];
        const bool opt = i == 1;
        const auto fixed = [](double v, int decimals) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", decimals, v);
            return std::string(text);
        };
        const int dp = s.iPricePrecision;
        const auto price = [&](int32_t hundredths) { return fixed((hundredths + i) / 100.0, dp); };
        const std::string whole[] = {std::to_string(11 + i), std::to_string(13 + i), std::to_string(777 + i),
                                     std::to_string(4242 + i)};
        const std::vector<std::pair<int, std::string>> cells = {
            {kColInstrument, FieldText(s.cInstrumentName, sizeof s.cInstrumentName)},
            {kColSymbol, FieldText(s.cSymbol, sizeof s.cSymbol)},
            {kColExpiry, DateText(s.lExpiryDate)},
            {kColStrike, opt ? fixed(s.lStrikePrice / 100.0, dp) : ""},
            {kColOptionType, opt ? FieldText(s.cOptionType, sizeof s.cOptionType) : ""},
            {kColCA, std::to_string(s.iCALevel)},
            {kColMatchType, ""},
            {kColValueDate, DateText(s.lIPDate)},
            {kColUpdate, "?"},
            {kColBuyVolume, whole[0]},
            {kColBuyYield, ""},
            {kColBuyPrice, price(12345)},
            {kColSellPrice, price(12350)},
            {kColSellYield, ""},
            {kColSellVolume, whole[1]},
            {kColLtp, price(12340)},
            {kColLtpYield, ""},
            {kColUserBuy, "0"},
            {kColUserSell, "0"},
            {kColSpread, opt ? "" : fixed(0, dp)},
            {kColMoney, ""},
            {kColTradedQty, whole[2]},
            {kColLtpIndicator, "+"},
            {kColPercentChange, "-1.25"},
            {kColPriceChange, price(-60)},
            {kColContractOI, whole[3]},
            {kColUnderlyingOI, "0"},
            {kColHigh, price(12400)},
            {kColLow, price(12000)},
            {kColCC, opt ? "0.00" : fixed((315 + i) / 100.0, 2)},
            {kColIV, opt ? fixed((2250 + i) / 100.0, 2) : "0.00"},
            {kColDelta, opt ? "0.0000" : ""},
            {kColRho, opt ? "0.0000" : ""},
        };
        for (const auto& [column, text] : cells) {
            EXPECT_EQ(Cell(i, column), text) << column;
            double shown = -1;
            ASSERT_EQ(grid->GetItemDouble(watch->RowAtPosition(i), column, &shown), 1);
            EXPECT_EQ(shown, std::atof(text.c_str())) << column;
        }
    }
}
