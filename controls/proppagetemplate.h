// CPropPageTemplate: the property-page twin of CDialogTemplate. It carries the same contract
// fields with the page's rules (the eighth-place strike rule, the expiry filter always on 1042,
// "ALL" always among the option types, the short instrument and market-type fillers, "-1" for
// a missing or disabled control's text) and adds GetDateSeconds.
#pragma once

#include <string>

#include "controls/contractfields.h"

class CPropPageTemplate : public CPropertyPage {
public:
    CPropPageTemplate(UINT pageId, UINT captionId);
    CPropPageTemplate(const DialogTemplate* tmpl, UINT captionId);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int GetSelectedInstrumentType() const { return m_fields.GetSelectedInstrumentType(); }
    void EnableContractFields() { m_fields.EnableContractFields(); }
    // Only cash, futures, options and no-selection count here; FillInstrumentComboEx takes them all.
    void FillInstrumentCombo(UINT flags) { m_fields.FillInstrumentCombo(flags, false); }
    void FillInstrumentComboEx(UINT flags) { m_fields.FillInstrumentCombo(flags, true); }
    // Adds "Normal" (without emptying the list); FillMarketTypeComboFromMask fills from a mask.
    void FillMarketTypeCombo(UINT flags) { m_fields.FillMarketTypeLiteral(flags); }
    void FillMarketTypeComboFromMask(UINT flags, int16_t marketMask) {
        m_fields.FillMarketTypeComboFromMask(flags, marketMask);
    }
    void FillOptionTypeCombo(UINT flags) { m_fields.FillOptionTypeCombo(flags); }
    void LimitContractFields() { m_fields.LimitContractFields(); }
    // "-1" for a missing or disabled control.
    std::string GetUpperText(int controlId) const { return m_fields.GetUpperText(controlId); }
    std::string SetDatePickerFromText(const std::string& dateText, int controlId) {
        return m_fields.SetDatePickerFromText(dateText, controlId);
    }
    // Exchange seconds of the date at 14:30:00; -1 for a missing, disabled or empty control.
    int GetDateSeconds(int controlId) const { return m_fields.GetDateSeconds(controlId); }
    void OnUpdateStrikePrice() { m_fields.OnUpdateStrikePrice(); }
    void OnUpdateExpiryDate() { m_fields.OnUpdateExpiryDate(); }
    void OnSelChangeInstrument() { m_fields.OnSelChangeInstrument(); }
    // Not mapped here: derived pages call it.
    void OnSelChangeMarketType() { m_fields.OnSelChangeMarketType(); }

protected:
    CContractFields m_fields;

public:
    CGEdit& m_SymbolEdit;
    CGEdit& m_ExpiryEdit;
};
