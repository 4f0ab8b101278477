// The System Configuration sheet as the dealer meets it: the terminal's own start-up (the first
// one, or one over stored configurations), keys and clicks into the sheet's controls, the boxes
// answered and recorded, and the settings file read back.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/generalconfig.h"
#include "config/sysconfiguration.h"
#include "config/userconfig.h"
#include "controls/controlmakers.h"
#include "core/registry.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "shell/zortmain.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/modal_dialog.h"
#include "logon/logonwnd.h"
#include "net/msgserverth.h"
#include "orders/othosthelperfo.h"
#include "shell/shellhooks.h"
#include "testhost/hostmarket.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_typing.h"

namespace sysconfigtest {

// The sheet's controls as the dealer's hand reaches them.
class SheetHand {
public:
    explicit SheetHand(CSysConfiguration& sheet) : m_sheet(sheet) {}

    CWidgetWnd* Control(int id) const { return m_sheet.FindControl(id); }
    QWidget* Window() const { return m_sheet.GetSafeWidget(); }
    std::string Text(int id) const {
        CWidgetWnd* c = Control(id);
        return c != nullptr ? c->GetWindowTextString() : std::string("<no control>");
    }
    bool Enabled(int id) const { return Control(id) != nullptr && Control(id)->IsWindowEnabled(); }
    bool Checked(int id) const { return m_sheet.GetActivePage()->IsDlgButtonChecked(id) == BST_CHECKED; }
    CComboBox* Combo(int id) const { return dynamic_cast<CComboBox*>(Control(id)); }
    std::vector<std::string> Entries(int id) const {
        std::vector<std::string> out;
        if (CComboBox* c = Combo(id)) {
            for (int i = 0; i < c->GetCount(); ++i) {
                std::string e;
                c->GetLBText(i, e);
                out.push_back(e);
            }
        }
        return out;
    }
    // A click on the control (a box takes the keyboard with it, a button is pressed).
    void Click(int id) {
        QWidget* w = Control(id)->GetSafeWidget();
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
            w = combo->lineEdit();
        else if (auto* field = w->findChild<QLineEdit*>(); field != nullptr && qobject_cast<QLineEdit*>(w) == nullptr)
            w = field;  // the first field of an address control
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->height() / 2));
        platform::PumpMessages();
    }
    // The box emptied by the dealer's keys (its text selected and deleted), then text typed.
    void Type(int id, const std::string& text) {
        Click(id);
        dealerkeys::Press(Window(), Qt::Key_End);
        dealerkeys::Press(Window(), Qt::Key_Home, Qt::ShiftModifier);
        dealerkeys::Press(Window(), Qt::Key_Delete);
        dealerkeys::Type(Window(), QString::fromStdString(text));
    }
    // A list box takes the keyboard as the dealer tabs to it; its entry then moves by arrow keys.
    void Arrow(int id, Qt::Key key) {
        Control(id)->GetSafeWidget()->setFocus(Qt::TabFocusReason);
        platform::PumpMessages();
        dealerkeys::Press(Window(), key);
    }
    // The entry chosen with the arrow keys, Down and then Up pressed until the box shows it.
    void Choose(int id, const std::string& entry) {
        const size_t most = Entries(id).size() + 1;
        for (size_t i = 0; i < most && Text(id) != entry; ++i) Arrow(id, Qt::Key_Down);
        for (size_t i = 0; i < most && Text(id) != entry; ++i) Arrow(id, Qt::Key_Up);
    }
    void Tab() { dealerkeys::PressTab(Window(), false, [] { platform::PumpMessages(); }); }
    void Press(int id) {
        QTest::mouseClick(Control(id)->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    }

private:
    CSysConfiguration& m_sheet;
};

