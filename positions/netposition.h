// The net position engine behind the net position window of the derivatives market: it keeps the
// rows (bought and sold quantities and values, averages, net quantity and value per contract),
// decides for the logged-on user whether a net position is built from the local database or asked
// of the host, and drives every control of the window's page. The page only hosts the controls and
// forwards commands, notifications and host answers here.
//
// Amounts are kept exact: a trade adds price (hundredths) x quantity x the symbol's multiplier, an
// open position quantity x its market price in hundredths, both as 64-bit paise, so no order of
// addition moves a paisa; rupees and lakhs are made once, at display (lakhs rounded half away
// from zero on the integer).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ldb/ldb_order_info.h"
#include "ldb/records.h"

class CNetPosPageFO;

// Control ids of the page (template 176) and the sheet's buttons.
namespace netposctl {
inline constexpr int kRefresh = 1;  // IDOK
inline constexpr int kExit = 2;     // IDCANCEL
inline constexpr int kPrint = 127;
inline constexpr int kSave = 12321;  // ID_APPLY_NOW
inline constexpr int kTotalQty = 103;
inline constexpr int kTotalValue = 104;
inline constexpr int kTotalNet = 105;
inline constexpr int kTraderId = 106;
inline constexpr int kBranch = 107;
inline constexpr int kUser = 108;
inline constexpr int kList = 109;
inline constexpr int kSelection = 110;
inline constexpr int kFilter1 = 111;
inline constexpr int kFilter2 = 112;
inline constexpr int kHidden = 113;
inline constexpr int kAccountLabel = 114;
inline constexpr int kStatus = 115;
inline constexpr int kDayCaption = 117;
inline constexpr int kCumulativeCaption = 118;
inline constexpr int kDayRadio = 119;
inline constexpr int kCumulativeRadio = 120;
inline constexpr int kBranchLabel = 121;
inline constexpr int kParticipant = 122;
inline constexpr int kParticipantLabel = 123;
inline constexpr int kUserLabel = 124;
inline constexpr int kContractRadio = 125;
inline constexpr int kUploadFile = 1087;
inline constexpr int kBrowse = 1088;
inline constexpr int kUpload = 1089;
inline constexpr int kAccount = 1137;
inline constexpr int kTraderLabel = 1153;
}  // namespace netposctl

// A record's text field: up to width characters, to its first NUL, trailing blanks cut.
inline std::string_view NetPosFieldView(const char* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != '\0') ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    return {field, n};
}
inline std::string NetPosFieldText(const char* field, size_t width) { return std::string(NetPosFieldView(field, width)); }

// Selections of combo 110.
enum NetPosSelection : int16_t {
    kNpAll = 0,
    kNpProprietary = 1,
    kNpAllClients = 2,
    kNpAccount = 3,
    kNpParticipant = 4,
};

// Sums of one contract or of the grand total, in paise and units.
struct NetPosSums {
    int64_t buyPaise = 0;
    int64_t sellPaise = 0;
    int64_t buyQty = 0;
    int64_t sellQty = 0;
    int64_t NetQty() const { return buyQty - sellQty; }
    int64_t NetPaise() const { return sellPaise - buyPaise; }
    bool HasQuantity() const { return buyQty != 0 || sellQty != 0; }
    void Add(const NetPosSums& o) {
        buyPaise += o.buyPaise;
        sellPaise += o.sellPaise;
        buyQty += o.buyQty;
        sellQty += o.sellQty;
    }
};

// The operations the window and the engine call; the defaults do nothing.
class CNetPosition {
public:
    virtual ~CNetPosition() = default;
    virtual void SendNetPositionRequest() {}
    virtual void OnNetPositionAnswer(const uint8_t*, int) {}
    virtual void ShowStatusText(int, const std::string&) {}
    virtual int InitPage() { return 1; }
    virtual int OnHostData(uintptr_t, intptr_t) { return 1; }
    virtual void OnRefresh() {}
    virtual void OnPrint() {}
    virtual void OnSave() {}
    virtual void OnExit() {}
    virtual void InitControls() {}
    virtual void BuildFromLocalData() {}
    virtual void ShowGrandTotals() {}
    virtual void AddRowLines() {}
    virtual int LoadFolders() { return 1; }
    virtual int StoreFolders() { return 1; }
    virtual void OnContractNetPosition(uintptr_t, intptr_t) {}
    virtual void OnNetPositionForChanged(uintptr_t, intptr_t) {}
    virtual void OnStatusFilter1Changed(uintptr_t, intptr_t) {}
    virtual void OnStatusFilter2Changed(uintptr_t, intptr_t) {}
    virtual int ValidateSelection() { return 0; }
    virtual void LoadNetPosition() {}
    virtual void FillSelectionCombos() {}
    virtual void InitIdFields() {}
    virtual int IsNewToken(int32_t) { return 1; }
    virtual void AddSeenToken(int32_t) {}
    virtual void OnBrowseUploadFile() {}
    virtual void OnUploadFile() {}
    virtual void BuildFromProData() {}
    virtual int FormatReport(std::string) { return 0; }
    virtual void SaveToFile() {}
    virtual void PrintReport() {}
    virtual void AddNetLines() {}
};

