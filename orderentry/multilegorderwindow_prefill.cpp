// The multi-leg order window's openings from requests and fetched orders.
#include "orderentry/multilegorderwindow.h"

#include "core/utility.h"
#include "session/appsession.h"

LRESULT CMultiLegOrderWindow::PrefillOrder(WPARAM, LPARAM lParam) {
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}
