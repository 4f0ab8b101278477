// The edit page of the close-out offline order sheet: one close-out order (a regular-lot IOC order
// for a client of another member) entered or changed, checked by the order model and by its own
// broker id and PAN checks, and handed back to the sheet, whose list page keeps it as a file line.
// It sends nothing to the host.
#pragma once

#include <memory>
#include <string>

#include "controls/gedit.h"
#include "orders/order.h"
#include "platform/dialog.h"

struct ORDER_ACTION_REQUEST;
class CComboBox;

class CCloseoutOfflnEdit : public CPropertyPage {
public:
    CCloseoutOfflnEdit();
    ~CCloseoutOfflnEdit() override;

    // Row -1 is a new order, which asks the market watch (or the option chain) for its contract.
    void SetLine(ORDER_INFO order, int row, int market);
    // A contract from the market watch or the option chain.
    void PrefillFromRequest(const ORDER_ACTION_REQUEST* request);
    // "&Accept": the checks, then the order to the sheet.
    void OnOK() override;
    // "E&xit": back to the list, nothing changed.
    void OnCancel() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    // The record the controls make now.
    ORDER_INFO ReadControls();
    int Row() const { return m_nRow; }
    bool PrefillPending() const { return m_bPendingContract != 0; }

private:
    void InitControls();
    void ShowOrder();
    void EnableContractFields();
    void OnProCliChange();
    void SetPriceFields(const std::string& price);
    void FilterStrikeText();
    void FilterAccountText();
    void FocusErrorField(int field);
    void Refuse(const std::string& text, int focusId);
    void SetStatus(const std::string& text);
    int ContractDecimals() const;
    std::string Text(int id) const;

    CGEdit m_Price;
    CGEdit m_PriceDecimals;
    CGEdit m_Symbol;
    std::unique_ptr<CComboBox> m_SymbolList;
    std::string m_strLastAccount;
    int m_bPendingContract = 0;
    int m_nMarket = 1;
    int m_nRow = -1;
    ORDER_INFO m_Order{};
    bool m_bFiltering = false;
};
