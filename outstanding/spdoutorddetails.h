// The spread outstanding orders window (type 31): the open spread orders of one pair of contracts,
// which the helper of kind 5 (CSpdOutOrd) hands it, buy spreads left and sell spreads right with
// each side's total, narrowed by member, branch, user and account. The logged-on user's own orders
// come from the local database. There is at most one such window; a later start reuses it with the
// new legs. GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "inquiry/primaryinquiry.h"
#include "ldb/storekeys.h"
#include "platform/gdi.h"
#include "session/abandonedanswers.h"
#include "session/colourblocks.h"
#include "orders/outstandingview.h"
#include "winbase/mdichildview.h"

class CGridCtrl;
struct GRIDNOTIFY;

// Control slots: the two grids, then the four filter fields.
enum SooControl : int {
    kSooBuyGrid = 0,
    kSooSellGrid = 1,
    kSooMemberField = 2,
    kSooBranchField = 3,
    kSooUserField = 4,
    kSooAccountField = 5,
};
// Label slots beyond the two legs' (0 to 10 and 12).
enum SooLabel : int {
    kSooListTimeLabel = 14,
    kSooTotalBuyLabel = 17,
    kSooTotalSellLabel = 18,
    kSooStatusLabel = 19,
};
inline constexpr int kSooColumns = 9;

// What a report is made for: its title, separators and end differ.
enum class SooOutput { Copy, Export, Print };

// One order as the grids show it.
struct SPD_OUT_ORD_ROW {
    int32_t lUserId;
    int16_t nBuySell;              // 1 buy spread, anything else sell
    char cLeg1OpenClose;
    char cLeg2OpenClose;
    char cLeg1CoverUncover;
    char cLeg2CoverUncover;
    double dOrderNumber;
    int32_t lPriceDifference;      // hundredths, as stored (negated for a buy)
    int32_t lQuantity;
    char cAccount[11];
    char cParticipant[13];
};

class CSpdOutOrdDetails : public CMDIChildView, public IColourBlockWindow, public IOutstandingOrdersView {
public:
    CSpdOutOrdDetails();
    ~CSpdOutOrdDetails() override;

    // Makes the class known to the factory and the helper of kind 5 to the common inquiry window.
    static void Register();

    // Copies both legs; the next WM_OPEN_WINDOW shows them. Returns the size of one leg record.
    int SetLegs(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2);
    const std::array<INQUIRY_CONTRACT, 2>& Legs() const { return m_Legs; }

    // ---- the view operations ----
    // Shows the legs last set and lists their orders.
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    // Enter: lists again with the filter as typed, from the host for another user.
    void OnDefaultAction() override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;
    // The selected order and leg 1's contract, for the application's order keys.
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    // 31000 and the count of open windows of the type.
    int GetNumericId() override;
    // Escape: the legs and rows go, the window hides.
    void HideView() override;

    // ---- what the order helper asks ----
    int32_t GetFilterToken() const override { return 0; }
    int GetViewState() const override { return kOutstandingViewResults; }
    std::vector<int32_t> GetLegTokens() const override;

    // ---- state the tests read ----
    CGridCtrl* Grid(int id) const;
    std::string FieldText(int field) const;
    std::string LabelText(int label) const;
    bool LabelShown(int label) const;
    int32_t TotalBuy() const { return m_lTotal[0]; }
    int32_t TotalSell() const { return m_lTotal[1]; }
    bool IsCancellingAll() const { return m_bCancelAll; }
    bool IsAwaitingAnswer() const { return m_bSending || m_bAwaiting; }
    std::string StatusText() const { return LabelText(kSooStatusLabel); }

    // The list time: the session clock's time of day, four blanks and its date.
    static std::string FormatClockText();
    // The report's lines, the sides of a grid line joined by side.
    std::vector<std::string> ReportLines(SooOutput output, const std::string& side) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    struct UserFilter {
        std::string member, branch, user, account, resolvedAccount;
        int ownUser = 0;
    };

