// Stand-in until the new-order validation lands: the confirmation decision.
#include "orderentry/orderwindow.h"

void COrderWindow::DecideConfirmation(bool) {}
