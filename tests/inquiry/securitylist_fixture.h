// The security list page's fixture: logged on against the test host on loopback with a market
// watch, the page in a sheet of its own, driven by keys and clicks; the invented options of the
// searches added to the host's master.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "inquiry/securitylist.h"
#include "ldb/razevurodb.h"
#include "controls/gridctrl.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "platform/oledragdrop.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/depth/mbp_fixture.h"
#include "tests/marketwatch/mw_menu_fixture.h"

namespace sltest {

using namespace mwtest;
using namespace resources;

// The invented options the searches look for: symbol "VELOR" with strikes 1050.00, 95.00,
// 1234.57 and 100.00, the second not eligible, the third named apart for the name search.
constexpr int32_t kFirstOption = 5001;
constexpr int32_t kStrikes[] = {105000, 9500, 123457, 10000};

class SecurityListTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        marketEdit = [](testhost::HostMarket& m) {
            const testhost::ContractLine* fut = nullptr;
            for (const testhost::ContractLine& c : m.contracts)
                if (c.instrument == "FUTIDX" && c.symbol == "ALPHA") fut = &c;
            ASSERT_NE(fut, nullptr);
            testhost::ContractLine base = *fut;
            for (size_t i = 0; i < std::size(kStrikes); ++i) {
                testhost::ContractLine opt = base;
                opt.token = kFirstOption + static_cast<int32_t>(i);
                opt.instrument = "OPTIDX";
                opt.strike = kStrikes[i];
                opt.symbol = "VELOR";
                // At the exchange's time of day, so that the watch's texts find them again.
                opt.expiry = testhost::ExpiryAhead(40);
                opt.valueDate = 0;
                opt.optionType = "CE";
                opt.name = i == 2 ? "VELORIN OPTION" : "OMRA OPT " + std::to_string(opt.token);
                if (i == 1) opt.eligibility[0] = '0';
                m.contracts.push_back(opt);
            }
        };
    }
    void TearDown() override {
        ClosePage();
        WatchMenuFixture::TearDown();
    }
    // Logged on with one empty watch; the host's market has futures of `expiries` expiries on
    // `assets` assets (a spread between neighbouring expiries, a currency pair between the first
    // futures of neighbouring assets).
    void LogOnWithWatch(int assets = 2, int expiries = 2, const std::string& panes = "1,0,MW1") {
        UseRowsMarket();
        spec.assets = assets;
        spec.expiries = expiries;
        // At the exchange's time of day, so that a typed expiry date finds them.
        spec.firstExpiry = testhost::ExpiryAhead(40);
        host.SetMarket(testhost::BuildHostMarket(spec));
        if (marketEdit) host.EditMarket(marketEdit);
        WriteUserSetting("PaneInfo", panes);
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
    }
    void LogOnAndOpen() {
        ASSERT_NO_FATAL_FAILURE(LogOnWithWatch());
        ASSERT_NO_FATAL_FAILURE(OpenPage());
    }
    void ClosePage() {
        if (sheet != nullptr) {
            sheet->DestroyWindow();
            delete sheet;
            sheet = nullptr;
        }
        owned.reset();
        page = nullptr;
        platform::PumpMessages();
    }
    void OpenPage() {
        ClosePage();
        owned = std::make_unique<CSecurityList>();
        page = owned.get();
        sheet = new CPropertySheet("Security List", nullptr);
        sheet->AddPage(page);
        ASSERT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0));
        platform::PumpMessages();
        ASSERT_EQ(CSecurityList::Open(), page);
    }
    QWidget* W(int id) const { return page->GetDlgItem(id)->GetSafeWidget(); }
    void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    std::string Text(int id) const {
        std::string text;
        page->GetDlgItemText(id, text);
        return text;
    }
    bool Enabled(int id) const { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // A combo's entry chosen with the Down and Up keys, as the dealer does.
    void Choose(int id, const std::string& entry) { dialogtest::Choose(page, id, entry); }
    // Typed into an edit after emptying it.
    void TypeInto(int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(W(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        if (!text.empty()) { ASSERT_TRUE(dealerkeys::Type(page->GetSafeWidget(), QString::fromStdString(text))); }
    }
    // The invented options listed: instrument OPTIDX, symbol VELOR, and the name when given.
    void SearchOptions(const std::string& name = {}) {
        ASSERT_NO_FATAL_FAILURE(Choose(1047, "OPTIDX"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(1040, "VELOR"));
        if (!name.empty()) { ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SL_NAME, name)); }
        Click(IDC_SL_SEARCH);
    }
    CListCtrl* List() const { return page->List(IDC_SL_LIST); }
    QTreeView* ListView() const { return qobject_cast<QTreeView*>(W(IDC_SL_LIST)); }
    int Rows() const { return List()->GetItemCount(); }
    std::string Cell(int row, int column) const { return List()->GetItemText(row, column); }
    int32_t TokenAt(int row) const { return reinterpret_cast<const TOKEN_ITEM_DATA*>(List()->GetItemData(row))->lToken; }
    std::vector<int32_t> Tokens() const {
        std::vector<int32_t> t;
        for (int r = 0; r < Rows(); ++r) t.push_back(TokenAt(r));
        return t;
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}, int listId = IDC_SL_LIST) {
        dialogtest::ClickRow(page, listId, row, modifiers);
    }
    // The portfolio name typed into its combo after emptying it.
    void TypePortfolioName(const std::string& name) {
        auto* combo = qobject_cast<QComboBox*>(W(IDC_SL_PORTFOLIO_NAME));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        platform::PumpMessages();
        if (!name.empty()) { ASSERT_TRUE(dealerkeys::Type(page->GetSafeWidget(), QString::fromStdString(name))); }
    }
    // The first searched row moved into a portfolio typed as `name` and saved.
    void SaveFirstRowAs(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(TypePortfolioName(name));
        ClickRow(0);
        Click(IDC_SL_MOVE);
        Click(IDC_SL_SAVE);
    }
    std::vector<int32_t> PortfolioTokens() const {
        CListCtrl* list = page->List(IDC_SL_PORTFOLIO_LIST);
        std::vector<int32_t> t;
        for (int r = 0; r < list->GetItemCount(); ++r)
            t.push_back(reinterpret_cast<const TOKEN_ITEM_DATA*>(list->GetItemData(r))->lToken);
        return t;
    }
    std::vector<std::string> PortfolioNames() const {
        auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(IDC_SL_PORTFOLIO_NAME));
        std::vector<std::string> names;
        for (int i = 0; i < combo->GetCount(); ++i) {
            std::string n;
            combo->GetLBText(i, n);
            names.push_back(n);
        }
        return names;
    }
    // The stored records of a portfolio: token and kind, in the database's order.
    static std::vector<std::pair<int32_t, char>> Stored(const char* name) {
        LdbPortfolioList list;
        gApp.m_pDB->ReadPortfolioMembers(name, 1, list);
        std::vector<std::pair<int32_t, char>> out;
        for (const auto& p : list) out.emplace_back(p->lToken, p->cKind);
        std::sort(out.begin(), out.end());
        return out;
    }
    void ClickHeader(int column) {
        QHeaderView* h = ListView()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
        platform::PumpMessages();
    }
    static std::vector<int32_t> DerivativeTokens(char eligibility = '2') {
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        std::vector<int32_t> tokens;
        for (const ldb_security_info& s : all)
            if (s.lToken > 1000 && (eligibility == '2' || s.MarketTypes[0].cEligibility == eligibility))
                tokens.push_back(s.lToken);
        std::sort(tokens.begin(), tokens.end());
        return tokens;
    }

    // The page of the test's own sheet, or of the terminal's sheet when a test opens that.
    std::unique_ptr<CSecurityList> owned;
    CSecurityList* page = nullptr;
    CPropertySheet* sheet = nullptr;
};

}  // namespace sltest
