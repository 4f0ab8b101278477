// The order entry window's status line: where the window stands for the request's action, the
// entry state and the phase, and the end of an order sent in slices.
#include <cstdio>
#include <optional>
#include <string>

#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

constexpr UINT kIdsOrderEntry = 61675;
constexpr UINT kIdsEditing = 61676;
constexpr UINT kIdsValidating = 61677;
constexpr UINT kIdsSending = 61678;
constexpr UINT kIdsComplete = 61679;
constexpr UINT kIdsPressConfirm = 61680;
constexpr UINT kIdsPressEnterValidate = 61681;
constexpr UINT kIdsRetrieving = 61686;
constexpr UINT kIdsModification = 61797;
constexpr UINT kIdsCancellation = 61798;
constexpr UINT kIdsPressEnterDetails = 61799;
constexpr const char* kSlicesDroppedFormat = "Order entry not complete: %d slices not sent.";
constexpr const char* kRequestsDroppedFormat = "%d order requests waiting for send credit were not sent.";

}  // namespace

int COrderWindow::GetConfirmText(std::string& text) const {
    text.clear();
    if (!m_pOrder) return 0;
    if (m_pOrder->GetConfirmPrompt(text) == 0) text = ::LoadString(kIdsPressConfirm);
    return 1;
}

void COrderWindow::UpdateStatusLine() {
    using Part = std::optional<std::string>;
    Part left;
    Part right;
    const auto text = [](UINT id) { return Part(::LoadString(id)); };
    const Part empty = std::string();
    const auto confirmText = [this] {
        std::string t;
        GetConfirmText(t);
        return t;
    };
    const int action = m_pRequest ? m_pRequest->nAction : 0;
    const bool fetched = m_nPhase == 1;
    switch (action) {
    case kActionNewOrder:
        switch (m_nState) {
        case 0: left = text(kIdsOrderEntry), right = text(kIdsPressEnterValidate); break;
        case 3: left = text(kIdsEditing), right = text(kIdsPressEnterValidate); break;
        case 1: left = text(kIdsValidating), right = empty; break;
        case 4: left = text(kIdsOrderEntry), right = confirmText(); break;
        case 5: left = text(kIdsSending), right = empty; break;
        case 6: left = text(kIdsComplete), right = empty; break;
        case 7: left = Part(kOrderEntryInProgressText), right = empty; break;
        default: break;
        }
        break;
    case kActionOrderModify:
    case kActionOrderCancel: {
        const bool modify = action == kActionOrderModify;
        const Part askRight = fetched ? text(kIdsPressEnterValidate) : text(kIdsPressEnterDetails);
        switch (m_nState) {
        case 0: left = fetched ? text(modify ? kIdsModification : kIdsCancellation) : empty, right = askRight; break;
        case 3: left = fetched ? text(kIdsEditing) : empty, right = askRight; break;
        case 1: left = fetched ? text(kIdsValidating) : text(kIdsRetrieving), right = empty; break;
        case 4:
            left = text(modify ? kIdsModification : kIdsCancellation);
            right = modify ? Part(confirmText()) : text(kIdsPressConfirm);
            break;
        case 5: left = text(kIdsSending), right = empty; break;
        case 6: left = text(kIdsComplete), right = empty; break;
        default: break;
        }
        break;
    }
    case kActionQuickCancel:
        switch (m_nState) {
        case 0: left = empty, right = text(kIdsPressEnterValidate); break;
        case 3: left = text(kIdsEditing), right = text(kIdsPressEnterValidate); break;
        case 1: left = text(kIdsRetrieving), right = empty; break;
        case 4: left = empty, right = text(kIdsPressConfirm); break;
        case 5: left = text(kIdsSending), right = empty; break;
        case 6: left = text(kIdsComplete), right = empty; break;
        default: break;
        }
        break;
    default: break;
    }
    if (left) SetLabelShown(LBL_STATUS_LEFT, *left);
    if (right) SetLabelShown(LBL_STATUS_RIGHT, *right);
    SetLabelShown(LBL_STATUS_CENTRE, std::string(), false);
}

LRESULT COrderWindow::OnPendingQueueEmpty(WPARAM cut) {
    // The market logged off or its link was lost: the queued requests were numbered for the
    // session that ended, and anything sent later would wait behind them, so they are dropped
    // rather than left for the next session's first credit.
    int dropped = 0;
    if (cut != 0)
        if (COTHostHelperFO* helper = COTHostHelperFO::Get()) dropped = helper->ClearPendingQueue();
    char line[160];
    if (m_nState != 7) {
        // An order that went into the queue was reported complete: the dealer must hear otherwise.
        if (dropped > 0) {
            std::snprintf(line, sizeof line, kRequestsDroppedFormat, dropped);
            AfxMessageBox(line, MB_OK | MB_ICONWARNING);
        }
        return 0;
    }
    if (cut == 0) {
        m_nState = 6;
        UpdateStatusLine();
        return 0;
    }
    // Also when the window closes with the session right after, the dealer must know the order
    // is not whole.
    std::snprintf(line, sizeof line, kSlicesDroppedFormat, dropped);
    m_nState = 2;
    ShowMessage(line, -1);
    AfxMessageBox(line, MB_OK | MB_ICONWARNING);
    return 0;
}
