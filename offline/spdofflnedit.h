// The spread edit page of the offline order sheet: one two-leg spread order of the CO market
// entered or changed, checked by the multi-leg checks and the page's own, and handed back to the
// sheet, whose list page keeps it as a spread file line. It sends nothing to the host.
#pragma once

#include <string>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "offline/offlnordhelper.h"
#include "platform/dialog.h"

struct ORDER_ACTION_REQUEST;

class CSPDOfflnEdit : public CPropertyPage {
public:
    CSPDOfflnEdit();
    ~CSPDOfflnEdit() override;

    // Row -1 is a new line (a zeroed record).
    void SetLine(SPD_ORDER_INFO order, int line);
    void Prefill(const ORDER_ACTION_REQUEST* request);
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;

    // The record the controls make now.
    SPD_ORDER_INFO BuildRecord() const;
    // The quantity step of the two legs: the least common multiple of their regular lots (the
    // other lot when one is 0); 0 when either contract is unknown.
    int32_t GetSpreadLot() const;
    // 1 when the account is not debarred for "ALL" or either symbol; else 0 with the text shown.
    int CheckDebarred(const std::string& account);

    int Line() const { return m_nLine; }
    bool PrefillPending() const { return m_bPrefillPending != 0; }

private:
    void InitControls();
    void ShowRecord();
    void OnInstrumentChange();
    void OnProCliChange();
    void OnPriceDiffFocus();
    void OnAccountKillFocus();
    void FilterParticipantText();
    void StepQuantity(bool up);
    void FocusErrorField(int field);
    void SetStatus(const std::string& text);
    void Refuse(const std::string& text, int focusId);
    std::string Text(int id) const;

    CContractFields m_fields;
    CGEdit m_Quantity;
    CGEdit m_Symbol1;
    CGEdit m_Symbol2;
    CGEdit m_Expiry1;
    CGEdit m_Expiry2;
    CGEdit m_PriceDiff;
    SPD_ORDER_INFO m_Order{};
    int m_nLine = -1;
    int m_bPrefillPending = 0;
    std::string m_strLastAccount;
    bool m_bFiltering = false;
};