class CNetPositionFO : public CNetPosition {
public:
    // One finished row: the contract's texts and its sums.
    struct DSPLYDATA {
        char cSymbol[11] = {};
        char cInstrument[7] = {};
        char cExpiry[13] = {};
        char cStrike[11] = {};
        char cOptionType[3] = {};
        int32_t lExpiryDate = 0;  // for the order of the rows
        NetPosSums sums;
    };

    explicit CNetPositionFO(CNetPosPageFO* page);
    ~CNetPositionFO() override = default;

    void SendNetPositionRequest() override;
    void OnNetPositionAnswer(const uint8_t* msg, int length) override;
    void ShowStatusText(int id, const std::string& text) override;
    int InitPage() override;
    int OnHostData(uintptr_t wParam, intptr_t lParam) override;
    void OnRefresh() override;
    void OnExit() override;
    void InitControls() override;
    void BuildFromLocalData() override;
    void ShowGrandTotals() override;
    void AddRowLines() override;
    int LoadFolders() override;
    int StoreFolders() override;
    void OnContractNetPosition(uintptr_t wParam, intptr_t lParam) override;
    void OnNetPositionForChanged(uintptr_t wParam, intptr_t lParam) override;
    void OnStatusFilter1Changed(uintptr_t wParam, intptr_t lParam) override;
    void OnStatusFilter2Changed(uintptr_t wParam, intptr_t lParam) override;
    int ValidateSelection() override;
    void LoadNetPosition() override;
    void FillSelectionCombos() override;
    void InitIdFields() override;
    int IsNewToken(int32_t token) override;
    void AddSeenToken(int32_t token) override;
    void OnPrint() override;
    void OnSave() override;
    void OnBrowseUploadFile() override;
    void OnUploadFile() override;
    // The position of another trader, branch, user or a participant, from the local database.
    void BuildFromProData() override;
    // The saved report, rebuilt from the list box and the totals: 1 written, 0 not.
    int FormatReport(std::string path) override;
    void SaveToFile() override;
    void PrintReport() override;
    void AddNetLines() override;
    // One 16-byte answer record between host and network order, in place.
    static void SwapAnswerRecord(uint8_t* record);

    void AddTradeToRow(const ldb_order_info& trade);
    void AppendCurrentRow();
    void ShowAllRows();
    void ClearTotalsDisplay();
    // An inquiry user's sheet keeps its buttons disabled (also those the sheet makes after the page).
    void LockSheetButtons();
    // Rows by symbol, then expiry; equal rows keep their order. The row count.
    int SortRows();
    // 1 when the text is empty or holds letters and digits only and does not begin with a blank.
    static int IsValidText(const std::string& text);

    // Lakhs of paise in hundredths, rounded half away from zero (12.345 lakhs -> 1235).
    static int64_t PaiseToLakhHundredths(int64_t paise);
    // The average price in units of 10^-decimals of a rupee, rounded half away from zero.
    static int64_t AveragePrice(int64_t paise, int64_t quantity, int64_t multiplier, int decimals);
    // The fill price a FUTIRT trade is valued at: the quote's price in hundredths, fraction dropped.
    static int32_t TBillFillPrice(int32_t quote);
    // Strike text to hundredths, rounded to the nearest.
    static int32_t StrikeTextToHundredths(const char* text);

