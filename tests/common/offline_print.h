// The "Offline Print" dialog as a dealer works it: Ctrl+F in the main window, clicks on its buttons,
// keys on its number lists, and its status line; the slips it sends land in the file printer's
// spool folder.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "net/slipposter.h"
#include "platform/printer.h"
#include "printing/offlineprint.h"
#include "printing/printhandler.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/pump_until.h"

namespace offlineprinttest {

// A terminal fixture with the print window as at start-up (the channel's readiness makes it) and
// the file printer as the default printer.
template <typename Base>
class WithPrintWindow : public Base {
protected:
    void SetUp() override {
        CPrintThrdHndlr::Install();
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,");
    }
    void TearDown() override {
        Base::TearDown();
        InstallSlipPoster(nullptr);
    }
};

inline CDialog* OfflineDialog() { return dynamic_cast<CDialog*>(gApp.m_pOfflinePrintDlg); }

inline bool OpenOffline(QWidget* mainWindow) {
    dealerkeys::ActivateAsTheWindowManagerWould(mainWindow);
    return dealerkeys::Press(mainWindow, Qt::Key_F, Qt::ControlModifier) &&
           PumpUntil([] { return OfflineDialog() != nullptr; });
}

inline QAbstractButton* OfflineButton(int id) {
    CWidgetWnd* control = OfflineDialog() != nullptr ? OfflineDialog()->GetDlgItem(id) : nullptr;
    return control != nullptr ? qobject_cast<QAbstractButton*>(control->GetSafeWidget()) : nullptr;
}

inline bool ClickOffline(int id) {
    QAbstractButton* button = OfflineButton(id);
    if (button == nullptr || !button->isEnabled()) return false;
    button->click();
    platform::PumpMessages();
    return true;
}

inline bool OfflineChecked(int id) { return OfflineButton(id) != nullptr && OfflineButton(id)->isChecked(); }

// The entries of a number list and the selected one's index.
inline std::vector<std::string> Entries(int id, int* selected = nullptr) {
    std::vector<std::string> out;
    auto* list = OfflineDialog() != nullptr ? dynamic_cast<CComboBox*>(OfflineDialog()->GetDlgItem(id)) : nullptr;
    if (selected != nullptr) *selected = -1;
    if (list == nullptr) return out;
    for (int i = 0; i < list->GetCount(); ++i) {
        std::string text;
        list->GetLBText(i, text);
        out.push_back(text);
    }
    if (selected != nullptr) *selected = list->GetCurSel();
    return out;
}

// The selected entry's text of a list, "" when none is selected.
inline std::string Selected(int id) {
    int at = -1;
    const std::vector<std::string> entries = Entries(id, &at);
    return at >= 0 && at < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(at)] : std::string();
}

// The dealer moves a list's selection to the entry with this text by the arrow keys, one step at a
// time, each step a selection change the dialog hears.
inline bool PickEntry(int id, const std::string& text) {
    auto* list = OfflineDialog() != nullptr ? dynamic_cast<CComboBox*>(OfflineDialog()->GetDlgItem(id)) : nullptr;
    auto* combo = list != nullptr ? qobject_cast<QComboBox*>(list->GetSafeWidget()) : nullptr;
    if (combo == nullptr) return false;
    combo->setFocus();
    for (int steps = 0; steps < 100; ++steps) {
        const std::vector<std::string> entries = Entries(id);
        int at = list->GetCurSel();
        int target = -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == text) target = static_cast<int>(i);
        if (target < 0) return false;
        if (at == target) return true;
        QTest::keyClick(combo, at < 0 || at < target ? Qt::Key_Down : Qt::Key_Up);
        platform::PumpMessages();
    }
    return false;
}

inline std::string Status() {
    std::string text;
    if (OfflineDialog() != nullptr) OfflineDialog()->GetDlgItemText(resources::IDC_OFP_STATUS, text);
    return text;
}

inline bool WaitSpooled(size_t n) { return PumpUntil([n] { return platform::SpooledDocuments().size() >= n; }); }

// Start, then the slips it sent spooled: their files, oldest first.
inline std::vector<std::filesystem::path> StartOffline(size_t* sent) {
    const size_t before = platform::SpooledDocuments().size();
    *sent = 0;
    if (!ClickOffline(IDOK)) return {};
    const std::string status = Status();
    const std::string tail = " slips sent for printing";
    if (status.size() <= tail.size() || status.compare(status.size() - tail.size(), tail.size(), tail) != 0) return {};
    *sent = static_cast<size_t>(std::stoul(status));
    if (!WaitSpooled(before + *sent)) return {};
    const auto all = platform::SpooledDocuments();
    return std::vector<std::filesystem::path>(all.begin() + static_cast<long>(before), all.end());
}

}  // namespace offlineprinttest
