// The security list sheet as the main menu's keys open it, and its combination pages: Shift+F7
// and Ctrl+F12 switch one sheet's page, OK, Cancel and the close box destroy it, a watch's batch
// stops when the sheet closes under it; the spread page's selected rows reach a real watch once a
// match type checked, and the currency page's pairs come from the master file the upload loads.
#include <QCloseEvent>

#include "inquiry/assetlist.h"
#include "inquiry/combinationlist.h"
#include "marketwatch/marketwatch_cells.h"
#include "inquiry/seclistsheet.h"
#include "ldb/uploadldb.h"
#include "marketwatch/marketwatch.h"
#include "resources/commandids.h"
#include "winbase/app.h"
#include "testhost/masterfiles.h"
#include "tests/inquiry/securitylist_fixture.h"
#include "tests/marketwatch/mw_keys.h"

using namespace sltest;

namespace {

class SecListSheetTest : public SecurityListTest {
protected:
    void SetUp() override {
        SecurityListTest::SetUp();
        if (HasFatalFailure()) return;
        CSecListSheet::Install();
        // The frame's keys, as the terminal's own start-up installs them.
        app->InstallMessageFilter();
    }
    void TearDown() override {
        if (CSecListSheet* open = CSecListSheet::Kept()) open->DestroyWindow();
        platform::PumpMessages();
        page = nullptr;
        for (UINT id : {ID_SECURITY_LIST, ID_SPREAD_COMBINATION_LIST, ID_ASSET_LIST})
            VEVARORADEre::SetCommandTarget(id, nullptr);
        CSecListSheet::SetAssetPageMaker(nullptr);
        SecurityListTest::TearDown();
    }
    // The key where the dealer works, the watch; the sheet it opens or brings up.
    CSecListSheet* PressForSheet(Qt::Key key, Qt::KeyboardModifiers mods) {
        QApplication::setActiveWindow(main->MainWindow());
        watch->GetGrid()->SetFocus();
        mwtest::Press(key, mods, watch->GetSafeWidget());
        platform::PumpMessages();
        CSecListSheet* open = CSecListSheet::Kept();
        page = open != nullptr ? open->SecurityList() : nullptr;
        return open;
    }
    CSpreadCombinationList* Spreads() const {
        CSecListSheet* open = CSecListSheet::Kept();
        return open != nullptr ? open->SpreadCombinations() : nullptr;
    }
    void ClickIn(CWidgetWnd* wnd, int id, bool pump = true) {
        auto* b = qobject_cast<QAbstractButton*>(wnd->GetDlgItem(id)->GetSafeWidget());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        if (pump) platform::PumpMessages();
    }
    void ClickListRow(CCombinationListPage* p, int row, Qt::KeyboardModifiers mods = {}) {
        auto* v = qobject_cast<QTreeView*>(p->List()->GetSafeWidget());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(v->model()->index(row, 0)).center());
        platform::PumpMessages();
    }
    std::string StatusOf(CWidgetWnd* wnd) const {
        std::string text;
        wnd->GetDlgItemText(IDC_CL_STATUS, text);
        return text;
    }
    int32_t RowData(int position, int attribute) const {
        return grid->GetRowData(watch->RowAtPosition(position), attribute);
    }
};

}  // namespace