    void CreateLabels();
    void CreateFields();
    bool CreateGrids();
    void ApplyColours();
    void ShowView();
    // Ends the wait for an answer: it will be passed over when it comes.
    void AbandonRequest();
    void FillHeader();
    void InitUserFields();
    void ResetGrids();
    void SetFieldStates();
    // 0 when the filter names the logged-on user (the local database answers), 1 otherwise.
    int ReadUserFilter();
    void BuildLocalKey();
    void FillFromLocalDatabase(int side);
    void AddRow(SPD_OUT_ORD_ROW row);
    void ShowTotals();
    // Request 1240 for the filter last read; false when it could not be posted.
    bool SendRequest();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void AddAnswerEntries(const uint8_t* packet, size_t length);
    // The leg's token in the local database, -1 when the contract is no longer stored.
    static int32_t LookupLegToken(const INQUIRY_CONTRACT& leg);
    void SelectFirstRow();
    void SetStatus(const std::string& text);
    // ---- the order actions ----
    BOOL OnGridNotify(int id, const GRIDNOTIFY* note, LRESULT* result);
    void OnGridKeyDown(int id, UINT key, LRESULT* result);
    void OnGridKeyUp(int id, UINT key);
    // Arrows while an order window is open: the neighbouring order goes to it; false when the
    // grid keeps the key.
    bool ForwardArrowKey(int id, UINT key);
    void OpenOrderWindow(int16_t action, double number, int32_t fetchAtOnce);
    void OnSpreadOrderCommand(int16_t action);
    double OrderNumberAt(int id, int row) const;
    void CancelSelectedOrder();
    void CancelAllOrders();
    void CancelNextOrder();
    void EndCancelAll();
    // Fetches the spread order and sends its cancellation: 1 sent, 0 not found, -1 refused by the checks.
    int SendCancellation(double number, int clientMark);
    LRESULT OnOrderRowChanged(WPARAM wParam, LPARAM lParam);
    void OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    // ---- the menu and the outputs ----
    static bool IsMenuCommand(UINT id);
    // A column's header tip; empty for the cancel column.
    static std::string ColumnTip(int column);
    void ShowContextMenu();
    void OnMenuCommand(UINT id);
    void CopyToClipboard();
    void ExportToFile();
    // Fills the print view and sends it command; false while it prints.
    bool PrintReport(UINT command);
    void SetLabelText(int label, const std::string& text);
    void SetControlText(int control, const std::string& text);

    std::array<INQUIRY_CONTRACT, 2> m_Legs{};
    COLOR_SPD_OUT_ORD m_Colours;
    std::array<std::unique_ptr<CGridCtrl>, 2> m_Grids;
    CFont m_GridFont;
    UserFilter m_Filter;
    ldb_spd_key_legpair m_LocalKey{};
    bool m_bLocalKeySet = false;
    std::array<int16_t, 2> m_nRows{};         // buy, sell rows added
    std::array<int16_t, 2> m_nRowsPresent{};  // as taken when a fill ended
    std::array<int32_t, 2> m_lTotal{};        // buy, sell quantities
    // The answer awaited: its code (0 until a request went), the request being posted, the
    // answer awaited, the packets so far and the last packet's mark.
    int16_t m_nExpectedCode = 0;
    bool m_bSending = false;
    bool m_bAwaiting = false;
    int16_t m_nPackets = 0;
    int16_t m_nLastPacket = 0;
    // A 1241 names neither the pair nor the user: the answers of requests given up on (Escape, a
    // new start) come first and are passed over, packet by packet to each one's end.
    CAbandonedAnswers m_Abandoned;
    int16_t m_nErrorReason = 0;
    std::string m_strErrorText;
    double m_dSelectedOrder = 0;
    // Cancel-all: the orders in turn, the one whose report is awaited, the fields' enabled states.
    bool m_bCancelAll = false;
    size_t m_nCancelIndex = 0;
    std::vector<double> m_CancelOrders;
    std::array<bool, 4> m_SavedEnabled{};
    // Orders whose cancellation went and whose report (2130, 2127) has not come: a second Delete,
    // or one during a cancel-all, sends nothing more for them.
    std::set<double> m_CancelsInFlight;
    std::unique_ptr<CBrush> m_pLabelBrush;
};
