// COffLineFilter: the modal dialog in which the user narrows the stored messages that the full
// message window shows, and the list of filters it builds. The window owns one object for its
// whole life, so the list outlives each showing of the dialog; the local database's message reads
// ask the window, and through it this list, whether a stored message is shown. A message is shown
// when any one filter of the list accepts it, or when the list is empty.
//
// Acceptance (IsMessageAccepted) is plain code over the stored record, without a window, so that
// the full message window and the tests use the same rules.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"
#include "ldb/records.h"

// One filter of the list. Texts are cut to the widths the dialog allows; numbers 0 mean "any".
struct Filter {
    std::string strMarket;        // the dialog always stores "CO"
    int32_t lStartTime = 0;       // exchange seconds; 0: no lower bound
    int32_t lEndTime = 0;         // exchange seconds; 0: no upper bound
    std::string strCategory;      // category text, or "ALL"
    std::string strInstrument;    // instrument name, or "ALL"
    int32_t nInstrumentCode = 0;  // its type code (cash and futures up to 1000, options above)
    std::string strSymbol;        // empty: any
    std::string strAccount;       // with category "CLI"
    int32_t lExpiry = 0;          // exchange seconds of the expiry day at 14:30:00
    int32_t lStrike = 0;          // hundredths
    std::string strOptionType;    // "CA", "CE", "PA", "PE" or "ALL"
    int16_t nTradeStatus = 0;     // 0 "ALL", 1 "APPROVED", 2 "REJECTED"
    std::string strParticipant;   // empty: any
    std::string strMachineNumber; // empty: any
};
using FilterList = std::vector<std::unique_ptr<Filter>>;

class COffLineFilter : public CDialogTemplate {
public:
    // Control ids of the dialog (the contract fields are the base's).
    static constexpr int IDC_MARKET = 1002;
    static constexpr int IDC_CATEGORY = 100;
    static constexpr int IDC_MACHINE = 1038;
    static constexpr int IDC_PRO_CLI = 1036;
    static constexpr int IDC_TRADE_STATUS = 133;
    static constexpr int IDC_ACCOUNT = 1146;
    static constexpr int IDC_PARTICIPANT = 113;
    static constexpr int IDC_TM_ID = 103;
    static constexpr int IDC_START_DATE = 104;
    static constexpr int IDC_START_TIME = 105;
    static constexpr int IDC_END_DATE = 106;
    static constexpr int IDC_END_TIME = 107;
    static constexpr int IDC_VIEW = 108;
    static constexpr int IDC_SAVE = 1054;
    static constexpr int IDC_NEXT = 1052;
    static constexpr int IDC_CANCEL_FILTER = 110;
    static constexpr int IDC_STATUS = 1056;

    explicit COffLineFilter(CWidgetWnd* parent = nullptr);
    ~COffLineFilter() override;

    // True when the list accepts the stored message (an empty list accepts every one).
    static bool IsMessageAccepted(const FilterList& filters, const MESSAGE_AREA_RECORD& rec);
    bool IsMessageAccepted(const MESSAGE_AREA_RECORD& rec) const { return IsMessageAccepted(m_Filters, rec); }
    const FilterList& GetFilters() const { return m_Filters; }
    // Frees every filter (hiding and closing the full message window, "&Cancel").
    void ClearFilters() { m_Filters.clear(); }
    // Appends a filter (the dialog's "&Save" and "&View" do; the window's tests too).
    void AddFilter(std::unique_ptr<Filter> filter) { m_Filters.push_back(std::move(filter)); }

    // The earliest and latest times a filter may name (the stored range widened by a minute).
    int32_t GetEarliestTime() const { return m_lEarliest; }
    int32_t GetLatestTime() const { return m_lLatest; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnCancel() override;
    void OnTimer(UINT id) override;

private:
    void ReadMessageTimeRange();
    void OnCategoryChange();
    void OnProCliChange();
    void OnUpdateTime(int id);
    // Reads a date and time pair into seconds; false (status shown, focus moved) when refused.
    bool ReadDateTime(int dateId, int timeId, int32_t* seconds);
    bool ApplyFilter();
    void OnSave();
    void OnNext();
    void OnView();
    // The categories the list offers for market index m: fixed ones, then those found on messages.
    void AddStoredCategories();
    void FillCategories();
    // The refused character of the key-filtered fields: true when it was refused.
    bool RefuseCharacter(int controlId, UINT ch);
    void SetStatus(const std::string& text);
    void Refuse(const std::string& status, int focusId);
    CComboBox* Combo(int id) const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    void Enable(int id, bool on);

    int32_t m_bSaved = 0;
    FilterList m_Filters;
    // Per market: category text -> position, and the categories found on stored messages.
    std::map<std::string, int> m_CategoryMap[2];
    std::vector<std::string> m_ExtraCategories[2];
    int32_t m_lEarliest = 0;
    int32_t m_lLatest = 0;
    int16_t m_nMarket = 1;
};
