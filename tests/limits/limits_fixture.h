// The client masters in the running terminal: logged on against the test host (which downloads
// the participant and contract masters), the real client dialogs installed as at start-up, the
// dialogs opened by their keys on the market watch and driven by clicks and typed keys.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ldb/fieldtext.h"
#include "ldb/storekeys.h"
#include "limits/clientdetails.h"
#include "limits/clientdialogsimpl.h"
#include "limits/clientmaster.h"
#include "core/wire.h"
#include "orderentry/clientdialogs.h"
#include "wire/orderrequest.h"
#include "orders/othosthelperfo.h"
#include "platform/commondlg.h"
#include "platform/paths.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/modal_dialog.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace limitstest {

namespace fs = std::filesystem;
using namespace resources;

// A file's text with its carriage returns taken out.
inline std::string WithoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A dialog as the dealer works it: clicks, typed keys, the list's rows.
class Hand {
public:
    explicit Hand(CDialog& d) : m_d(d) {}
    QWidget* W(int id) const {
        CWidgetWnd* c = m_d.GetDlgItem(id);
        return c != nullptr ? c->GetSafeWidget() : nullptr;
    }
    void Click(int id) const {
        auto* b = dynamic_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << "button " << id << " is disabled";
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    // The field emptied, then the keys typed.
    void Type(int id, const std::string& keys) const {
        auto* e = dynamic_cast<QLineEdit*>(W(id));
        ASSERT_NE(e, nullptr) << id;
        e->setFocus();
        platform::PumpMessages();
        QTest::keyClick(e, Qt::Key_End);
        while (!e->text().isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(keys));
        platform::PumpMessages();
    }
    std::string Text(int id) const {
        std::string text;
        m_d.GetDlgItemText(id, text);
        return text;
    }
    bool Enabled(int id) const { return m_d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    CListCtrl* List(int id) const { return dynamic_cast<CListCtrl*>(m_d.GetDlgItem(id)); }
    std::vector<std::string> Column(int listId, int column) const {
        std::vector<std::string> out;
        CListCtrl* l = List(listId);
        for (int i = 0; l != nullptr && i < l->GetItemCount(); ++i) out.push_back(l->GetItemText(i, column));
        return out;
    }
    std::vector<std::string> Headings(int listId) const {
        std::vector<std::string> out;
        auto* v = qobject_cast<QTreeView*>(W(listId));
        for (int c = 0; v != nullptr && c < v->model()->columnCount(); ++c)
            out.push_back(v->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }
    // A click on a row; with Ctrl it adds the row to the selection.
    void ClickRow(int listId, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        auto* v = qobject_cast<QTreeView*>(W(listId));
        ASSERT_NE(v, nullptr);
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers, r.center());
        platform::PumpMessages();
    }
    void DoubleClickRow(int listId, int row) const {
        auto* v = qobject_cast<QTreeView*>(W(listId));
        ASSERT_NE(v, nullptr);
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        platform::PumpMessages();
    }
    std::vector<int> Selected(int listId) const {
        std::vector<int> rows;
        CListCtrl* l = List(listId);
        for (int i = l->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = l->GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
        return rows;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        dealerkeys::Press(m_d.GetSafeWidget(), key, modifiers);
        platform::PumpMessages();
    }
    // The market combo's entry by the Down or Up key.
    void ChooseMarket(const std::string& name) const {
        auto* combo = dynamic_cast<QComboBox*>(W(IDC_CLM_MARKET));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        for (int i = 0; i < 4 && combo->currentText().toStdString() != name; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), name);
    }

private:
    CDialog& m_d;
};

class ClientMasterFixture : public oetest::OrderEntryFixture {
protected:
    void SetUp() override {
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallClientMasterDialogs();
    }
    void TearDown() override {
        InstallClientDialogs(nullptr);
        VEVARORADEre::SetCommandTarget(ID_CLIENT_MASTER, {});
        VEVARORADEre::SetCommandTarget(ID_DEBARRED_CLIENT_MASTER, {});
        platform::SetFileDialogHook({});
        OrderEntryFixture::TearDown();
    }

    // Offscreen no window manager activates a dialog: the keyboard goes to it as it would.
    static void Activate(CDialog& d) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        platform::PumpMessages();
    }
    // Ctrl+Shift+M (or D) on the market watch; look() runs while the dialog is up.
    bool WithMaster(bool debarred, const std::function<void(CClientMasterDlg&, Hand&)>& look) {
        return modaltest::WithModalDialog<CClientMasterDlg>(
            [&] { PressOnWatch(debarred ? Qt::Key_D : Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); },
            [&](CClientMasterDlg& d) {
                Activate(d);
                Hand h(d);
                look(d, h);
            });
    }
    // The file dialogs answered with path (an empty path: cancelled).
    static void AnswerFileDialogsWith(const std::string& path) {
        platform::SetFileDialogHook([path](const platform::FileDialogRequest&) {
            platform::FileDialogAnswer a;
            a.ok = !path.empty();
            a.path = path;
            return a;
        });
    }
    // A client of this member as the dialog stores one (a name of letters and digits).
    static void SeedClient(const std::string& account, const std::string& name, const std::string& participant,
                           const std::string& pan) {
        ldb_client_info c{};
        ldbtext::SetField(c.cAccountNumber, account);
        ldbtext::SetField(c.cName, name);
        ldbtext::SetField(c.cParticipant, participant);
        ldbtext::SetField(c.cMemberId, "M0001");
        ldbtext::SetField(c.cPAN, pan);
        ASSERT_EQ(gApp.m_pDB->AddClient(c), 0);
    }
    // A client of another member, which this member's dialog must never see.
    static void AddForeignClient(const std::string& account) {
        ldb_client_info c{};
        ldbtext::SetField(c.cAccountNumber, account);
        ldbtext::SetField(c.cName, "FOREIGN");
        ldbtext::SetField(c.cMemberId, "M0002");
        ldbtext::SetField(c.cPAN, "ZZZZZ9999Z");
        ASSERT_EQ(gApp.m_pDB->AddClient(c), 0);
    }
    static std::vector<std::string> MemberAccounts() {
        std::vector<ldb_client_info> found;
        CLIENT_SEARCH s;
        s.pResults = &found;
        s.nMarket = 1;
        gApp.m_pDB->SearchClientDB(s);
        std::vector<std::string> out;
        for (const auto& c : found) out.push_back(ldbtext::Text(c.cAccountNumber));
        return out;
    }
    // A folder of the test's own for files the dealer picks.
    static fs::path Files() {
        const fs::path p = platform::DataFolder() / "dealerfiles";
        fs::create_directories(p);
        return p;
    }
    // A file of the dealer's with the content given, in that folder.
    static fs::path WriteFile(const std::string& name, const std::string& content) {
        const fs::path p = Files() / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
};

// The dealer's order, typed and sent as in the running terminal (no confirmation step): a limit
// order of 500 at 100.00 on the traded future AURIVA, for a client account.
class OrderFlowFixture : public ClientMasterFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        COTHostHelperFO::Install();
        ClientMasterFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(UseTradedFutures());
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        gApp.m_bOrderConfirmation = 0;
        gApp.m_ClientDetail[1] = CLIENT_DETAIL{};
        Order()->live = true;
        host.ClearReceived();
    }
    void TearDown() override {
        if (Order() != nullptr) Order()->live = false;
        ClientMasterFixture::TearDown();
        DeleteOTHostHelperFO();
    }
    // F1 on the watch, the order typed field by field, then the keypad Enter.
    bool EnterClientOrder(const std::string& account) {
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA") || !ChooseIn(FLD_BOOKTYPE, "RL")) return false;
        TypeInto(FLD_QUANTITY, "500");
        TypeInto(FLD_PRICE, "100");
        TypeInto(FLD_PRICEDEC, "00");
        if (!ChooseIn(FLD_PROCLI, "CLI")) return false;
        TypeInto(FLD_ACCOUNT, account);
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        return true;
    }
    // The new-order requests the host has received.
    std::vector<testhost::Bytes> Requests() const {
        std::vector<testhost::Bytes> out;
        for (const testhost::ReceivedFrame& f : host.Received())
            if (f.body.size() == static_cast<size_t>(orderreq::kLength)) out.push_back(f.body);
        return out;
    }
    static std::string StatusLine() {
        CWidgetWnd* c = Order()->GetLabel(LBL_STATUS_CENTRE);
        return c->IsWindowVisible() ? c->GetWindowTextString() : std::string();
    }
};

}  // namespace limitstest
