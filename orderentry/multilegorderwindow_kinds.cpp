// The multi-leg order window's kinds, leg defaults, lists and field commit.
#include "orderentry/multilegorderwindow.h"

void CMultiLegOrderWindow::CommitField(int field) { COrderWindow::CommitField(field); }