// Shift+F7 and Ctrl+F12 bring one sheet to their pages; each of OK, Cancel and the close box
// destroys it with its pages, and the next Shift+F7 starts with an empty list.
TEST_F(SecListSheetTest, KeysSwitchOneSheetsPageAndEveryCloseDestroysIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch());
    CSecListSheet* sheet = PressForSheet(Qt::Key_F7, Qt::ShiftModifier);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(CSecurityList::Open(), sheet->SecurityList());
    EXPECT_EQ(sheet->GetPageCount(), 3);
    std::string caption;
    sheet->GetWindowText(caption);
    EXPECT_EQ(caption, "Security List");
    for (int id : {IDOK, IDCANCEL}) {
        ASSERT_NE(sheet->GetDlgItem(id), nullptr) << id;
        EXPECT_TRUE(sheet->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_NE(sheet->GetDlgItem(id)->GetExStyle() & WS_EX_STATICEDGE, 0u) << id;
    }

    EXPECT_EQ(PressForSheet(Qt::Key_F12, Qt::ControlModifier), sheet) << "no second sheet";
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_EQ(gApp.GetDialog(CSpreadCombinationList::kDialogSlot), sheet->SpreadCombinations());
    EXPECT_EQ(PressForSheet(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier), sheet);
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    EXPECT_EQ(gApp.GetDialog(CAssetList::kDialogSlot), sheet->AssetPage());
    EXPECT_EQ(PressForSheet(Qt::Key_F7, Qt::ShiftModifier), sheet);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);

    const std::function<void(CSecListSheet*)> closers[] = {
        [&](CSecListSheet* s) { ClickIn(s, IDOK); },
        [&](CSecListSheet* s) { ClickIn(s, IDCANCEL); },
        [](CSecListSheet* s) {
            s->GetSafeWidget()->close();
            platform::PumpMessages();
        },
    };
    for (size_t i = 0; i < std::size(closers); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(SearchOptions());
        ASSERT_GT(Rows(), 0);
        closers[i](sheet);
        EXPECT_EQ(CSecListSheet::Kept(), nullptr);
        EXPECT_EQ(CSecurityList::Open(), nullptr);
        EXPECT_EQ(gApp.GetWindow(WT_SECURITY_LIST, 0), nullptr);
        EXPECT_EQ(gApp.GetDialog(CSpreadCombinationList::kDialogSlot), nullptr);
        EXPECT_EQ(gApp.GetDialog(CAssetList::kDialogSlot), nullptr);
        sheet = PressForSheet(Qt::Key_F7, Qt::ShiftModifier);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(Rows(), 0) << "a fresh sheet";
    }
}

// Set To MW into a real watch while the sheet is closed before the batch ends: the watch stops
// after the row it was adding and the sheet closes. (The first row is already in the watch: its
// notice is up when the dealer presses the close box.)
TEST_F(SecListSheetTest, AWatchsBatchStopsWhenTheSheetIsClosedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch());
    ASSERT_NE(PressForSheet(Qt::Key_F7, Qt::ShiftModifier), nullptr);
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    const int32_t first = TokenAt(0);
    ClickRow(0);
    Click(IDC_SL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(0) == first; }));

    QWidget* sheet = CSecListSheet::Kept()->GetSafeWidget();
    int notices = 0;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord&) {
        if (notices++ == 0) QCoreApplication::postEvent(sheet, new QCloseEvent());
        return IDOK;
    });
    Click(IDC_SL_SELECT_ALL);
    Click(IDC_SL_SET_TO_MW);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(CSecListSheet::Kept(), nullptr);
    page = nullptr;
    EXPECT_EQ(RowToken(1), first);
    EXPECT_EQ(RowToken(2), 0) << "the batch stopped at the close";
}

