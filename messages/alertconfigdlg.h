// CAlertConfigDlg: the modeless "Configure Alerts" dialog. It edits, lists and stores the user's
// price and quantity alerts ("Alerts.dat" in the user folder), and, registered as the window of
// type 59, receives every market-by-price broadcast (7208) of both markets, visible or hidden,
// tests the enabled alerts against it and raises a pop-up, a sound and a line for each that
// holds. It is made once, on the first opening, and only hidden when closed; it lives on the GUI
// thread, made there on behalf of worker thread 3 (net/threadwnd.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"
#include "messages/alert.h"

class CListCtrl;
class CPopupMessage;

inline constexpr int kAlertDialogKind = 21;  // the session's kept-dialog slot and handler kind
inline constexpr UINT ID_CONFIGURE_ALERTS = 32839;

class CAlertConfigDlg : public CDialogTemplate {
public:
    explicit CAlertConfigDlg(CWidgetWnd* parent = nullptr);
    ~CAlertConfigDlg() override;

    // Makes the window from its template, owned by parent or else by the main frame.
    BOOL Create(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT OnNcHitTest(CPoint screenPoint) override;
    void OnDestroy() override;

    bool LoadAlerts(bool fillList);
    bool StoreAlerts();
    bool AddAlert(bool add);
    bool ValidateContract(int16_t& marketType, int32_t& token);
    void SelectAlert(int index);
    bool FillAlertListRow(const ALERT& alert, bool insert);
    void ShowAlertInFields(const ALERT& alert);
    bool ShowContract(int16_t marketType, int32_t token);
    void UpdateAlertCounts(int enabledCount);
    // "<folder of kind for market>\<name>" as a Windows path of the terminal.
    static std::string GetAlertFilePath(int kind, int market, const std::string& name);

    // ---- evaluation (alertconfigdlg_eval.cpp) ----
    // WM_HOST_DATA: lParam a shared broadcast node, the market in wParam's low byte. 1.
    LRESULT OnBroadcast(WPARAM wParam, LPARAM lParam);
    void EvaluateAlerts(const uint8_t* msg, int length, int market);
    void RaiseAlert(int index, const std::string& text);

    const std::vector<ALERT>& GetAlerts() const { return m_alerts; }
    int GetCurrentAlert() const { return m_current; }
    // The pop-up of a row, null until its alert first fired.
    CPopupMessage* GetPopup(int row) const;
    std::string GetMessageLine() const;

    // The dialog of the session's slot 21, made through thread 3 when there is none, then centred
    // on its owner and shown (the command 32839).
    static void Open();
    // Lets worker thread 3's window make the dialog (start-up).
    static void Install();

private:
    CListCtrl* List() const;
    void SetMessageLine(const std::string& text);
    void InitCombos();
    void InitAlertList();
    void OnEnableClicked();
    void OnAutoCloseClicked();
    void OnSelChangeAlertType();
    void OnSave();
    void OnAdd();
    void OnDelete();
    void OnPrevious();
    void OnNext();
    void OnListClick(int item);
    void OnListItemChanged();
    void OnUpdatePercentage();
    void OnUpdateTriggerValue();
    void EnableItem(int id, bool enable);
    bool IsChecked(int id) const;
    int SelectedItemData(int comboId) const;
    void HighlightRow(int row);
    void DeleteRowPopup(int row);
    int CountEnabled() const;
    int CurrentMarket() const;

    std::vector<ALERT> m_alerts;
    std::vector<std::string> m_alertTypeTexts;
    std::vector<std::string> m_severityTexts;
    int m_current = -1;
    int m_priceDecimals = 2;
    // The market whose user folder the file was read from: the market of alerts from older files.
    int m_fileMarket = 0;
    bool m_registered = false;
};

namespace alerts {
// The typing rule of the percentage and trigger fields, after a character was typed before
// caret: the text with that character taken out again when it may not stay, else unchanged.
// decimals: digits allowed after the point; pointAllowed false refuses every '.'.
std::string FilterDecimalTyping(const std::string& text, int caret, int decimals, bool pointAllowed);
}  // namespace alerts
