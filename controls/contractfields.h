// The row of contract fields that every contract-selection dialog and page shows (market type,
// instrument, symbol, series, expiry, strike, option type), and what they do: which fields open
// for which kind of instrument, what may be typed into the strike and expiry fields, how the
// lists are filled from the local database, and the taking over of the contract selected in the
// market watch or the option chain. CDialogTemplate and CPropPageTemplate are its two hosts; the
// few places where they differ are chosen by the host's kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "core/utility.h"
#include "platform/dialog.h"

namespace controls {

// Control ids shared by every contract-selection dialog and page.
inline constexpr int IDC_CS_MARKET_TYPE = 1034;
inline constexpr int IDC_CS_INSTRUMENT = 1047;  // item data: the instrument type code, 0 for "ALL"
inline constexpr int IDC_CS_SYMBOL = 1040;
inline constexpr int IDC_CS_SERIES = 1041;
inline constexpr int IDC_CS_EXPIRY = 1042;
inline constexpr int IDC_CS_STRIKE = 1043;
inline constexpr int IDC_CS_OPTION_TYPE = 1044;
inline constexpr int IDC_CS_TEXT = 1127;

// Fill flags of the instrument and option-type fillers.
inline constexpr UINT CSF_ALL = 0x1;         // an "ALL" entry (item data 0) at the top
inline constexpr UINT CSF_CASH = 0x2;        // cash instruments (codes up to 200)
inline constexpr UINT CSF_FUTURES = 0x4;     // 201 to 1000
inline constexpr UINT CSF_OPTIONS = 0x8;     // above 1000
inline constexpr UINT CSF_NO_SELECTION = 0x10;
inline constexpr UINT CSF_BLANK_ALL = 0x20;  // with CSF_ALL: the top entry is an empty text
inline constexpr UINT CSF_EQUITY_ONLY = 0x40;

// Instrument type code ranges.
inline constexpr int kLastCashCode = 200;
inline constexpr int kLastFuturesCode = 1000;

// The option chain's selected contract, asked for while the option chain is the source of
// selected contracts; installed by the option chain. 1 when it filled the record.
using OptionChainContractSource = std::function<int(CONTRACT_SELECTION*)>;
void SetOptionChainContractSource(OptionChainContractSource source);
// The option chain's selected contract through the installed source: 1 when it filled out.
int ReadOptionChainContract(CONTRACT_SELECTION* out);

// Fills combo with the session's hidden symbol list: 0 the underlyings, 1 the contracts' symbols.
void FillSymbolList(CComboBox& combo, int which);

}  // namespace controls

class CContractFields {
public:
    enum class Kind { Dialog, Page };

    CContractFields(CDialog& host, Kind kind);
    ~CContractFields();
    CContractFields(const CContractFields&) = delete;
    CContractFields& operator=(const CContractFields&) = delete;

    // Binds the two custom edits to 1040 and 1042 when the host has them.
    void Bind(CDataExchange* dx);
    int GetSelectedInstrumentType() const;
    void EnableContractFields();
    // full: every flag (the dialog's filler); else only cash, futures, options and no-selection.
    void FillInstrumentCombo(UINT flags, bool full);
    void FillMarketTypeComboFromMask(UINT flags, int16_t marketMask);
    // The page's short filler: the literal "Normal", added to what is there.
    void FillMarketTypeLiteral(UINT flags);
    void FillOptionTypeCombo(UINT flags);
    void LimitContractFields();
    int FillFromSelectedContract();
    std::string GetUpperText(int controlId) const;
    std::string SetDatePickerFromText(const std::string& dateText, int controlId);
    int GetDateSeconds(int controlId) const;
    void OnUpdateStrikePrice();
    void OnUpdateExpiryDate();
    void OnSelChangeInstrument();
    void OnSelChangeMarketType();
    // The notifications the host's message map routes here; true when handled.
    bool RouteCommand(WPARAM wParam, bool marketTypeMapped);

    CGEdit m_SymbolEdit;
    CGEdit m_ExpiryEdit;

private:
    CWidgetWnd* Item(int id) const { return m_host.GetDlgItem(id); }
    CComboBox* Combo(int id) const;
    CComboBox* SymbolList(int which);
    // Deletes the character at p - 1 of text, puts the text back and the caret at p.
    static void RemoveTyped(CEdit& edit, std::string text, int p);

    CDialog& m_host;
    Kind m_kind;
    std::unique_ptr<CComboBox, platform::WindowDeleter> m_symbolLists[2];
    std::vector<std::string> m_listedSymbols[2];
};
