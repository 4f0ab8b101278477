// Stand-in until the Tab order lands: Tab and the main Enter move to the next field.
#include "orderentry/orderwindow.h"

bool COrderWindow::OnTabNotify(int nField, const CTRLNOTIFY&) {
    FocusNextControl(static_cast<UINT>(nField));
    return true;
}

void COrderWindow::OnResetEntryFields() {}
