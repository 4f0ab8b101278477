/*
 * Stores the caller's type, slot and mode in gApp before calling ShowSystemConfiguration; without
 * a session nothing is changed.
 */
#include "winbase/sysconfig.h"

#include "core/utility.h"
#include "session/appsession.h"
#include "winbase/app.h"

void ShowSystemConfigurationFor(int type, CWnd* window) {
    if (!SessionExists()) return;
    gApp.m_nConfigWindowType = type;
    gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(type, window);
    gApp.m_nConfigMode = 2;
    if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
}