// NOR and PVR checked and three rows selected: six spread rows, each pair as NOR then PVR, also
// when the sheet closes before the watch reads them; none checked: the box and nothing sent.
TEST_F(SecListSheetTest, SpreadPageSendsEachSelectedRowOnceForEveryMatchTypeChecked) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch(2, 3));
    ASSERT_NE(PressForSheet(Qt::Key_F12, Qt::ControlModifier), nullptr);
    CSpreadCombinationList* spreads = Spreads();
    ASSERT_NE(spreads, nullptr);
    ASSERT_EQ(CSecListSheet::Kept()->GetActiveIndex(), 1);
    std::string instrument;
    spreads->GetDlgItemText(IDC_CL_INSTRUMENT, instrument);
    EXPECT_EQ(instrument, "ALL");
    for (int id : {IDC_CL_SYMBOL1, IDC_CL_SYMBOL2, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2, IDC_CL_SET_TO_MW, IDC_CL_SELECT_ALL,
                   IDC_CL_CLEAR_ALL})
        EXPECT_FALSE(spreads->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(spreads->IsDlgButtonChecked(IDC_CL_NORMAL), BST_CHECKED);

    ClickIn(spreads, IDC_CL_SEARCH);
    const testhost::HostMarket market = testhost::BuildHostMarket(spec);
    ASSERT_EQ(market.spreads.size(), 4u);
    EXPECT_EQ(spreads->List()->GetItemCount(), 4);
    EXPECT_EQ(StatusOf(spreads), "4 records found.");
    ClickIn(spreads, IDC_CL_PRICE_VARIATION);
    ClickListRow(spreads, 0);
    ClickListRow(spreads, 1, Qt::ControlModifier);
    ClickListRow(spreads, 3, Qt::ControlModifier);
    EXPECT_TRUE(spreads->GetDlgItem(IDC_CL_SET_TO_MW)->IsWindowEnabled());
    const std::vector<TOKEN_ITEM_SPD_DATA> chosen = spreads->Items(true);
    ASSERT_EQ(chosen.size(), 3u);
    ClickIn(spreads, IDC_CL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(5) != 0; }));
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int position = static_cast<int>(i);
        EXPECT_EQ(RowData(position, kMwAttrToken), chosen[i / 2].lToken1);
        EXPECT_EQ(RowData(position, kMwAttrSecond), chosen[i / 2].lToken2);
        EXPECT_EQ(RowData(position, kMwAttrCombination), i % 2 == 0 ? 1 : 3);
    }

    // None checked: the box, and the watch gets nothing.
    ClickIn(spreads, IDC_CL_NORMAL);
    ClickIn(spreads, IDC_CL_PRICE_VARIATION);
    platform::ClearMessageBoxRecords();
    ClickIn(spreads, IDC_CL_SET_TO_MW);
    platform::PumpMessages();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Select atleast one Match Type."});
    EXPECT_EQ(RowToken(6), 0);

    // Sent and the sheet closed at once: the watch still adds what was sent.
    ClickIn(spreads, IDC_CL_DIRECTIONAL);
    ClickListRow(spreads, 2);
    const TOKEN_ITEM_SPD_DATA last = spreads->Items(true).at(0);
    ClickIn(spreads, IDC_CL_SET_TO_MW, false);
    ClickIn(CSecListSheet::Kept(), IDOK, false);
    EXPECT_EQ(CSecListSheet::Kept(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(6) != 0; }));
    EXPECT_EQ(RowData(6, kMwAttrSecond), last.lToken2);
    EXPECT_EQ(RowData(6, kMwAttrCombination), 2);
}

// The currency page in a sheet of the test's own: "ALL" lists the pairs the upload loaded, the
// fields stay disabled, and two selected rows reach the watch as two pairs.
TEST_F(SecListSheetTest, CurrencyPageListsThePairsAndSendsTheSelectedOnes) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch(3, 2));
    const testhost::GeneratedMarket files = testhost::GenerateMarket(spec);
    ASSERT_EQ(files.crossCurrency.size(), 2u);
    ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), files, spec));
    ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile(), 1);

    CCrossCurrencyList currencies;
    auto* own = new CPropertySheet("Currencies", nullptr);
    own->AddPage(&currencies);
    ASSERT_TRUE(own->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0));
    platform::PumpMessages();
    EXPECT_EQ(gApp.GetDialog(CCrossCurrencyList::kDialogSlot), &currencies);
    for (int id : {IDC_CL_SYMBOL1, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2})
        EXPECT_FALSE(currencies.GetDlgItem(id)->IsWindowEnabled()) << id;
    ClickIn(&currencies, IDC_CL_SEARCH);
    EXPECT_EQ(StatusOf(&currencies), "2 records found.");
    ASSERT_EQ(currencies.List()->GetItemCount(), 2);
    ClickIn(&currencies, IDC_CL_SELECT_ALL);
    ClickIn(&currencies, IDC_CL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) != 0; }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowData(i, kMwAttrToken), files.crossCurrency[static_cast<size_t>(i)].first);
        EXPECT_EQ(RowData(i, kMwAttrSecond), files.crossCurrency[static_cast<size_t>(i)].second);
        EXPECT_EQ(RowData(i, kMwAttrCombination), 0);
    }
    own->DestroyWindow();
    delete own;
    platform::PumpMessages();
    EXPECT_EQ(gApp.GetDialog(CCrossCurrencyList::kDialogSlot), nullptr);
}

