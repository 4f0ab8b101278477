// The alert dialog's evaluation of the market-by-price broadcast: each record against each
// enabled alert of its contract and market, and the raising of an alert that holds.
#include <algorithm>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "messages/alertconfigdlg.h"
#include "messages/popupmessage.h"
#include "net/networkprotocol.h"
#include "platform/controls.h"
#include "platform/sound.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"

namespace {

constexpr int16_t kMarketByPrice = 7208;
constexpr int kHeaderLength = 40;
constexpr int kPopupWidth = 180;
constexpr int kPopupHeight = 120;
constexpr int kPopupStepMs = 10;

}  // namespace

LRESULT CAlertConfigDlg::OnBroadcast(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const int length = std::min<int>(HIWORD(wParam), GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(lParam)));
        const auto* msg = static_cast<const uint8_t*>(data);
        const int market = LOWORD(wParam) & 0xFF;
        if (!m_alerts.empty() && length >= kHeaderLength && HostField16(msg, 10) == kMarketByPrice &&
            (market == 0 || market == 1))
            EvaluateAlerts(msg, length, market);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CAlertConfigDlg::EvaluateAlerts(const uint8_t* msg, int length, int market) {
    // The shared message is only read: the records are taken out in host order.
    for (const alerts::MBP_RECORD& record : alerts::ReadMbpRecords(msg, length, market)) {
        const size_t n = m_alerts.size();
        for (size_t j = 0; j < n && j < m_alerts.size(); ++j) {
            // A fresh copy each time: a one-time alert that fired is already off for later records.
            const ALERT alert = m_alerts[j];
            if (!alert.bEnabled || alert.iMarketType != record.iMarketType || alert.lToken != record.lToken) continue;
            // The same token and market type on the other market is another contract.
            if (alerts::AlertMarket(alert, m_fileMarket) != market) continue;
            ldb_security_info sec{};
            if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByToken(alert.lToken, &sec) != LDB_OK) {
                SetMessageLine("Error: Invalid Token found in packet!");
                continue;
            }
            const std::string condition = alerts::ConditionText(alert, record);
            if (!condition.empty()) RaiseAlert(static_cast<int>(j), alerts::ContractText(sec, alert) + condition);
        }
    }
}

void CAlertConfigDlg::RaiseAlert(int index, const std::string& text) {
    if (index < 0 || index >= static_cast<int>(m_alerts.size())) return;
    const ALERT& alert = m_alerts[static_cast<size_t>(index)];
    const alerts::SEVERITY_LOOK look = alerts::SeverityLook(alert.iSeverity);
    const std::string sound = CUtility::ToLocalPath(GetAlertFilePath(0, 0, look.sound));
    const std::string shown = text + "\n\nSeverity: " + alerts::SeverityText(alert.iSeverity);
    const int displayMs = alert.iAutoCloseSeconds * 1000;
    CListCtrl* list = List();

    if (CPopupMessage* popup = GetPopup(index)) {
        if (alert.bWarningSound && !popup->IsWindowVisible()) PlaySound(sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
        popup->UpdateText(shown, displayMs, &look.crText, &look.crBack);
    } else {
        if (list != nullptr && index < list->GetItemCount()) {
            // The row owns its pop-up from now on (deleted with the row or the dialog).
            auto* made = new CPopupMessage;
            list->SetItemData(index, reinterpret_cast<DWORD_PTR>(made));
            const int caption = GetSystemMetrics(SM_CYCAPTION);
            const RECT rect{0, caption, kPopupWidth, caption + kPopupHeight};
            made->Show(shown, rect, displayMs, &look.crText, &look.crBack, nullptr, kPopupStepMs);
        }
        if (alert.bWarningSound) PlaySound(sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    }

    if (alert.bOneTime) {
        m_alerts[static_cast<size_t>(index)].bEnabled = 0;
        if (list != nullptr) {
            const int previous = list->SetSelectionMark(index);
            FillAlertListRow(m_alerts[static_cast<size_t>(index)], false);
            if (previous == index) ShowAlertInFields(m_alerts[static_cast<size_t>(index)]);
            list->SetSelectionMark(previous);
        }
        if (!StoreAlerts()) SetMessageLine("Error: Couldn't store alerts to file while changing alert state!");
    }
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    SetMessageLine("Alert: " + line);
}
