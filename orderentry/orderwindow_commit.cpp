// The order entry window's field commit rules: what committing a field does to the rest of the
// form. Commit never refuses a value and shows nothing; the checks come with the validation.
#include "orderentry/orderwindow.h"

#include "orders/order.h"

void COrderWindow::CommitField(int) {}
void COrderWindow::ApplyRegularLotBook(int) {}
void COrderWindow::ApplySpecialTermsBook(int) {}
void COrderWindow::ApplyStopLossBook(int) {}
void COrderWindow::ApplyNegotiatedBook(int) {}
void COrderWindow::ApplyOddLotBook(int) {}
void COrderWindow::ApplyAuctionBook(int) {}
void COrderWindow::EnterUnderlyingAuction() {}
void COrderWindow::LeaveUnderlyingAuction() {}
void COrderWindow::ShowSeriesContract(int) {}
void COrderWindow::ShowFuturesContract(int) {}
void COrderWindow::ShowOptionContract(int) {}
void COrderWindow::ShowPlaceholderContract() {}
void COrderWindow::ApplyGoodTillDate(int) {}
void COrderWindow::ApplyGoodForDays(int) {}
void COrderWindow::ApplyMinimumFill(int) {}
void COrderWindow::ApplyAllOrNone(int) {}
void COrderWindow::ApplyClientAccountType(int) {}
void COrderWindow::PrefillAccountFromRequest(std::string) {}
std::string COrderWindow::GetDefaultQuantityText() { return "ORD QTY"; }
void COrderWindow::ApplyValidity(int) {}
void COrderWindow::ApplyDecimalLimits() {}
int COrderWindow::IsAuctionBook() const { return 0; }
void COrderWindow::OnSelectionChange(UINT id) { CommitField(static_cast<int>(id)); }
BOOL COrderWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return CMDIChildView::OnNotify(wParam, lParam, result);
}
void COrderWindow::OnKeyDown(UINT nChar, UINT repeat, UINT flags) { CMDIChildView::OnKeyDown(nChar, repeat, flags); }