// The watch's Create Portfolio with no sheet open: the command opens the sheet, and the watch's
// rows stand at the top of its list.
TEST_F(SecListSheetTest, TheWatchsCreatePortfolioOpensTheSheetWithItsRows) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch());
    ASSERT_NE(PressForSheet(Qt::Key_F7, Qt::ShiftModifier), nullptr);
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    Click(IDC_SL_SELECT_ALL);
    const std::vector<int32_t> sent = Tokens();
    Click(IDC_SL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(2) == sent[2]; }));
    ClickIn(CSecListSheet::Kept(), IDCANCEL);
    ASSERT_EQ(CSecListSheet::Kept(), nullptr);

    QApplication::setActiveWindow(main->MainWindow());
    RightClick(0, "Select &All");
    RightClick(0, "Create Portfolio>&Full ");
    ASSERT_TRUE(PumpUntil([] { return CSecListSheet::Kept() != nullptr; }));
    page = CSecListSheet::Kept()->SecurityList();
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 3; }));
    EXPECT_EQ(Tokens(), sent);
    EXPECT_TRUE(Enabled(IDC_SL_SELECT_ALL));
}

// The spread page's search by instrument and fields: the symbols' beginnings, a leg's expiry typed
// as a date (an empty date matches every expiry), nothing found; "ALL" empties and disables the
// fields again.
TEST_F(SecListSheetTest, SpreadPageSearchesByInstrumentSymbolsAndExpiries) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch(2, 3));
    ASSERT_NE(PressForSheet(Qt::Key_F12, Qt::ControlModifier), nullptr);
    CSpreadCombinationList* spreads = Spreads();
    ASSERT_NE(spreads, nullptr);
    ClickIn(spreads, IDC_CL_SEARCH);
    ASSERT_EQ(spreads->List()->GetItemCount(), 4);
    // Every futures spread's texts as "ALL" lists them: symbol and leg 1's expiry.
    struct Row {
        std::string symbol, expiry1;
    };
    std::vector<Row> all;
    for (int r = 0; r < 4; ++r)
        all.push_back({spreads->List()->GetItemText(r, 1), spreads->List()->GetItemText(r, 3)});

    auto* instrument = qobject_cast<QComboBox*>(spreads->GetDlgItem(IDC_CL_INSTRUMENT)->GetSafeWidget());
    ASSERT_NE(instrument, nullptr);
    instrument->setFocus();
    for (int i = 0; i < instrument->count() && instrument->currentText() != "FUTIDX"; ++i) {
        QTest::keyClick(instrument, Qt::Key_Down);
        platform::PumpMessages();
    }
    ASSERT_EQ(instrument->currentText().toStdString(), "FUTIDX");
    for (int id : {IDC_CL_SYMBOL1, IDC_CL_SYMBOL2, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2})
        EXPECT_TRUE(spreads->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(spreads->List()->GetItemCount(), 0) << "a new instrument empties the list";

    const auto type = [&](int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(spreads->GetDlgItem(id)->GetSafeWidget());
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        if (!text.empty()) { ASSERT_TRUE(dealerkeys::Type(spreads->GetSafeWidget(), QString::fromStdString(text))); }
    };
    const std::string first = all[0].symbol;
    const auto count = [&](const std::string& symbol, const std::string& expiry) {
        return std::count_if(all.begin(), all.end(), [&](const Row& r) {
            return r.symbol.rfind(symbol, 0) == 0 && (expiry.empty() || r.expiry1 == expiry);
        });
    };
    struct Search {
        const char* what;
        std::string symbol1, symbol2, expiry1;
        long expected;
    };
    const Search searches[] = {
        {"three letters of a symbol", first.substr(0, 3), "", "", count(first.substr(0, 3), "")},
        {"a symbol and leg 1's expiry", first, "", all[0].expiry1, count(first, all[0].expiry1)},
        {"a second leg of another symbol", first, "NOSUCH", "", 0},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(type(IDC_CL_SYMBOL1, s.symbol1));
        ASSERT_NO_FATAL_FAILURE(type(IDC_CL_SYMBOL2, s.symbol2));
        ASSERT_NO_FATAL_FAILURE(type(IDC_CL_EXPIRY1, s.expiry1));
        ClickIn(spreads, IDC_CL_SEARCH);
        EXPECT_EQ(spreads->List()->GetItemCount(), s.expected);
        EXPECT_EQ(StatusOf(spreads), s.expected == 0 ? std::string("No records found.")
                                                     : std::to_string(s.expected) + " records found.");
        EXPECT_EQ(spreads->GetDlgItem(IDC_CL_SELECT_ALL)->IsWindowEnabled() != FALSE, s.expected > 0);
    }

    instrument->setFocus();
    QTest::keyClick(instrument, Qt::Key_Home);
    platform::PumpMessages();
    ASSERT_EQ(instrument->currentText().toStdString(), "ALL");
    for (int id : {IDC_CL_SYMBOL1, IDC_CL_SYMBOL2, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2}) {
        EXPECT_FALSE(spreads->GetDlgItem(id)->IsWindowEnabled()) << id;
        std::string text;
        spreads->GetDlgItemText(id, text);
        EXPECT_EQ(text, "") << id;
    }
}