    const std::vector<DSPLYDATA>& Rows() const { return m_rows; }
    const std::string& SaveFolder() const { return m_strSaveFolder; }
    const std::string& UploadFolder() const { return m_strUploadFolder; }
    int16_t Selection() const { return m_nSelection; }
    bool RequestPending() const { return m_bRequestPending != 0; }
    int32_t LastAnswerToken() const { return m_lLastToken; }

private:
    struct OwnIdentity {
        std::string member;  // 5 characters, blank-padded
        int16_t memberType = 0;
        int16_t userType = 0;
        int16_t branch = 0;
        int32_t userId = 0;  // the dealer id in dealer mode
        bool dealerMode = false;
        bool hostFlag = false;
    };
    static OwnIdentity Identity();

    // Controls of the page.
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);
    bool IsEnabled(int id) const;
    void ClearList();
    void AddLine(const std::string& line);
    void ShowStatus(const std::string& text);  // enables the status line, then shows text
    void ShowStringId(int id);                 // empties the list, then the string in the status line
    void ValidateAndLoad();
    // A new list from the first page on: the answer owed to a request of the last one is dropped
    // when it comes, and the new request goes at once.
    void StartNewSeries();

    bool IsOwnTrade(const ldb_order_info& r, const OwnIdentity& me) const;
    // Whether the selection takes the trade (and counts it).
    bool TakeBySelection(const ldb_order_info& r, const std::string& account);
    void OpenRow(const char* instrument, const char* symbol, int32_t expiry, int32_t strike, const char* optionType);
    void FinishContract(const std::string& account);
    void AddPosition(const ldb_opnp_info& p);
    void ComputeRowAverages();
    std::string ContractText() const;
    // The current row's contract in the security master (its key built from the row's texts); false
    // when not there. With needInstrument, an instrument the master lacks also gives false.
    bool FindRowSecurity(bool needInstrument, ldb_security_info* sec) const;
    // The proprietary build's parts.
    void CollectProTrades(std::vector<ldb_order_info>& list);
    void PlaceProPositions(std::vector<ldb_order_info>& list);
    bool TakeProTrade(const ldb_order_info& r);
    void AddProPositions();
    void BuildFromProPositionsOnly();
    bool IsProOwner(const char* owner, size_t width) const;
    bool FitsProSelection(int16_t proClient) const;
    void AddProRecord(const ldb_opnp_pro_info& p);
    // Print lines.
    void AddReportHeaderLine(const std::string& title);
    void AddColumnHeadings(int line, int selection);
    void AddEndOfReport(int, int);
    std::string ViewTitle() const;
    std::string SelectionText() const;

    CNetPosPageFO* m_pPage;
    std::vector<DSPLYDATA> m_rows;
    uint8_t m_request[80] = {};
    int32_t m_bRequestPending = 0;
    // Requests of earlier series still owed an answer: their pages are dropped unread.
    int32_t m_nAbandonedAnswers = 0;
    int16_t m_nBranchId = 0;
    int32_t m_nUserId = 0;
    int16_t m_bParticipantChecked = 0;
    int16_t m_nViewPeriod = 1;
    int16_t m_nSelection = kNpAll;
    char m_cParticipant[13] = {};
    char m_cTraderId[6] = {};
    int16_t m_nPositionFilter = 0;
    int16_t m_nPagesReceived = 0;
    int32_t m_bRequestSent = 0;
    int16_t m_nAnswerCount = 0;
    int32_t m_bEndOfList = 0;
    int16_t m_nSecondFilter = 0;
    int32_t m_lLastToken = 0;
    int32_t m_nValidation = 0;

    // The contract being accumulated and the grand totals.
    DSPLYDATA m_current;
    NetPosSums m_grand;
    int32_t m_lCurrentToken = 0;
    bool m_bCounted = false;
    bool m_bCountedForContract = false;
    int m_nProCount = 0, m_nClientCount = 0, m_nAccountCount = 0, m_nParticipantCount = 0;
    std::set<int32_t> m_proPositionsAdded;  // tokens whose open positions a proprietary build added
    // A build's reads, taken once: the multiplier of each symbol met and the open positions by token.
    std::map<std::string, int64_t> m_multipliers;
    std::map<int32_t, std::vector<ldb_opnp_info>> m_positionsByToken;
    int64_t Multiplier(const std::string& symbol);
    std::vector<std::string> m_printLines;

    std::set<int32_t> m_seen;
    std::vector<std::string> m_answerLines;  // three lines a record, shown at the end of the list

    std::string m_strSaveFolder;
    std::string m_strUploadFolder;
};