// act() run from inside the application's own loop, as the running terminal runs its windows:
// true when that loop then ended by itself (a WM_QUIT reached it), false when it went on running.
inline bool EndsTheApplication(const std::function<void()>& act) {
    bool acted = false;
    QTimer goesOn;  // only against a save that ends nothing
    goesOn.setSingleShot(true);
    QObject::connect(&goesOn, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    QTimer::singleShot(0, &goesOn, [&] {
        act();
        acted = true;
        goesOn.start(5000);
    });
    const int result = QCoreApplication::exec();
    return acted && result == 0;
}

// The value as the settings file holds it now, read afresh.
inline std::string StoredNow(const std::string& key, const char* name) {
    platform::ResetRegistryForTests();
    return StoredValue(key, name);
}

inline std::string ConfigKey(const std::string& name) { return std::string(kApplicationSettingsKey) + "\\" + name; }

// Drives of the machine: C always, and a one-letter folder of the data folder for each other.
inline void MakeDrives(const std::string& letters) {
    for (char c : letters) std::filesystem::create_directories(platform::DataFolder() / std::string(1, c));
}

// What the program installs once its session exists, before a start-up after the first.
inline void InstallSessionHooks() {
    CAppSession::InstallThreadDatabaseCommands();
    CAppSession::InstallNetHooks();
    CMsgServerTH::InstallFactory();
    COTHostHelperFO::Install();
    InstallShellHooks();
}

// The test host's small market: one asset, one expiry, one strike.
inline testhost::HostMarket SmallHostMarket() {
    testhost::MarketSpec spec;
    spec.assets = 1;
    spec.expiries = 1;
    spec.strikes = 1;
    return testhost::BuildHostMarket(spec);
}

// Dealer 25 types his logon into the started terminal's logon window; the window, or null when
// none came.
inline CLogon* TypeDealerLogon() {
    if (!PumpUntil([] { return gApp.GetWindow(WT_LOGON, 0) != nullptr; })) return nullptr;
    auto* logon = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0));
    if (logon == nullptr) return nullptr;
    logontest::TypeIntoLogon(logon, kLogonUserIdField, "25");
    logontest::TypeIntoLogon(logon, kLogonMemberIdField, "m0001");
    logontest::TypeIntoLogon(logon, kLogonPasswordField, "Deal@025\r");
    return logon;
}

// A stored configuration of the CO market.
inline void StoreConfiguration(const std::string& name, const std::vector<std::pair<const char*, std::string>>& values) {
    CRegistry key(HKEY_CURRENT_USER, kApplicationSettingsKey, name.c_str(), TRUE);
    key.WriteString("Market", "CO");
    for (const auto& [value, text] : values) key.WriteString(value, text);
}

// The terminal's start-up in this process, with the sheet installed as the program installs it.
class StartupSheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetRegistryForTests();
        platform::EnsureFolders();
        resources::Install();
        controls::InstallControlMakers();
        CSysConfiguration::Install();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
        platform::SetSoundHook([this](const platform::SoundRecord& r) {
            if (r.file.empty()) ++beeps;
            return TRUE;
        });
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
        statics.reset();
        platform::SetSoundHook(nullptr);
        platform::ClearMessageBoxHook();
        VEVARORADEre::SetConfigurationSheet(nullptr);
        CZORTMain::SetConfigurationSheetAt(nullptr);
        CSysConfiguration::SetThirdPageMaker(nullptr);
        platform::ResetRegistryForTests();
    }
    // The whole start-up; false when it ended the process's run (the first start).
    bool Start(const std::function<void()>& installs = {}) {
        statics = std::make_unique<CStartupObjects>();
        // What the program installs once the session exists, before the application.
        if (installs) installs();
        app = std::make_unique<VEVARORADEre>(*statics);
        return app->InitInstance() != FALSE;
    }
    // A started terminal with stored settings: CO's default configuration named defaultName.
    void StoreDefaults(const std::string& defaultName) {
        CRegistry base(HKEY_CURRENT_USER, kRegistryBaseKey, "", TRUE);
        base.WriteString("DefaultMarket", "CO");
        CRegistry settings(HKEY_CURRENT_USER, kApplicationSettingsKey, "", TRUE);
        settings.WriteString("CODefault", defaultName);
        CRegistry users(HKEY_CURRENT_USER, kUserSettingsKey, "CO", TRUE);
    }
    // Ctrl+Space on the main frame, the sheet looked at while it runs.
    bool WithSheetByKey(const std::function<void(SheetHand&, CSysConfiguration&)>& look) {
        QWidget* frame = app->GetMainFrame()->MainWindow();
        return modaltest::WithModalDialog<CSysConfiguration>(
            [&] { dealerkeys::Press(frame, Qt::Key_Space, Qt::ControlModifier); },
            [&](CSysConfiguration& sheet) {
                SheetHand hand(sheet);
                look(hand, sheet);
            });
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }
    bool HasBox(const std::string& text) const {
        for (const std::string& b : Boxes())
            if (b == text) return true;
        return false;
    }
    TempHome home;
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
    int beeps = 0;
};

}  // namespace sysconfigtest
