// The order edit page of the offline order sheet: one regular order of market 0 (CM) or 1 (CO)
// entered or changed, checked by the order model and the client checks, and handed back to the
// sheet, whose list page keeps it as a file line. It sends nothing to the host.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "controls/gedit.h"
#include "controls/proppagetemplate.h"
#include "orders/order.h"

struct ORDER_ACTION_REQUEST;
class CComboBox;
class CEdit;

// A combo's entries: text and item data.
using OfflnComboEntries = std::initializer_list<std::pair<const char*, int>>;

// The offline edit pages' shared steps.
namespace offlnedit {

inline constexpr int kDay = 1, kIoc = 2;
inline constexpr int kPro = 1, kCli = 2;
inline constexpr const char* kNoPan = "PAN ID is not associated with Account Number";

std::string TrimmedText(std::string s);

CComboBox* Combo(const CWidgetWnd& page, int id);
void Fill(const CWidgetWnd& page, int id, OfflnComboEntries entries);
// The entry with that item data selected; false (and no selection) when there is none.
bool SelectData(const CWidgetWnd& page, int id, int data);
// The item data of the selection; -1 without one.
int SelectedData(const CWidgetWnd& page, int id);
std::string SelectedText(const CWidgetWnd& page, int id);
// "ACCOUNT" and the member's client accounts.
void FillAccounts(const CWidgetWnd& page, int id);
// The window of the given type the edit pages ask for a contract: the first one that exists and
// is visible; the option chain's while the session says it is the source of contracts.
HWND ContractSource();
// The client master's entry of the account in the market: 1 with its participant (or the member
// id) when it differs from last, which then becomes the account; 0 otherwise, with
// "Client ID does not exist." for an account the master lacks unless the dealer chose to add it
// (offered when offer is 1).
int LookUpClient(int market, std::string& last, const std::string& account, std::string& participant, int offer);
// The instrument's type code; 0 when the local database does not know it.
int InstrumentCode(const std::string& name);
// The text of the page's control.
std::string ItemText(const CWidgetWnd& page, int id);
// The number of price decimals of the contract the page's fields name; -1 when it is not found.
int ContractDecimals(const CWidgetWnd& page, int instrumentId, int symbolId, int expiryId, int strikeId, int optionId);
// The price's whole part and decimals in the two fields; without a point, the whole default and
// noDecimals.
void ShowPriceParts(CEdit& whole, CEdit& decimals, const std::string& price, const std::string& noDecimals);
// The two price fields enabled (limit price) or disabled (market price), showing the texts given.
void SetPriceEntry(CEdit& whole, CEdit& decimals, bool enabled, const std::string& wholeText,
                   const std::string& decimalsText);
// KeepLettersAndDigits on the account combo, with a beep; filtering guards against the change the
// filter itself makes.
void FilterAccount(const CWidgetWnd& page, int id, bool& filtering);
// Removes every character of a combo's edit that is not a letter or digit, moving the caret back
// one for each; beep: a beep for each. True when something was removed.
bool KeepLettersAndDigits(CComboBox& combo, bool beep);

}  // namespace offlnedit

class COfflnEdit : public CPropPageTemplate {
public:
    COfflnEdit();
    ~COfflnEdit() override;

    // Row -1 is a new line (the record is not used then); the market of the line.
    void SetLine(ORDER_INFO order, int line, int market);
    // A contract from the market watch or the option chain.
    void Prefill(const ORDER_ACTION_REQUEST* request);
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    // The record the controls make now.
    ORDER_INFO BuildOrderRecord();
    // The client master entry of the account: 1 with its participant (or the member id) in
    // participant when it differs from the account looked up last; 0 otherwise, with
    // "Client ID does not exist." for an account the master lacks (unless the dealer chose to
    // add it, when offer is 1).
    int LookUpClient(const std::string& account, std::string& participant, int offer);

    int Line() const { return m_nLine; }
    int Market() const { return m_nMarket; }
    bool PrefillPending() const { return m_bPrefillPending != 0; }

private:
    void InitControls();
    void ShowRecord();
    void SetPriceFields(const std::string& price);
    void OnBookChange();
    void OnDurationChange();
    void OnMfAonChange();
    void OnProCliChange();
    void FilterGoodTillText();
    void FilterPriceText(int id);
    void FilterAccountText();
    void OnPriceDecimalsFocus();
    void OnTriggerFocus();
    void OnAccountKillFocus();
    void FocusErrorField(int field);
    void SetStatus(const std::string& text);
    void Refuse(const std::string& text, int focusId);
    // The number of price decimals of the contract the form names; -1 when it is not found.
    int ContractDecimals() const;
    std::string Text(int id) const;

    CGEdit m_Price;
    CGEdit m_PriceDecimals;
    CGEdit m_Trigger;
    ORDER_INFO m_Order{};
    int m_nMarket = 1;
    int m_nLine = -1;
    int m_bPrefillPending = 0;
    std::string m_strLastAccount;
    bool m_bFiltering = false;
};