// Ctrl+Shift+A opens the sheet at the asset list. A name's beginning lists its assets in name
// order with the count; nothing typed lists every asset; no match says so and disables the
// buttons. A click enables "Set T&o MW" only, a key both; without a selection the buttons say so;
// the selected assets go as rows to the first shown of two watches.
TEST_F(SecListSheetTest, AssetPageSearchesAndSendsTheSelectedAssetsToTheFirstShownWatch) {
    const auto base = marketEdit;
    marketEdit = [base](testhost::HostMarket& m) {
        if (base) base(m);
        for (int32_t i = 0; i < 12; ++i)
            m.assets.push_back(testhost::HostAsset{"ORBITA " + std::to_string(20 - i), 801 + i, 3, 0, 50 + i, 0});
        m.assets.push_back(testhost::HostAsset{"ORBITAL", 830, 2, 0, 75, 0});
        m.assets.push_back(testhost::HostAsset{"KESTREL", 831, 4, 0, 10, 0});
    };
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch(2, 2, "1,0,MW1:2,0,MW2"));
    ASSERT_EQ(WatchCount(), 2);
    CSecListSheet* sheet = PressForSheet(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    auto* assets = dynamic_cast<CAssetList*>(sheet->AssetPage());
    ASSERT_NE(assets, nullptr);
    ASSERT_EQ(gApp.GetDialog(CAssetList::kDialogSlot), assets);
    CListCtrl* list = assets->List();
    auto enabled = [&](int id) { return assets->GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    auto status = [&] {
        std::string text;
        assets->GetDlgItemText(IDC_AL_STATUS, text);
        return text;
    };
    auto search = [&](const std::string& name) {
        auto* edit = qobject_cast<QLineEdit*>(assets->GetDlgItem(IDC_AL_NAME)->GetSafeWidget());
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!name.empty()) { ASSERT_TRUE(dealerkeys::Type(assets->GetSafeWidget(), QString::fromStdString(name))); }
        ClickIn(assets, IDC_AL_SEARCH);
    };
    EXPECT_EQ(list->GetItemCount(), 0);
    for (int id : {IDC_AL_SET_TO_MW, IDC_AL_SELECT_ALL, IDC_AL_CLEAR_ALL}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(assets->GetDlgItem(IDC_AL_INSTRUMENT)->IsWindowVisible());
    std::string category;
    assets->GetDlgItemText(IDC_AL_INSTRUMENT, category);
    EXPECT_EQ(category, "ASSET");

    ASSERT_NO_FATAL_FAILURE(search("ORBITA "));
    ASSERT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(status(), "12  records found");
    EXPECT_EQ(list->GetItemText(0, 0), "ORBITA 10");
    EXPECT_EQ(list->GetItemText(11, 0), "ORBITA 9");
    EXPECT_EQ(list->GetItemText(0, 1), "3");
    EXPECT_EQ(list->GetItemText(0, 2), "60");
    EXPECT_EQ(static_cast<int32_t>(list->GetItemData(0)), 811);
    EXPECT_TRUE(enabled(IDC_AL_SELECT_ALL));

    ASSERT_NO_FATAL_FAILURE(search("ZZ"));
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(status(), "No record Found");
    for (int id : {IDC_AL_SET_TO_MW, IDC_AL_SELECT_ALL, IDC_AL_CLEAR_ALL}) EXPECT_FALSE(enabled(id)) << id;

    std::vector<ldb_asset_info> every;
    gApp.m_pDB->GetAllAssets(every);
    ASSERT_NO_FATAL_FAILURE(search(""));
    EXPECT_EQ(list->GetItemCount(), static_cast<int>(every.size()));
    EXPECT_EQ(status(), std::to_string(every.size()) + "  records found");

    // A key in the list enables both; with nothing selected they say so.
    list->SetFocus();
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, LVIS_SELECTED);
    QTest::keyClick(list->GetSafeWidget(), Qt::Key_Q);
    platform::PumpMessages();
    EXPECT_TRUE(enabled(IDC_AL_SET_TO_MW));
    EXPECT_TRUE(enabled(IDC_AL_CLEAR_ALL));
    ASSERT_EQ(list->GetSelectedCount(), 0u);
    ClickIn(assets, IDC_AL_SET_TO_MW);
    EXPECT_EQ(status(), "No Asset selected");
    ClickIn(assets, IDC_AL_CLEAR_ALL);
    EXPECT_EQ(status(), "No row selected");

    ASSERT_NO_FATAL_FAILURE(search("ORBITA "));
    auto* view = qobject_cast<QTreeView*>(list->GetSafeWidget());
    ASSERT_NE(view, nullptr);
    auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(view->model()->index(row, 0)).center());
        platform::PumpMessages();
    };
    clickRow(0, {});
    EXPECT_TRUE(enabled(IDC_AL_SET_TO_MW));
    EXPECT_FALSE(enabled(IDC_AL_CLEAR_ALL));
    clickRow(2, Qt::ControlModifier);
    ClickIn(assets, IDC_AL_SET_TO_MW);
    EXPECT_EQ(assets->SentTokens(), (std::vector<int32_t>{811, 809}));
    ASSERT_TRUE(PumpUntil([&] { return RowData(1, kMwAttrToken) != 0; }));
    EXPECT_EQ(RowData(0, kMwAttrToken), 811);
    EXPECT_EQ(RowData(1, kMwAttrToken), 809);
    EXPECT_EQ(RowData(0, kMwAttrKind) & 0xF, mwcells::kAssetKind);
    CMarketWatch* second = Watch(1);
    ASSERT_NE(second, nullptr);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(second->GetGrid()->GetRowData(second->RowAtPosition(p), kMwAttrToken), 0) << p;

    // Select All, then Clear All: nothing stays selected and "Set T&o MW" is off again.
    ClickIn(assets, IDC_AL_SELECT_ALL);
    EXPECT_EQ(list->GetSelectedCount(), 12u);
    EXPECT_TRUE(enabled(IDC_AL_CLEAR_ALL));
    ClickIn(assets, IDC_AL_CLEAR_ALL);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    EXPECT_FALSE(enabled(IDC_AL_SET_TO_MW));
}

