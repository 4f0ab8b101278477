// CVolForIntRate: the modeless dialog "Custom Settings For Volatility and Interest Rates"
// (Ctrl+Shift+V, one instance kept in the session's dialog slot 32). The dealer chooses the
// option pricing model, whether volatilities and foreign rates are the exchange's or his own, and
// the domestic rate, and edits per asset a custom volatility and foreign rate. The choices are the
// 10023 records of the derivatives market's own database; the market-watch thread reloads its
// rates from them when told.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/dialog.h"

class CListCtrl;

// The texts the asset editor works on: filled from the selected row, read back after IDOK.
struct VOL_INT_RATE_EDIT {
    std::string strAssetName;
    std::string strVolatility;   // percent
    std::string strForeignRate;  // percent
};

// Runs the asset editor (dialog 221) modally over edit, owned by owner: IDOK with the edited
// texts in edit, anything else leaves them as they were.
using VolIntRateEditor = std::function<INT_PTR(CWidgetWnd* owner, VOL_INT_RATE_EDIT& edit)>;

class CVolForIntRate : public CDialog {
public:
    static constexpr int kDialogSlot = 32;

    explicit CVolForIntRate(CWidgetWnd* parent = nullptr);
    ~CVolForIntRate() override;

    // Installs the target of command 32871 (Ctrl+Shift+V): makes the dialog once, then shows it.
    static void Install();
    // The dialog open now, null when none (on the user-interface thread).
    static CVolForIntRate* Open();
    // The asset editor's maker; empty until the editor is installed, and "&Modify" stays disabled
    // in a dialog opened meanwhile.
    static void SetEditor(VolIntRateEditor editor);
    static bool HasEditor();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // "&Search": the assets whose name begins with the typed text, all without one.
    void LoadAssetList();
    void OnModify();
    void OnExchangeDomesticRate();
    void OnCustomDomesticRate();
    void OnDomesticRateChanged();
    CListCtrl* List() const;

private:
    void CopyRowToEditor(int row, VOL_INT_RATE_EDIT& edit) const;
    // Stores the editor's numbers as the row's asset's kind '4' record and shows them; false
    // (the row as it was) when they could not be stored.
    bool SaveAssetValues(int row, const VOL_INT_RATE_EDIT& edit);
    void CheckOneOf(std::initializer_list<int> group, int chosen);
    void ShowDomesticRate(int32_t hundredths, bool editable);
    // The closing question's Yes: the four global choices; false when one was not stored.
    bool SaveSettings();
    void Close();

    bool m_bClosing = false;
};

// Posts the reload of the rate settings to the market-watch thread (the dialog does not wait for
// it: nothing after the notice needs it done, and that thread may be sending to this one).
void NotifyVolIntRatesChanged();
