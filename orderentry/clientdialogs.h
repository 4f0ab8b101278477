// The client dialogs the order windows open: the pick-a-client dialog (which answers the opener
// with WM_CLIENT_DETAILS_CLOSED) and the client master maintenance dialog (modal, pre-set with an
// account). The limits and client masters install their dialogs at start-up; without them nothing
// opens and an account missing from the client master stays missing.
#pragma once

#include <string>

#include "platform/wintypes.h"

class IClientDialogs {
public:
    virtual ~IClientDialogs() = default;
    // The modal pick-a-client dialog for an opener of window type callerType (20, 21, 22, 33, 64,
    // 65 or 70); its answer goes to opener (the window that asked) and to no other window.
    virtual void ShowClientDetails(int callerType, int market, HWND opener) = 0;
    // The modal client master dialog with a new entry pre-set to the account.
    virtual void ShowClientMaster(int market, const std::string& account) = 0;
};

// Not owned; null removes the installed dialogs.
void InstallClientDialogs(IClientDialogs* dialogs);
IClientDialogs* GetClientDialogs();