// The asset precision page, hosted by a sheet of its own (the limits sheet that holds it is not
// built here): every asset with its precision, in token order.
TEST_F(SecListSheetTest, ThePrecisionPageListsEveryAsset) {
    const auto base = marketEdit;
    marketEdit = [base](testhost::HostMarket& m) {
        if (base) base(m);
        m.assets.push_back(testhost::HostAsset{"KESTREL", 831, 4, 0, 10, 0});
    };
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch());
    std::vector<ldb_asset_info> every;
    gApp.m_pDB->GetAllAssets(every);
    ASSERT_GE(every.size(), 2u);
    CAssetPrecision precision;
    auto* limits = new CPropertySheet("Order Limits", nullptr);
    limits->AddPage(&precision);
    ASSERT_TRUE(limits->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0));
    platform::PumpMessages();
    CListCtrl* list = precision.List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(every.size()));
    for (size_t i = 0; i < every.size(); ++i) {
        EXPECT_EQ(list->GetItemText(static_cast<int>(i), 0), std::string(every[i].cAssetName, strnlen(every[i].cAssetName, 22)));
        EXPECT_EQ(list->GetItemText(static_cast<int>(i), 1), std::to_string(every[i].iAssetValueA));
    }
    bool kestrel = false;
    for (int r = 0; r < list->GetItemCount(); ++r)
        kestrel = kestrel || (list->GetItemText(r, 0) == "KESTREL" && list->GetItemText(r, 1) == "4");
    EXPECT_TRUE(kestrel);
    limits->DestroyWindow();
    delete limits;
    platform::PumpMessages();
}
