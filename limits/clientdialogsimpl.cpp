/*
 * Connects the order windows' dialog interface and two menu commands to the concrete client
 * dialogs. Each request builds a dialog on the stack, hands it its settings and runs it modally;
 * the settings come first because OnInitDialog reads them.
 */
#include "limits/clientdialogsimpl.h"

#include "limits/clientdetails.h"
#include "limits/clientmaster.h"
#include "orderentry/clientdialogs.h"
#include "resources/commandids.h"
#include "winbase/app.h"

namespace {

class CClientDialogsImpl : public IClientDialogs {
public:
    void ShowClientDetails(int callerType, int market, HWND opener) override {
        CClientDetails dialog;
        dialog.SetCallerType(callerType);
        dialog.SetMarket(market);
        dialog.SetOpener(opener);
        dialog.DoModal();
    }
    void ShowClientMaster(int market, const std::string& account) override {
        CClientMasterUpdt dialog;
        dialog.PresetAccount(market, account);
        dialog.DoModal();
    }
};

}  // namespace

void InstallClientMasterDialogs() {
    // Static, because its address is handed on and must stay valid after this function returns.
    static CClientDialogsImpl dialogs;
    InstallClientDialogs(&dialogs);
    VEVARORADEre::SetCommandTarget(ID_CLIENT_MASTER, [](CWnd* parent, int) {
        CClientMasterUpdt dialog(dynamic_cast<CWidgetWnd*>(parent));
        // A DoModal result of -1 is reported as a failed command.
        return dialog.DoModal() != -1;
    });
    VEVARORADEre::SetCommandTarget(ID_DEBARRED_CLIENT_MASTER, [](CWnd* parent, int) {
        CDebarredClient dialog(dynamic_cast<CWidgetWnd*>(parent));
        return dialog.DoModal() != -1;
    });
}
