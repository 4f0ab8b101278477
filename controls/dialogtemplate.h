// CDialogTemplate: the base of the dialogs in which the user names a contract. It carries the
// contract fields (controls/contractfields.h) with the dialog's rules, and routes their
// notifications: EN_UPDATE of 1043 and 1042, CBN_SELCHANGE of 1047 and 1034.
#pragma once

#include <string>

#include "controls/contractfields.h"

class CDialogTemplate : public CDialog {
public:
    CDialogTemplate(UINT dialogId, CWidgetWnd* parent);
    // A template the caller keeps alive.
    CDialogTemplate(const DialogTemplate* tmpl, CWidgetWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int GetSelectedInstrumentType() const { return m_fields.GetSelectedInstrumentType(); }
    void EnableContractFields() { m_fields.EnableContractFields(); }
    void FillInstrumentCombo(UINT flags) { m_fields.FillInstrumentCombo(flags, true); }
    void FillMarketTypeCombo(UINT flags, int16_t marketMask) { m_fields.FillMarketTypeComboFromMask(flags, marketMask); }
    void FillOptionTypeCombo(UINT flags) { m_fields.FillOptionTypeCombo(flags); }
    void LimitContractFields() { m_fields.LimitContractFields(); }
    // Takes over the contract selected in the market watch or the option chain: 1 taken, 0 not.
    int FillFromSelectedContract() { return m_fields.FillFromSelectedContract(); }
    // The control's text in capitals; empty for a missing control.
    std::string GetUpperText(int controlId) const { return m_fields.GetUpperText(controlId); }
    // Sets a date picker from "ddMMMyyyy"; its text before, empty when the control is missing.
    std::string SetDatePickerFromText(const std::string& dateText, int controlId) {
        return m_fields.SetDatePickerFromText(dateText, controlId);
    }
    void OnUpdateStrikePrice() { m_fields.OnUpdateStrikePrice(); }
    void OnUpdateExpiryDate() { m_fields.OnUpdateExpiryDate(); }
    void OnSelChangeInstrument() { m_fields.OnSelChangeInstrument(); }
    void OnSelChangeMarketType() { m_fields.OnSelChangeMarketType(); }

protected:
    CContractFields m_fields;

public:
    CGEdit& m_SymbolEdit;
    CGEdit& m_ExpiryEdit;
};
