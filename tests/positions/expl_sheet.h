// The exercise sheet as the dealer uses it: the market watch's selected contract, the sheet run
// modally, fields typed and buttons clicked.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QTreeView>

#include "positions/expldlg.h"
#include "positions/explstatus.h"
#include "tests/common/dealer_keys.h"
#include "tests/positions/expl_fixture.h"

namespace expltest {

class ExPlSheetFixture : public ExPlFixture {
protected:
    // The market watch's selected contract, as its selection writes it.
    static void SelectInWatch(const testhost::ContractLine& c) {
        CONTRACT_SELECTION rec{};
        rec.cMarketLetter[0] = 'N';
        std::snprintf(rec.cInstrumentName, sizeof rec.cInstrumentName, "%s", c.instrument.c_str());
        std::snprintf(rec.cSymbol, sizeof rec.cSymbol, "%s", c.symbol.c_str());
        CUtility::FormatDateTime(c.expiry, rec.cExpiryDate, nullptr);
        std::snprintf(rec.cStrikePrice, sizeof rec.cStrikePrice, "%.2f", c.strike / 100.0);
        std::snprintf(rec.cOptionType, sizeof rec.cOptionType, "%s", c.optionType.c_str());
        gApp.m_Utility.SetSelectedContract(rec);
    }

    // The sheet run modally; act runs once it shows.
    static void RunSheet(const std::function<void(CExPlDlg&)>& act) {
        CExPlDlg sheet;
        QTimer poll;
        poll.setInterval(10);
        bool ran = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!sheet.IsWindowVisible()) return;
            poll.stop();
            ran = true;
            act(sheet);
            if (sheet.IsWindowVisible()) sheet.EndDialog(IDCANCEL);
        });
        poll.start();
        sheet.DoModal();
        EXPECT_TRUE(ran);
    }

    // The dealer empties a field and types into it.
    static void Retype(CExPlDlg& sheet, CWidgetWnd& page, int id, const std::string& text) {
        sheet.GotoDlgCtrl(page.GetDlgItem(id));
        QWidget* field = page.GetDlgItem(id)->GetSafeWidget();
        ASSERT_TRUE(PumpUntil([&] {
            QWidget* at = QApplication::focusWidget();
            return at != nullptr && (at == field || field->isAncestorOf(at));
        }));
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Backspace));
        ASSERT_TRUE(dealerkeys::Type(sheet.GetSafeWidget(), QString::fromStdString(text)));
    }
    static void Click(CWidgetWnd& page, int id) {
        ASSERT_TRUE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
        QTest::mouseClick(page.GetDlgItem(id)->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    }
    // A double click on a row of the status page's list.
    static void DoubleClickRow(CExPlStatus& page, int row) {
        auto* view = qobject_cast<QTreeView*>(page.GetDlgItem(explstatusctl::kList)->GetSafeWidget());
        ASSERT_NE(nullptr, view);
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        platform::PumpMessages();
    }
    static std::string Text(CWidgetWnd& w, int id) {
        std::string s;
        w.GetDlgItemText(id, s);
        return s;
    }
    static std::string NumberText(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }
};

}  // namespace expltest
