// The spread outstanding orders' inquiry helper of kind 5.
#include "outstanding/spdoutord.h"

#include "outstanding/spdoutorddetails.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"

// ---- the helper of kind 5 ----

int CSpdOutOrd::StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) {
    if (status != nullptr) *status = 1;
    if (!SessionExists() || legs == nullptr || size < static_cast<int>(2 * sizeof(INQUIRY_CONTRACT))) return 0;
    if (gApp.GetWindow(WT_SPREAD_OUTSTANDING_DETAILS, 0) == nullptr) {
        gApp.SetWindowFree(WT_SPREAD_OUTSTANDING_DETAILS, gApp.GetWindowCount(WT_SPREAD_OUTSTANDING_DETAILS), TRUE);
        CAppFactory().CreateSpdOutOrdDetails(1);
    }
    // One window only: a busy one is taken all the same, with the new legs.
    CWnd* wnd = gApp.TakeFreeWindow(WT_SPREAD_OUTSTANDING_DETAILS, WindowInstanceLimit(WT_SPREAD_OUTSTANDING_DETAILS));
    if (wnd == nullptr) wnd = gApp.GetWindow(WT_SPREAD_OUTSTANDING_DETAILS, 0);
    auto* details = dynamic_cast<CSpdOutOrdDetails*>(wnd);
    if (details == nullptr) {
        AfxMessageBox("No more spread outstanding order tasks can be started.", MB_OK);
        return 0;
    }
    m_Legs[0] = legs[0];
    m_Legs[1] = legs[1];
    details->SetLegs(m_Legs[0], m_Legs[1]);
    details->PostMessage(WM_OPEN_WINDOW, 0, 0);
    return 1;
}
